#include "start/view/gui_app.h"

#include "app/view/about_window.h"
#include "app/view/info_editor.h"
#include "app/view/main_window.h"
#include "base/glib_text.h"
#include "base/text.h"
#include "chart/view/chart_window.h"
#include "lists/view/command_list_window.h"
#include "lists/view/program_window.h"
#include "protocol/view/protocol_window.h"
#include "run/run_engine.h"
#include "run/view/device_wait_window.h"
#include "run/view/pause_info_window.h"
#include "serial/device_settings_actions.h"
#include "serial/port_discovery.h"
#include "serial/view/port_access_window.h"
#include "serial/view/port_permission_dialog.h"
#include "settings/view/settings_window.h"
#include "start/command_line.h"
#include "start/config.h"
#include "start/demo.h"
#include "start/open_files.h"
#include "start/startup.h"
#include "ui/images.h"
#include "ui/widgets.h"

#include <glib-unix.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace pk {

GuiApp::GuiApp() = default;

GuiApp::~GuiApp() {
    stop();
    discovery_.reset();
    accessDenied_.reset();
    permissionDialog_.reset();
    ui.destroyAll();
}

MainWindow& GuiApp::mainWindow() {
    return *static_cast<MainWindow*>(ui.view(WindowId::MainWindow));
}

void GuiApp::registerWindows() {
    auto mainGtk = [this] { return ui.gtkWindow(WindowId::MainWindow); };
    ui.registerWindow(
        WindowId::MainWindow, [this] { return std::make_unique<MainWindow>(app); }, true);
    ui.registerWindow(
        WindowId::CommandListWindow, [this] { return std::make_unique<CommandListWindow>(app); }, true);
    ui.registerWindow(
        WindowId::ProgramWindow, [this] { return std::make_unique<ProgramWindow>(app); }, true);
    ui.registerWindow(
        WindowId::SettingsWindow,
        [this, mainGtk] { return std::make_unique<SettingsWindow>(app, mainGtk()); }, false);
    ui.registerWindow(
        WindowId::ProtocolWindow, [this] { return std::make_unique<ProtocolWindow>(app); }, true);
    ui.registerWindow(
        WindowId::AboutWindow, [this, mainGtk] { return std::make_unique<AboutWindow>(app, mainGtk()); },
        true);
    ui.registerWindow(
        WindowId::ProgramInfoEditor, [this] { return std::make_unique<InfoEditor>(app); }, false);
    ui.registerWindow(
        WindowId::PortAccessWindow, [this] { return std::make_unique<PortAccessWindow>(app); }, false);
    ui.registerWindow(
        WindowId::ChartWindow, [this] { return std::make_unique<ChartWindow>(app); }, false);
    ui.registerWindow(
        WindowId::DeviceWaitWindow, [this] { return std::make_unique<DeviceWaitWindow>(app); }, false);
    ui.pauseInfoFactory = [this](std::string_view text,
                                 std::string_view buttonText) -> std::unique_ptr<ui::WindowView> {
        return std::make_unique<PauseInfoWindow>(app, text, buttonText);
    };
    ui.visibilityChanged = [this](WindowId id) {
        if (ui.windowExists(WindowId::MainWindow)) mainWindow().syncMainButton(id);
    };
}

void GuiApp::readDesktops() {
    GdkScreen* screen = gdk_screen_get_default();
    int monitors = screen ? gdk_screen_get_n_monitors(screen) : 0;
    for (int i = 0; i < monitors; ++i) {
        GdkRectangle r;
        gdk_screen_get_monitor_geometry(screen, i, &r);
        GlibText name(gdk_screen_get_monitor_plug_name(screen, i));
        app.state.desktops.push_back({i, r.x, r.y, r.width, r.height, name ? fromUtf8(name.get()) : std::string()});
    }
}

void GuiApp::start(std::vector<std::string> arguments, const std::string& programDir,
                   const std::string& homeDir) {
    // 1-2: state, paths
    initialiseState(app, std::move(arguments), programDir, homeDir);
    placesFailure_ = prepareUserPlaces(app.state.places);
    // 3: fonts and shared pictures
    ui::captionFont();
    ui::portIndexFont();
    // 4: screens, default window icon
    readDesktops();
    if (GdkPixbuf* icon = picture("app_icon")) gtk_window_set_default_icon(icon);
    // 5: main window (the hidden windows follow port discovery)
    registerWindows();
    installRoutes(app);
    accessDenied_ = app.portAccessDenied.connect([this](const std::string& path) {
        GtkWindow* parent = ui.windowVisible(WindowId::SettingsWindow) ? ui.gtkWindow(WindowId::SettingsWindow)
                                                                      : ui.gtkWindow(WindowId::MainWindow);
        permissionDialog_.reset();
        permissionDialog_ = std::make_unique<PortPermissionDialog>(app, parent, path);
    });
    ui.toggleWindow(WindowId::MainWindow);
    checkTerminal(app);
    // 6: the serial ports of the machine, those the user may open (the
    // demonstration brings its own port: finding none is no news then);
    // their terminal windows run while the main window already answers, and
    // the start-up goes on in portsDiscovered().
    discovery_ = discoverPortsInBackground(app, true, !demoWanted(), [this] { portsDiscovered(); });
}

