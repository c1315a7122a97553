#include "start/config.h"

#include "serial/network_ports.h"
#include "serial/port_binding.h"
#include "settings/settings_items.h"

#include <algorithm>

namespace pk {

namespace {

constexpr bool isSet(int flag) {
    return flag != 0;
}

WindowPlace placeOf(const Frontend& ui, WindowId id) {
    if (!ui.windowExists(id)) return WindowPlace{0, 0, 0, 0, false};
    WindowGeometry g = ui.windowGeometry(id);
    return WindowPlace{g.x, g.y, g.width, g.height, true};
}

int visibleFlag(const Frontend& ui, WindowId id) {
    return ui.windowExists(id) && ui.windowVisible(id) ? 1 : 0;
}

// Keeps a window on the first screen. A size larger than the screen (a
// hand-edited file, a smaller monitor than last time) is cut to the screen
// first: the X server refuses windows of absurd sizes, and the corner would
// otherwise be pushed off the screen. Then the window lies wholly on the
// screen, title bar included.
WindowPlace clampToScreen(WindowPlace p, int screenWidth, int screenHeight) {
    p.width = std::min(p.width, screenWidth);
    p.height = std::min(p.height, screenHeight);
    p.x = std::max(std::min(std::max(p.x, 0), screenWidth - p.width), 0);
    p.y = std::max(std::min(std::max(p.y, 0), screenHeight - p.height), 0);
    return p;
}
} // namespace

std::string configPath(const AppState& state) { return state.places.configFile; }

AppConfig currentConfig(const App& app) {
    const Frontend& ui = app.ui;
    const SettingsModel& s = app.settings;
    AppConfig c;

    c.networkPorts = app.state.networkPorts;
    c.boundPorts = app.state.boundPorts;
    c.boundNoWait = app.state.boundNoWait;
    AppConfig::WindowPos& w = c.windows;
    w.mainOn = visibleFlag(ui, WindowId::MainWindow);
    w.cmdOn = visibleFlag(ui, WindowId::CommandListWindow);
    w.prgOn = visibleFlag(ui, WindowId::ProgramWindow);
    w.setOn = visibleFlag(ui, WindowId::SettingsWindow);
    w.ptkOn = visibleFlag(ui, WindowId::ProtocolWindow);
    w.main = placeOf(ui, WindowId::MainWindow);
    w.cmd = placeOf(ui, WindowId::CommandListWindow);
    w.prg = placeOf(ui, WindowId::ProgramWindow);
    w.set = placeOf(ui, WindowId::SettingsWindow);
    w.ptk = placeOf(ui, WindowId::ProtocolWindow);
    if (ui.windowExists(WindowId::ChartWindow)) {
        w.diaOn = visibleFlag(ui, WindowId::ChartWindow);
        w.dia = placeOf(ui, WindowId::ChartWindow);
    }

    const DevicePage& d = s.device;
    AppConfig::PortDefault& port = c.port;
    port.portNo = d.portChoice;
    bool named = d.portChoice >= 0 && std::size_t(d.portChoice) < d.portNames.size();
    port.portName = named ? d.portNames[std::size_t(d.portChoice)] : std::string();
    port.tag = d.portTag;
    port.fileName = d.settingsFile;
    port.unitType = d.deviceType;
    port.baudRate = d.baudChoice;
    port.dataBits = d.dataBitsChoice;
    port.stopBits = d.stopBitsChoice;
    port.parity = d.parityChoice;
    port.handshake = d.handshakeChoice;
    port.inBufferSize = d.inBuffer;
    port.outBufferSize = d.outBuffer;

    const ApplicationPage& ap = s.application;
    AppConfig::Application& a = c.application;
    a.aboutAuto = app.state.aboutAuto;
    a.unsavedAlert = ap.unsavedWarning;
    a.autoColumnWidth = ap.autoColumnWidth;
    a.globalBeeps = ap.beeps;
    a.restoreWindows = ap.restoreWindows;
    a.resetDtrRts = ap.dtrRtsLow;
    a.mbSaveTable = ap.mbSaveTable;
    a.mbSaveList = ap.mbSaveList;

    const ProtocolPage& pp = s.protocol;
    AppConfig::Protocol& p = c.protocol;
    p.autosaveOn = pp.autosaveOn;
    p.autosaveInterval = pp.autosaveInterval;
    p.autosaveToTemp = pp.autosaveToTemp;
    p.activate = pp.protocolOn;
    p.asExcel = pp.choice == ProtocolChoice::Excel;
    p.asList = pp.choice == ProtocolChoice::List;
    p.asTable = pp.choice == ProtocolChoice::Table;
    p.listControlCommands = pp.listControlCommands;
    p.listPortCommands = pp.listPortCommands;
    p.tableFormat = pp.tableFormat;
    p.tableValueAs = pp.tableContent;
    p.tableMaxColumns = pp.maxColumns;
    p.tableColumnWidth = pp.columnWidth;
    p.tableMaxRows = pp.maxRows;
    p.tableColumns = pp.columns;
    p.sheetFormat = pp.sheetFormat;
    p.sheetContent = pp.sheetContent;
    p.sheetAtCursor = pp.sheetAtCursor;
    p.sheetRow = pp.sheetRow;
    p.sheetColumn = pp.sheetColumn;
    p.sheetNewWorkbook = pp.sheetNewWorkbook;
    p.sheetFile = pp.sheetFile;

    AppConfig::Autoload& l = c.autoload;
    l.port0On = ap.autoLoadPort0;
    l.port0File = ap.port0File;
    l.commandsOn = ap.autoLoadCommands;
    l.commandFile = ap.commandFile;
    l.programOn = ap.autoLoadProgram;
    l.programFile = ap.programFile;
    return c;
}

namespace {

void fillSettings(SettingsModel& s, const AppConfig& c) {
    applyOptionSections(s, c);
    ApplicationPage& ap = s.application;
    const AppConfig::Autoload& l = c.autoload;
    ap.autoLoadCommands = isSet(l.commandsOn);
    ap.commandFile = l.commandFile;
    ap.autoLoadProgram = isSet(l.programOn);
    ap.programFile = l.programFile;
}

} // namespace

void applyConfig(App& app, const AppConfig& c) {
    AppState& s = app.state;
    Frontend& ui = app.ui;
    const AppConfig::WindowPos& w = c.windows;
    s.networkPorts = c.networkPorts;
    s.boundPorts = c.boundPorts;
    s.boundNoWait = c.boundNoWait;
    applyStableNames(app);
    appendNetworkPortSlots(app);
    s.winMainOn = w.mainOn;
    s.winCmdOn = w.cmdOn;
    s.winPrgOn = w.prgOn;
    s.winSetOn = w.setOn;
    s.winPtkOn = w.ptkOn;
    s.aboutAuto = c.application.aboutAuto;

    // Positions from another screen layout are pulled back onto the first
    // screen.
    const int width = s.screenWidth(), height = s.screenHeight();
    WindowPlace main = w.main;
    main.x = std::max(std::min(main.x, width - 164), 4);
    main.y = std::max(std::min(main.y, height - 220), 24);
    const WindowPlace cmd = clampToScreen(w.cmd, width, height);
    const WindowPlace prg = clampToScreen(w.prg, width, height);
    const WindowPlace set = clampToScreen(w.set, width, height);
    const WindowPlace ptk = clampToScreen(w.ptk, width, height);

    // The settings window and the main window have a fixed size.
    if (w.setOn == 1) {
        openWindow(ui, WindowId::SettingsWindow);
        ui.placeWindow(WindowId::SettingsWindow, set.x, set.y, -1, -1);
    }
    openWindow(ui, WindowId::MainWindow);
    ui.placeWindow(WindowId::MainWindow, main.x, main.y, -1, -1);

    // The working windows are built now; those that were hidden at the last
    // exit are hidden again by the deferred start-up.
    for (auto [id, place] :
         {std::pair{WindowId::CommandListWindow, cmd}, std::pair{WindowId::ProgramWindow, prg},
          std::pair{WindowId::ProtocolWindow, ptk}}) {
        openWindow(ui, id);
        ui.placeWindow(id, place.x, place.y, place.width, place.height);
    }

    if (ui.windowExists(WindowId::SettingsWindow)) {
        fillSettings(app.settings, c);
        app.settings.notify();
        // The protocol options take effect through the settings window's
        // own apply, which validates them first.
        app.loop.post(
            Event{WindowId::SettingsWindow, EventKind::Gadget, SettingsApplyProtocol, Subtype::Click});
    }

    // The chart window comes back where it was if it was open at the last exit.
    if (w.diaOn == 1) {
        const WindowPlace dia = clampToScreen(w.dia, width, height);
        openWindow(ui, WindowId::ChartWindow);
        ui.placeWindow(WindowId::ChartWindow, dia.x, dia.y, dia.width, dia.height);
    }

    if (isSet(s.aboutAuto)) openWindow(ui, WindowId::AboutWindow);
}

bool loadConfig(App& app) {
    std::optional<PreferenceFile> file = PreferenceFile::open(configPath(app.state));
    if (!file) return false;
    AppConfig defaults = AppConfig::defaults(app.state.screenHeight(), app.state.aboutAuto);
    AppConfig config = readConfig(*file, defaults);
    file->close();
    applyConfig(app, config);
    return true;
}

bool saveConfig(App& app) {
    // The file is replaced as a whole (a new file renamed over the old one),
    // never rewritten in place: a crash or a full disk while writing leaves
    // the previous configuration intact instead of a truncated one.
    PreferenceFile file = PreferenceFile::create(configPath(app.state), true);
    writeConfig(file, currentConfig(app));
    return file.close();
}
} // namespace pk
