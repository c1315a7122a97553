// The text forms in which list rows leave and enter the program: the
// command-list file (*.cml), the program file (*.run) and the "RunList"
// clipboard text. Pure functions over bytes; the load and save procedures
// with their dialogs are in list_files.h.
//
// Files are ISO-8859-15 text without header, fields separated by one tab,
// every line written ends with a line feed. On reading a line ends at LF,
// CR LF, a lone CR or a NUL byte.
#pragma once

#include "base/list_model.h"
#include "lists/command_list.h"
#include "lists/program.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

// The lines of a file's text. A terminator at the very end does not start
// another (empty) line; empty lines inside the text are kept.
std::vector<std::string> splitFileLines(std::string_view data);

// A field as it may be written: tabs, line breaks and NUL bytes, which would
// break the line structure, become blanks.
std::string cleanField(std::string_view text);

// ---- command-list file ----
// Rows of a *.cml text: every line is a row, its tabs separating the columns
// (fields beyond the fourth dropped).
std::vector<std::vector<std::string>> parseCommandListText(std::string_view data);
// The *.cml text of the rows in their present order.
std::string commandListText(const CommandList& list);

// ---- program file ----
struct ProgramFileContent {
    std::vector<std::vector<std::string>> rows; // columns of each line
    std::vector<int> savedKinds;                // per row; 0 for an active line
    std::string info;                           // the last "254" line's text, "" without one
};
ProgramFileContent parseProgramText(std::string_view data);
// The *.run text: the "254" info line when `info` is not empty, then every
// line; a deactivated line carries its saved kind as a fifth field.
std::string programText(const Program& program, std::string_view info);

// ---- "RunList" clipboard text ----
// The selected lines, all five columns; an empty selection gives the header
// alone.
std::string runListText(const Program& program);
// The records of a "RunList" text (each a line's columns joined by line
// feeds); nullopt when the text does not start with "RunList".
std::optional<std::vector<std::string>> parseRunListText(std::string_view text);

// Replaces the outdated names "OpenCom", "CloseCom", "ChangeCom" in the
// command of every row of kind 2, 3, 4 respectively (kind in column 0,
// command in column 1). True when a row changed.
bool correctPortCommands(ListModel& list);

} // namespace pk
