// The spreadsheet output ("Tabellenkalkulation"): the third form of the
// protocol. The protocol window shows the outputs in its list or table
// layout as before (by the frame's "Format:"), and every query, answer and
// `Write` value also goes into a workbook, laid out by the frame
// " Excelausgabe..." of the settings (protocol/sheet_layout.h).
//
// The workbook is written whole, atomically, in the background: when the
// run starts, at every autosave tick, on "Protokoll speichern" and when the
// run ends, so a crash loses at most one autosave interval.
#pragma once

#include "app/app.h"
#include "protocol/sheet_layout.h"

#include <string>
#include <string_view>

namespace pk {

// A workbook's name: ".xlsx" appended unless it ends so (in any case).
std::string workbookPath(std::string path);

// The frame's choices as the settings page holds them.
SheetOptions sheetOptionsOf(const SettingsModel& settings);

// At the start of a run, in spreadsheet mode: takes the frame's choices,
// names the workbook (a new one in the log directory, or the chosen file,
// after the overwrite question when it exists and has not been agreed to
// replace yet) and places the start cell. A No leaves the workbook out of
// this run.
void sheetRunStarts(App& app);

// An output of the run (the table protocol's cursor where the value went,
// for the table format). Nothing while no port is current or no workbook
// is open.
void sheetOutput(App& app, SheetEvent::Kind kind, std::string_view text, int tableRow = 1, int tableColumn = 1);

// Writes the workbook of the run (in the background).
void saveSheet(App& app);

// At the end of the run: the last write; the workbook stays the one the
// toolbar button opens.
void sheetRunEnds(App& app);

// The workbook the protocol window's button opens: the one of the current
// or last run once it exists on disk; "" otherwise.
std::string currentWorkbook(const App& app);

// The protocol window's button: opens the workbook with the desktop's
// program for it (xdg-open). Returns whether a program was started.
bool openWorkbook(App& app);

// The frame's image button: a save dialog for the workbook file; an
// existing file is replaced only after the overwrite question. Puts the
// chosen path into the file field.
void chooseWorkbookFile(App& app);

} // namespace pk
