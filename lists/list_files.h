// Loading and saving the command list (*.cml) and the program (*.run), and
// copying program lines to and from the clipboard.
#pragma once

#include "app/app.h"
#include "app/shell.h"

#include <string>

namespace pk {

// Loads a file into the command list (ListId::CommandList) or the program
// (ListId::Program). With askForFile an open-file dialog chooses the file and
// `path` is ignored; otherwise `path` is loaded directly (start-up). Asks
// first about unsaved changes and, when the list is not empty, whether to
// replace or append. A file that cannot be read changes nothing and is
// reported in a warning box. Returns true when the file was loaded.
bool loadList(App& app, ListId list, bool askForFile, const std::string& path = {});
inline bool loadCommandList(App& app) { return loadList(app, ListId::CommandList, true); }
inline bool loadProgram(App& app) { return loadList(app, ListId::Program, true); }
// The start-up load of a named file, without dialog.
inline bool loadCommandListFile(App& app, const std::string& path) {
    return loadList(app, ListId::CommandList, false, path);
}
inline bool loadProgramFile(App& app, const std::string& path) { return loadList(app, ListId::Program, false, path); }

// Asks for a file name and writes the list. An empty list is not written.
// Returns true when the file was written.
bool saveList(App& app, ListId list);
inline bool saveCommandList(App& app) { return saveList(app, ListId::CommandList); }
inline bool saveProgram(App& app) { return saveList(app, ListId::Program); }

// The selected program lines as "RunList" text onto the clipboard.
void copyProgramLines(App& app);
// Program lines from a "RunList" clipboard text: in front of the current
// line, or at the end when no line is current.
void pasteProgramLines(App& app);

} // namespace pk
