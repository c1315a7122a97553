#include "settings/config_file.h"

#include "base/text.h"
#include "settings/settings_items.h"

namespace pk {

namespace {

constexpr bool isSet(int flag) {
    return flag != 0;
}

// A drop-down shows one of its entries or none; an index from the file that
// names no entry leaves the choice as it is.
void chooseEntry(int& choice, int index, std::size_t entries) {
    if (index >= 0 && std::size_t(index) < entries) choice = index;
}

void readPlace(const PreferenceFile& f, std::string_view prefix, WindowPlace& place) {
    std::string p(prefix);
    place.x = f.readInt(p + "X", place.x);
    place.y = f.readInt(p + "Y", place.y);
    place.width = f.readInt(p + "W", place.width);
    place.height = f.readInt(p + "H", place.height);
}

void writePlace(PreferenceFile& f, std::string_view prefix, const WindowPlace& place) {
    if (!place.present) return;
    std::string p(prefix);
    f.writeInt(p + "X", place.x);
    f.writeInt(p + "Y", place.y);
    f.writeInt(p + "W", place.width);
    f.writeInt(p + "H", place.height);
}
} // namespace

AppConfig AppConfig::defaults(int screenHeight, int aboutAuto) {
    AppConfig c;
    c.windows.main.y = screenHeight - 222;
    c.application.aboutAuto = aboutAuto;
    return c;
}

AppConfig readConfig(PreferenceFile& f, const AppConfig& defaults) {
    AppConfig c = defaults;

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

    f.selectSection("NETZWERK");
    const std::string netPorts = f.readString("NetPorts", join(c.networkPorts, ";"));
    c.networkPorts.clear();
    for (const std::string& name : split(netPorts, ";"))
        if (!trimBlanks(name).empty()) c.networkPorts.push_back(trimBlanks(name));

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
    main.x = std::max(main.x, 4);
    writePlace(f, "WinMain", main);
    writePlace(f, "WinCmd", w.cmd);
    writePlace(f, "WinPrg", w.prg);
    writePlace(f, "WinSet", w.set);
    writePlace(f, "WinPtk", w.ptk);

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

    if (!c.networkPorts.empty()) {
        f.selectSection("NETZWERK");
        f.writeString("NetPorts", join(c.networkPorts, ";"));
    }
}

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
    pp.protocolOn = isSet(p.activate);
    // Options of one group: set in this order, the last one set wins.
    if (isSet(p.asExcel)) pp.choice = ProtocolChoice::Excel;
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
} // namespace pk
