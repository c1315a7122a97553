// Start-up, the main window's actions, the deferred start-up and the
// orderly shutdown: the parts of the program's life that do not depend on
// the front end. The GUI and the headless runner both build on them.
#pragma once

#include "app/app.h"
#include "app/main_window_items.h"

#include <string>
#include <vector>

namespace pk {

// Start values of the state: arguments, paths from the program and home
// directories, the empty port table, protocol and table start values.
void initialiseState(App& app, std::vector<std::string> arguments, const std::string& programDir,
                     const std::string& homeDir);

// The dispatch routes of the main window (quit, help, About, the four
// window buttons, the start-up timer) and the close requests of the
// working windows.
void installShellRoutes(App& app);
// Every subsystem's routes: the shell's, the list windows', the protocol's.
void installRoutes(App& app);

// The quit confirmation; sets quitRequested when confirmed.
void requestQuit(App& app);

// The one-shot timer of the main window, 400 ms.
void startStartupTimer(App& app);
// The first tick of the start-up timer.
void deferredStartup(App& app);

// The tooltip of "in 'Temp'-Verzeichnis", from the temporary directory.
std::string tempDirTooltip(const std::string& tempDir);

// After the loop: ends everything the program started.
void shutdown(App& app);

} // namespace pk
