// What all windows share: modified lists and their window titles, the
// unsaved-change warning, the quit confirmation, the entry panels of the two
// list windows, the help document and the program notes.
#pragma once

#include "app/app.h"

#include <string>
#include <string_view>
#include <vector>

namespace pk {

enum class ListId { CommandList, Program, Protocol, All };

// Records whether a list has unsaved changes and updates its window title.
void setModified(App& app, ListId list, bool modified);
bool isModified(const App& app, ListId list);
// The title the command-list or program window shows now.
std::string listWindowTitle(const App& app, WindowId window);

// Warns before a list (or, for All, everything when quitting) is replaced.
// Returns 6 to go on; anything else cancels the caller's action.
int warnUnsaved(App& app, ListId list);

// Asks "Applikation beenden?" after the unsaved-change information; 6 quits.
int confirmQuit(App& app);

// Opens or closes the entry panel of the command-list or program window.
// The windows listen to entryPanelChanged and adapt their size.
void setEntryPanel(App& app, WindowId window, bool hide);
bool entryPanelOpen(const App& app, WindowId window);

// ---- help ----
// The viewer command in an `xdg-mime query default` answer; "" when the
// answer names no desktop file.
std::string viewerFromXdgMimeAnswer(std::string_view answer);
// The main window's help action: opens the help document "Parlotek.pdf"
// (beside a portable program, else in the installed share/parlotek/), or
// says that it is missing.
void requestHelp(App& app);
// Opens the help document (it exists).
void openHelp(App& app);

// ---- program notes ----
// The editor's lines for a program info text (lines joined by tabs); an
// empty text gives one empty line.
std::vector<std::string> programInfoLines(std::string_view programInfo);
// The program info text for the editor's lines: each line followed by a tab,
// trailing tabs removed.
std::string programInfoFromLines(const std::vector<std::string>& lines);
// "Programmzeilen: " + the number of program lines.
std::string programLineCountText(const App& app);
// Program window's info button and Ctrl+I: toggles the editor and refills it.
void showProgramInfo(App& app);
// "Übernehmen": stores the editor's lines and hides the editor.
void takeProgramInfo(App& app, const std::vector<std::string>& editorLines);

} // namespace pk
