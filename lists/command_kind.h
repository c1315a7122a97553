// The sixteen command kinds and the two kinds of list rows.
//
// A command list holds CommandTemplates (command blanks with placeholders
// <b>, <i>, <f>, <s>); a program holds ProgramLines copied from templates
// and completed with parameters. A kind is stored and shown as its decimal
// number ("0" to "15"); the protocol also uses 255 (an answer) and -1 (a
// status row).
#pragma once

#include "base/list_model.h"

#include <optional>
#include <string>
#include <string_view>

namespace pk {

enum CommandKind : int {
    KindCommand = 0,
    KindQuery = 1,
    KindOpenPort = 2,
    KindClosePort = 3,
    KindChangePort = 4,
    KindLoop = 5,
    KindLoopEnd = 6,
    KindCellPos = 7,
    KindWrite = 8,
    KindClearProt = 9,
    KindBeep = 10,
    KindComment = 11,
    KindSetDTR = 12,
    KindSetRTS = 13,
    KindMsgBox = 14,
    KindPauseOn = 15,
};
inline constexpr int kindCount = 16;
inline constexpr int KindAnswer = 255; // protocol: a received answer
inline constexpr int KindStatus = -1;  // protocol: a port or status row

// "Command", "Query", "OpenPort", ... as offered by the kind editor.
std::string_view kindName(int kind);

// What choosing a kind in an editor puts into its fields; nullopt leaves a
// field unchanged.
struct KindDefaults {
    std::optional<std::string> command;
    std::optional<std::string> description;
    std::optional<std::string> pause;
};
KindDefaults kindDefaults(int kind);

// Reads a kind field with the program's integer parse: a damaged field gives
// 0 (Command).
int parseKind(std::string_view text);
std::string kindText(int kind);

struct CommandTemplate {
    int kind = KindCommand;
    std::string command;      // with placeholders
    std::string pause = "1000";
    std::string description;
    int unsortedPosition = 0; // hidden; 0 until the list is first sorted
};

struct ProgramLine {
    int kind = KindCommand;
    std::string command;   // copied from the template
    std::string pause;
    std::string parameters; // ";"-separated values for the placeholders
    std::string sendString; // built by the preparation; never stored in files
    int savedKind = 0;      // hidden; kind before deactivation, 0 when active
};

// Text forms: the columns joined by line feeds, as a row is added to a list.
std::string rowText(const CommandTemplate& t);
std::string rowText(const ProgramLine& line);

// Activation state of a program line.
enum class LineState { Active, Comment, Deactivated };
LineState lineState(int kind, std::string_view command);

// Text colour of a program row by its kind.
Colour kindColour(int kind);

} // namespace pk
