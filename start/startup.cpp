/*
 * Sets up the state, installs the main window's routes and those of every subsystem, runs a
 * deferred start-up from a 400 ms timer, and ends everything in order. The shell routes map
 * StartupTimer to deferredStartup, so the timer does nothing useful until installRoutes has run.
 * deferredStartup autoloads the lists unless the command line supplied them and posts close
 * requests for windows whose saved flag is zero. It then stops its own timer so it runs once.
 */
#include "start/startup.h"

#include "app/shell.h"
#include "base/text.h"
#include "lists/list_files.h"
#include "lists/list_routes.h"
#include "protocol/autosave.h"
#include "run/run_engine.h"
#include "serial/port_control.h"
#include "settings/settings_routes.h"

#include <glib.h>

namespace pk {

void initialiseState(App& app, std::vector<std::string> arguments, const std::string& programDir,
                     const std::string& homeDir) {
    AppState& s = app.state;
    // Every field is reset to its start value before arguments and paths are filled in, so a
    // second call keeps nothing from the first.
    s = AppState{};
    s.arguments = std::move(arguments);
    setPaths(s, programDir, homeDir);
}

void installShellRoutes(App& app) {
    DispatchTable& main = app.loop.routes(WindowId::MainWindow);
    auto quit = [&app](const Event&) { requestQuit(app); };
    auto help = [&app](const Event&) { requestHelp(app); };
    main.on(EventKind::CloseRequest, quit)
        .on(EventKind::Gadget, MainQuitButton, quit)
        .on(EventKind::Menu, MainEscapeKey, quit)
        .on(EventKind::Gadget, MainHelpButton, help)
        .on(EventKind::Menu, MainF1Key, help)
        .on(EventKind::Gadget, MainAboutButton,
            [&app](const Event&) { app.ui.toggleWindow(WindowId::AboutWindow); })
        .on(EventKind::Timer, StartupTimer, [&app](const Event&) { deferredStartup(app); });
    // One lambda serves all four buttons, because windowOfMainButton maps the event's item to the
    // window to toggle.
    for (int item : {MainSettingsButton, MainCommandListButton, MainProgramButton, MainProtocolButton})
        main.on(EventKind::Gadget, item,
                [&app](const Event& e) { app.ui.toggleWindow(windowOfMainButton(e.item)); });

    // The list windows' and the protocol window's own routes hide them on a
    // close request.
    for (WindowId w : {WindowId::SettingsWindow, WindowId::ProgramInfoEditor})
        app.loop.routes(w).on(EventKind::CloseRequest, [&app, w](const Event&) { app.ui.hideWindow(w); });
}

void installRoutes(App& app) {
    installShellRoutes(app);
    installListRoutes(app);
    initProtocol(app);
    installPortRoutes(app);
    installRunEngine(app);
}

void requestQuit(App& app) {
    // Only a Yes sets the flag that ends the loop; any other answer leaves the program running.
    if (confirmQuit(app) == ResultYes) app.state.quitRequested = 1;
}

void startStartupTimer(App& app) {
    app.loop.startTimer(WindowId::MainWindow, StartupTimer, 400);
}

namespace {

// Loads a file named for loading at start into the list of `window`, or
// says that it is missing; either way the window then lays out its list.
void autoloadList(App& app, WindowId window, const std::string& path) {
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        if (window == WindowId::CommandListWindow)
            loadCommandListFile(app, path);
        else
            loadProgramFile(app, path);
    } else {
        app.ui.showMessage(WindowId::MainWindow, "", path + " existiert nicht!", IconWarning, ButtonsOk);
    }
    app.loop.post(Event{window, EventKind::Resize});
}

} // namespace

void deferredStartup(App& app) {
    AppState& s = app.state;
    // Posting events instead of calling the windows directly lets their own routes do the layout
    // and the closing after this tick.
    if (app.ui.windowExists(WindowId::ProtocolWindow)) {
        app.loop.post(Event{WindowId::ProtocolWindow, EventKind::Resize});
        if (s.winPtkOn == 0) app.loop.post(Event{WindowId::ProtocolWindow, EventKind::CloseRequest});
    }
    const ApplicationPage& options = app.settings.application;
    if (app.ui.windowExists(WindowId::SettingsWindow) && app.ui.windowExists(WindowId::CommandListWindow)) {
        // A list named on the command line wins: the autoload is skipped and the window stays open
        // even when its saved flag says closed.
        if (options.autoLoadCommands && !options.commandFile.empty() && !s.commandListFromArguments)
            autoloadList(app, WindowId::CommandListWindow, options.commandFile);
        if (s.winCmdOn == 0 && !s.commandListFromArguments) app.loop.post(Event{WindowId::CommandListWindow, EventKind::CloseRequest});
    }
    if (app.ui.windowExists(WindowId::SettingsWindow) && app.ui.windowExists(WindowId::ProgramWindow)) {
        if (options.autoLoadProgram && !options.programFile.empty() && !s.programFromArguments)
            autoloadList(app, WindowId::ProgramWindow, options.programFile);
        if (s.winPrgOn == 0 && !s.programFromArguments) app.loop.post(Event{WindowId::ProgramWindow, EventKind::CloseRequest});
    }
    // Stopping the timer here makes the start-up one-shot; otherwise every 400 ms tick would run
    // this again.
    app.loop.stopTimer(WindowId::MainWindow, StartupTimer);
}

std::string tempDirTooltip(const std::string& tempDir) {
    return "Aktiviert wird ins 'Temp'-Verzeichnis " + tempDir +
           " gesichert, sonst ins '\\Log'-Unterverzeichnis!";
}

void shutdown(App& app) {
    AppState& s = app.state;
    closePort(app, -1);
    // Swapping with an empty vector releases each receive buffer's memory, which clear() would
    // keep allocated.
    for (PortSlot& slot : s.portSlots)
        std::vector<char>().swap(slot.rxBuffer);
    app.loop.stopTimer(WindowId::ProgramWindow, RunTimer);
    app.loop.stopTimer(WindowId::ProtocolWindow, AutosaveTimer);
    if (s.helpViewer.running()) s.helpViewer.kill();
    s.helpViewer.release();
    // Whatever closePort could not reach (no port current, or a port moved
    // by a rescan) is closed by the serial layer.
    app.serial.serialCloseAll();
}

} // namespace pk