bool GuiApp::demoWanted() const {
    const auto& args = app.state.arguments;
    return std::find(args.begin(), args.end(), "--demo") != args.end();
}

void GuiApp::portsDiscovered() {
    discovery_.reset();
    // The hidden port access window is built once the main window is on the
    // screen (discovery builds it earlier when it shows it).
    ui.build(WindowId::PortAccessWindow);
    // 7: settings window and program info editor, both hidden
    ui.build(WindowId::SettingsWindow);
    refreshPortLabels(app, true);
    ui.build(WindowId::ProgramInfoEditor);
    // 8: deferred start-up in 400 ms
    startStartupTimer(app);
    // 9: temporary directory
    app.state.tempDir = "/tmp/";
    app.settings.tempTooltip = tempDirTooltip(app.state.tempDir);
    app.settings.tempDirKnown = true;
    app.settings.notify();
    // 10: work in the program directory (for an installed program the
    // user's data directory, which holds Cmd/, Run/, Devices/, Log/)
    if (!placesFailure_.empty())
        app.ui.showMessage(WindowId::MainWindow, "Parlotek", placesFailure_, IconWarning, ButtonsOk);
    std::string workDir = app.state.places.dataDir;
    if (g_chdir(workDir.c_str()) != 0) g_warning("cannot change to the directory %s", workDir.c_str());
    // 11: the configuration file places and opens the windows
    loadConfig(app);
    // Files named on the command line, before the demo's samples (which go
    // only into empty lists).
    openFilesFromArguments(app, parseGuiCommandLine(app.state.arguments).files);
    // --demo: a simulated instrument as the current port, the sample lists,
    // the program and protocol windows side by side (the deferred start-up
    // keeps them open).
    if (demoWanted()) {
        demoInstrument_ = startSimulatedInstrument(app);
        if (demoInstrument_) {
            setUpDemo(app, *demoInstrument_);
            arrangeDemoWindows(app);
        }
    }
    started_ = true;
}

void GuiApp::run() {
    // SIGTERM, SIGINT and SIGHUP end the program in order (without asking),
    // whatever is open: message boxes and file dialogs are closed, then the
    // run is ended, the configuration written and the ports closed.
    auto end = [](gpointer data) -> gboolean {
        auto* gui = static_cast<GuiApp*>(data);
        gui->app.state.quitRequested = 1;
        gui->ui.endModalDialogs();
        return G_SOURCE_CONTINUE;
    };
    std::vector<guint> sources;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sources.push_back(g_unix_signal_add(signal, end, this));
    loop.runUntil([this] { return app.state.quitRequested != 0; });
    for (guint source : sources) g_source_remove(source);
}

void GuiApp::stop() {
    if (stopped_) return;
    stopped_ = true;
    // A run still under way ends now, its autosave and its workbook written
    // as at the end of any run; the program waits for the workbook (also
    // for a write that had to wait for an earlier one) before it ends.
    endRunNow(app);
    app.sheet.writer.finish();
    // The configuration file holds the windows of the GUI, so only the GUI
    // writes it, while its windows still exist. A program ended before
    // its start-up had read the file leaves the file as it is; settings
    // that cannot be kept are not dropped silently.
    if (started_ && !saveConfig(app))
        app.ui.showMessage(WindowId::MainWindow, "Parlotek",
                           "Die Einstellungen konnten nicht gespeichert werden:\n" + configPath(app.state),
                           IconWarning, ButtonsOk);
    shutdown(app);
    demoInstrument_.reset();
}

int runGui(int argc, char** argv) {
    // Answered before the toolkit starts, so they work without a display.
    GuiCommandLine commandLine = parseGuiCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "parlotek: %s\nTry 'parlotek --help'.\n", commandLine.error.c_str());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(guiHelpText(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("parlotek %s\n", PARLOTEK_VERSION);
        return 0;
    }
    gtk_init(&argc, &argv);
    std::vector<std::string> arguments(argv, argv + argc);
    GuiApp gui;
    gui.start(arguments, executableDirectory(), homeDirectory());
    gui.run();
    gui.stop();
    return 0;
}

} // namespace pk
