#include "start/view/gui_app.h"

#include "app/view/about_window.h"
#include "app/view/info_editor.h"
#include "app/view/main_window.h"
#include "base/text.h"
#include "lists/view/command_list_window.h"
#include "lists/view/program_window.h"
#include "protocol/view/protocol_window.h"
#include "run/view/pause_info_window.h"
#include "serial/device_settings_actions.h"
#include "serial/port_discovery.h"
#include "serial/view/port_access_window.h"
#include "settings/view/settings_window.h"
#include "start/config.h"
#include "start/demo.h"
#include "start/startup.h"
#include "ui/images.h"
#include "ui/widgets.h"

#include <glib-unix.h>
#include <glib/gstdio.h>

#include <csignal>

namespace pk {

GuiApp::GuiApp() = default;

GuiApp::~GuiApp() {
    stop();
    discovery_.reset();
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
        gchar* name = gdk_screen_get_monitor_plug_name(screen, i);
        app.state.desktops.push_back({i, r.x, r.y, r.width, r.height, name ? fromUtf8(name) : std::string()});
        g_free(name);
    }
}

void GuiApp::start(std::vector<std::string> arguments, const std::string& programDir,
                   const std::string& homeDir) {
    // 1-2: state, paths
    initialiseState(app, std::move(arguments), programDir, homeDir);
    // 3: fonts and shared pictures
    ui::captionFont();
    ui::portIndexFont();
    // 4: screens, default window icon
    readDesktops();
    if (GdkPixbuf* icon = picture("app_icon")) gtk_window_set_default_icon(icon);
    // 5: main window, then the hidden windows of the shell
    registerWindows();
    installRoutes(app);
    ui.toggleWindow(WindowId::MainWindow);
    checkTerminal(app);
    ui.build(WindowId::PortAccessWindow);
    // 6: the serial ports of the machine, those the user may open; their
    // terminal windows run while the main window already answers, and the
    // start-up goes on in portsDiscovered().
    discovery_ = discoverPortsInBackground(app, true, [this] { portsDiscovered(); });
}

void GuiApp::portsDiscovered() {
    discovery_.reset();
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
    // 10: work in the program directory
    if (g_chdir(app.state.programDir.c_str()) != 0)
        g_warning("cannot change to the program directory %s", app.state.programDir.c_str());
    // 11: the configuration file places and opens the windows
    loadConfig(app);
    // --demo: a simulated instrument as the current port, the sample lists.
    for (const std::string& a : app.state.arguments) {
        if (a != "--demo") continue;
        demoInstrument_ = startSimulatedInstrument(app);
        if (demoInstrument_) {
            setUpDemo(app, *demoInstrument_);
            openWindow(ui, WindowId::ProgramWindow);
            // The protocol under the program, both shown for the demo (the
            // deferred start-up keeps them open).
            if (ui.windowExists(WindowId::ProtocolWindow))
                ui.placeWindow(WindowId::ProtocolWindow, 100, 548, 640, 300);
            app.state.winPrgOn = 1;
            app.state.winPtkOn = 1;
        }
    }
    started_ = true;
}

void GuiApp::run() {
    // SIGTERM and SIGINT end the program in order (without asking), so the
    // configuration is still written and the ports are closed.
    auto end = [](gpointer data) -> gboolean {
        static_cast<App*>(data)->state.quitRequested = 1;
        return G_SOURCE_CONTINUE;
    };
    guint term = g_unix_signal_add(SIGTERM, end, &app);
    guint interrupt = g_unix_signal_add(SIGINT, end, &app);
    loop.runUntil([this] { return app.state.quitRequested != 0; });
    g_source_remove(term);
    g_source_remove(interrupt);
}

void GuiApp::stop() {
    if (stopped_) return;
    stopped_ = true;
    // The configuration file holds the windows of the GUI, so only the GUI
    // writes it, while its windows still exist. A program ended before
    // its start-up had read the file leaves the file as it is.
    if (started_) saveConfig(app);
    shutdown(app);
    demoInstrument_.reset();
}

int runGui(int argc, char** argv) {
    gtk_init(&argc, &argv);
    std::vector<std::string> arguments(argv, argv + argc);
    GuiApp gui;
    gui.start(arguments, executableDirectory(), homeDirectory());
    gui.run();
    gui.stop();
    return 0;
}

} // namespace pk
