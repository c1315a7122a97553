/*
 * Moves the configuration between Parlotek.ini and the running app in two steps each way. Loading
 * reads the file into an AppConfig on top of defaults (readConfig), then applyConfig copies it
 * into AppState, opens and places the windows and fills the settings model. Saving builds an
 * AppConfig from the live windows and settings pages (currentConfig), and writeConfig writes it
 * into a newly created file. Each read passes the field's current value as its fallback, so a key
 * missing from the file keeps its default. writeConfig also writes the PORTDEFAULT section and the
 * port-0 autoload, which readConfig leaves alone.
 */
#include "app/config.h"

#include "settings/settings_items.h"

#include <algorithm>

namespace pk {

namespace {

// Any non-zero value from the file counts as on, so 2 or -1 act like 1.
constexpr bool isSet(int flag) { return flag != 0; }

// A drop-down shows one of its entries or none; an index from the file that
// names no entry leaves the choice as it is.
void chooseEntry(int& choice, int index, std::size_t entries) {
    // Example: with three entries, index 2 is taken, while 3 or -1 keep the previous choice.
    if (index >= 0 && std::size_t(index) < entries) choice = index;
}

// Reads prefix plus X, Y, W and H (e.g. WinCmdX); each missing key keeps the value the place
// already holds.
void readPlace(const PreferenceFile& f, std::string_view prefix, WindowPlace& place) {
    std::string p(prefix);
    place.x = f.readInt(p + "X", place.x);
    place.y = f.readInt(p + "Y", place.y);
    place.width = f.readInt(p + "W", place.width);
    place.height = f.readInt(p + "H", place.height);
}

void writePlace(PreferenceFile& f, std::string_view prefix, const WindowPlace& place) {
    // A window that did not exist when the config was gathered writes no keys, so the next read
    // keeps the defaults for it.
    if (!place.present) return;
    std::string p(prefix);
    f.writeInt(p + "X", place.x);
    f.writeInt(p + "Y", place.y);
    f.writeInt(p + "W", place.width);
    f.writeInt(p + "H", place.height);
}

// present tells writePlace whether the geometry is real; an absent window gives zeros with present
// false.
WindowPlace placeOf(const Frontend& ui, WindowId id) {
    if (!ui.windowExists(id)) return WindowPlace{0, 0, 0, 0, false};
    WindowGeometry g = ui.windowGeometry(id);
    return WindowPlace{g.x, g.y, g.width, g.height, true};
}

// 1 only for an existing, visible window; a window never built counts as hidden.
int visibleFlag(const Frontend& ui, WindowId id) { return ui.windowExists(id) && ui.windowVisible(id) ? 1 : 0; }

// Keeps a window on the first screen: its top-left corner inside, and as
// much of it as fits.
WindowPlace clampToScreen(WindowPlace p, int screenWidth, int screenHeight) {
    // Example on a 1280-wide screen: a 400-wide window at x = -10 gets 0, and at x = 1000 gets
    // min(1000, 880) = 880.
    p.x = std::min(std::max(p.x, 0), screenWidth - p.width);
    p.y = std::min(std::max(p.y, 0), screenHeight - p.height);
    return p;
}

} // namespace

// Only the main window's y and aboutAuto differ from AppConfig's own defaults: on a 1024-high
// screen the main window starts at y = 802, near the bottom.
AppConfig AppConfig::defaults(int screenHeight, int aboutAuto) {
    AppConfig c;
    c.windows.main.y = screenHeight - 222;
    c.application.aboutAuto = aboutAuto;
    return c;
}

// The path follows AppState::programDir, which setPaths takes from the found places.
std::string configPath(const AppState& state) { return state.programDir + "Parlotek.ini"; }

AppConfig readConfig(PreferenceFile& f, const AppConfig& defaults) {
    // Starting from a copy of the defaults means any key absent from the file leaves that field at
    // its default.
    AppConfig c = defaults;

    // The key names are the file's own, such as AutoProgrammLoadOn; renaming one would make
    // existing files fall back to the default for it.
    f.selectSection("WINDOWPOS");
    AppConfig::WindowPos& w = c.windows;
    w.mainOn = f.readInt("WinMainOn", w.mainOn);
    w.cmdOn = f.readInt("WinCmdOn", w.cmdOn);
    w.prgOn = f.readInt("WinPrgOn", w.prgOn);
    w.setOn = f.readInt("WinSetOn", w.setOn);
    w.ptkOn = f.readInt("WinPtkOn", w.ptkOn);
    readPlace(f, "WinMain", w.main);
    readPlace(f, "WinCmd", w.cmd);
    readPlace(f, "WinPrg", w.prg);
    readPlace(f, "WinSet", w.set);
    readPlace(f, "WinPtk", w.ptk);

    f.selectSection("AUTOLOAD");
    AppConfig::Autoload& l = c.autoload;
    l.commandsOn = f.readInt("AutoCommandLoadOn", l.commandsOn);
    l.commandFile = f.readString("CommandFile", l.commandFile);
    l.programOn = f.readInt("AutoProgrammLoadOn", l.programOn);
    l.programFile = f.readString("ProgrammFile", l.programFile);

    f.selectSection("APPLIKATION");
    AppConfig::Application& a = c.application;
    a.aboutAuto = f.readInt("AppAboutAuto", a.aboutAuto);
    a.unsavedAlert = f.readInt("AppUnsavedAlert", a.unsavedAlert);
    a.autoColumnWidth = f.readInt("AppAutoClmnWidth", a.autoColumnWidth);
    a.globalBeeps = f.readInt("AppGlobalBeeps", a.globalBeeps);
    a.resetDtrRts = f.readInt("AppRstDTRRTS", a.resetDtrRts);
    a.mbSaveTable = f.readInt("AppMBSaveTblProt", a.mbSaveTable);
    a.mbSaveList = f.readInt("AppMBSaveLstProt", a.mbSaveList);

    f.selectSection("PROTOKOLL");
    AppConfig::Protocol& p = c.protocol;
    p.autosaveOn = f.readInt("ProtAutoSaveOn", p.autosaveOn);
    // Intervals and table sizes stay text as they stand in the file; they are checked when the
    // settings window applies them (see applyConfig).
    p.autosaveInterval = f.readString("ProtAutoSaveInterval", p.autosaveInterval);
    p.autosaveToTemp = f.readInt("ProtAutoSave2Temp", p.autosaveToTemp);
    p.activate = f.readInt("ProtActivate", p.activate);
    p.asExcel = f.readInt("ProtAsExcel", p.asExcel);
    p.asList = f.readInt("ProtAsList", p.asList);
    p.asTable = f.readInt("ProtAsTable", p.asTable);
    p.listControlCommands = f.readInt("ProtLstOutCtrl", p.listControlCommands);
    p.listPortCommands = f.readInt("ProtLstOutPort", p.listPortCommands);
    p.tableValueAs = f.readInt("ProtTblValueAs", p.tableValueAs);
    p.tableMaxColumns = f.readString("ProtTblMaxCols", p.tableMaxColumns);
    p.tableColumnWidth = f.readString("ProtTblColW", p.tableColumnWidth);
    p.tableMaxRows = f.readString("ProtTblMaxRows", p.tableMaxRows);
    p.tableColumns = f.readString("ProtTblColNum", p.tableColumns);
    return c;
}

void writeConfig(PreferenceFile& f, const AppConfig& c) {
    f.selectSection("WINDOWPOS");
    const AppConfig::WindowPos& w = c.windows;
    f.writeInt("WinMainOn", w.mainOn);
    f.writeInt("WinCmdOn", w.cmdOn);
    f.writeInt("WinPrgOn", w.prgOn);
    f.writeInt("WinSetOn", w.setOn);
    f.writeInt("WinPtkOn", w.ptkOn);
    WindowPlace main = w.main;
    // A main-window x below 4 is written as 4, the same lower bound applyConfig uses when reading
    // it back.
    main.x = std::max(main.x, 4);
    writePlace(f, "WinMain", main);
    writePlace(f, "WinCmd", w.cmd);
    writePlace(f, "WinPrg", w.prg);
    writePlace(f, "WinSet", w.set);
    writePlace(f, "WinPtk", w.ptk);

    // The device page's current choices are stored as drop-down indexes, plus the port name at the
    // chosen index.
    f.selectSection("PORTDEFAULT");
    const AppConfig::PortDefault& d = c.port;
    f.writeInt("PortNo", d.portNo);
    f.writeString("PortNoNameWin", d.portName);
    f.writeString("PortTag", d.tag);
    f.writeString("PortFileName", d.fileName);
    f.writeString("PortUnitType", d.unitType);
    f.writeInt("PortBaudRate", d.baudRate);
    f.writeInt("PortDataBits", d.dataBits);
    f.writeInt("PortStopBits", d.stopBits);
    f.writeInt("PortParity", d.parity);
    f.writeInt("PortHandshake", d.handshake);
    f.writeString("PortInBufferSize", d.inBufferSize);
    f.writeString("PortOutBufferSize", d.outBufferSize);

    f.selectSection("APPLIKATION");
    const AppConfig::Application& a = c.application;
    f.writeInt("AppAboutAuto", a.aboutAuto);
    f.writeInt("AppUnsavedAlert", a.unsavedAlert);
    f.writeInt("AppAutoClmnWidth", a.autoColumnWidth);
    f.writeInt("AppGlobalBeeps", a.globalBeeps);
    f.writeInt("AppRestoreWindows", a.restoreWindows);
    f.writeInt("AppRstDTRRTS", a.resetDtrRts);
    f.writeInt("AppMBSaveTblProt", a.mbSaveTable);
    f.writeInt("AppMBSaveLstProt", a.mbSaveList);

    f.selectSection("PROTOKOLL");
    const AppConfig::Protocol& p = c.protocol;
    f.writeInt("ProtAutoSaveOn", p.autosaveOn);
    f.writeString("ProtAutoSaveInterval", p.autosaveInterval);
    f.writeInt("ProtAutoSave2Temp", p.autosaveToTemp);
    f.writeInt("ProtActivate", p.activate);
    f.writeInt("ProtAsExcel", p.asExcel);
    f.writeInt("ProtAsList", p.asList);
    f.writeInt("ProtAsTable", p.asTable);
    f.writeInt("ProtLstOutCtrl", p.listControlCommands);
    f.writeInt("ProtLstOutPort", p.listPortCommands);
    f.writeInt("ProtTblFormat", p.tableFormat);
    f.writeInt("ProtTblValueAs", p.tableValueAs);
    f.writeString("ProtTblMaxCols", p.tableMaxColumns);
    f.writeString("ProtTblColW", p.tableColumnWidth);
    f.writeString("ProtTblMaxRows", p.tableMaxRows);
    f.writeString("ProtTblColNum", p.tableColumns);

    f.selectSection("AUTOLOAD");
    const AppConfig::Autoload& l = c.autoload;
    f.writeInt("AutoSettingLoadOn", l.port0On);
    f.writeString("Port0File", l.port0File);
    f.writeInt("AutoCommandLoadOn", l.commandsOn);
    f.writeString("CommandFile", l.commandFile);
    f.writeInt("AutoProgrammLoadOn", l.programOn);
    f.writeString("ProgrammFile", l.programFile);
}

// Gathers the state to save: window flags and places from the front end, the rest from the
// settings model pages; aboutAuto comes from AppState rather than the settings model.
AppConfig currentConfig(const App& app) {
    const Frontend& ui = app.ui;
    const SettingsModel& s = app.settings;
    AppConfig c;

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

    const DevicePage& d = s.device;
    AppConfig::PortDefault& port = c.port;
    port.portNo = d.portChoice;
    // portName stays empty when the choice names no entry, e.g. -1 or an index past the end of
    // portNames.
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
    // The radio group becomes three flags, exactly one of them 1 when the choice is one of these
    // three.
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

// Everything applyOptionSections sets, plus the command-list and program autoload; the page's
// port-0 autoload fields are not set from the file.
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

// Copies the application and protocol options, but neither window places nor autoload, into the
// settings model; drop-down indexes outside their entry lists leave the current choice.
void applyOptionSections(SettingsModel& s, const AppConfig& c) {
    ApplicationPage& ap = s.application;
    const AppConfig::Application& a = c.application;
    ap.unsavedWarning = isSet(a.unsavedAlert);
    ap.autoColumnWidth = isSet(a.autoColumnWidth);
    chooseEntry(ap.beeps, a.globalBeeps, SettingsModel::beepEntries().size());
    ap.dtrRtsLow = isSet(a.resetDtrRts);
    chooseEntry(ap.mbSaveTable, a.mbSaveTable, SettingsModel::tableMessageBoxEntries().size());
    chooseEntry(ap.mbSaveList, a.mbSaveList, SettingsModel::listMessageBoxEntries().size());

    ProtocolPage& pp = s.protocol;
    const AppConfig::Protocol& p = c.protocol;
    pp.autosaveOn = isSet(p.autosaveOn);
    pp.autosaveInterval = p.autosaveInterval;
    // "in 'Temp'-Verzeichnis" only counts together with the autosave; its
    // enabled state follows the autosave check box in the model.
    pp.autosaveToTemp = pp.autosaveOn && isSet(p.autosaveToTemp);
    // The temp flag was derived from autosaveOn just above, so the order of these two assignments
    // matters.
    pp.protocolOn = isSet(p.activate);
    // Options of one group: set in this order, the last one set wins.
    if (isSet(p.asExcel)) pp.choice = ProtocolChoice::Excel;
    // With all three flags 0 the choice keeps its previous value; asExcel = 1 together with
    // asTable = 1 ends as Table.
    if (isSet(p.asList)) pp.choice = ProtocolChoice::List;
    if (isSet(p.asTable)) pp.choice = ProtocolChoice::Table;
    pp.listControlCommands = isSet(p.listControlCommands);
    pp.listPortCommands = isSet(p.listPortCommands);
    chooseEntry(pp.tableContent, p.tableValueAs, SettingsModel::tableContentEntries().size());
    pp.maxColumns = p.tableMaxColumns;
    pp.columnWidth = p.tableColumnWidth;
    pp.maxRows = p.tableMaxRows;
    pp.columns = p.tableColumns;
}

// Clamps with the first desktop's size, or 1280 x 1024 when desktops is empty, so the desktops
// should be known before this runs.
void applyConfig(App& app, const AppConfig& c) {
    AppState& s = app.state;
    Frontend& ui = app.ui;
    const AppConfig::WindowPos& w = c.windows;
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
    // Example on 1280 x 1024: x = 2000 becomes 1116 and x = -50 becomes 4; y is kept between 24
    // and 804.
    main.x = std::max(std::min(main.x, width - 164), 4);
    main.y = std::max(std::min(main.y, height - 220), 24);
    const WindowPlace cmd = clampToScreen(w.cmd, width, height);
    const WindowPlace prg = clampToScreen(w.prg, width, height);
    const WindowPlace set = clampToScreen(w.set, width, height);
    const WindowPlace ptk = clampToScreen(w.ptk, width, height);

    // The settings window and the main window have a fixed size.
    if (w.setOn == 1) {
        // Only a flag of exactly 1 opens the settings window here, unlike isSet; only its position
        // comes from the file, the stored width and height are not passed.
        openWindow(ui, WindowId::SettingsWindow);
        ui.placeWindow(WindowId::SettingsWindow, set.x, set.y, -1, -1);
    }
    // The main window is opened whatever WinMainOn says.
    openWindow(ui, WindowId::MainWindow);
    ui.placeWindow(WindowId::MainWindow, main.x, main.y, -1, -1);

    // The working windows are built now; those that were hidden at the last
    // exit are hidden again by the deferred start-up.
    for (auto [id, place] : {std::pair{WindowId::CommandListWindow, cmd}, std::pair{WindowId::ProgramWindow, prg},
                             std::pair{WindowId::ProtocolWindow, ptk}}) {
        // These three get the stored width and height as well as the position, and are opened even
        // when their flag was 0.
        openWindow(ui, id);
        ui.placeWindow(id, place.x, place.y, place.width, place.height);
    }

    // The settings model is filled only when the settings window exists, so with WinSetOn not 1
    // and no such window the file's options are not applied here.
    if (ui.windowExists(WindowId::SettingsWindow)) {
        fillSettings(app.settings, c);
        app.settings.notify();
        // The protocol options take effect through the settings window's
        // own apply, which validates them first.
        app.loop.post(Event{WindowId::SettingsWindow, EventKind::Gadget, SettingsApplyProtocol, Subtype::Click});
    }

    // Any non-zero AppAboutAuto opens the about window after the others.
    if (isSet(s.aboutAuto)) openWindow(ui, WindowId::AboutWindow);
}

// Returns false without touching the app when the file cannot be opened; no window is opened by
// this path then.
bool loadConfig(App& app) {
    std::optional<PreferenceFile> file = PreferenceFile::open(configPath(app.state));
    if (!file) return false;
    // The defaults carry the current aboutAuto and screen height, so keys absent from the file
    // keep them.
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
