/*
 * Maps AppConfig to and from a sectioned preference file and into the settings model. One table of
 * keys drives both readConfig and writeConfig, so the file's keys and their order are defined in
 * one place. Each key pairs a section and name with an accessor for an int, text or window-place
 * field, and two flags exclude it from reading or make its writing conditional. The network and
 * bound-port lists follow the table as semicolon-separated strings. applyOptionSections copies the
 * application and protocol values into the settings pages, checking drop-down indexes and
 * combining dependent options.
 */
#include "settings/config_file.h"

#include "base/text.h"
#include "settings/settings_items.h"

#include <algorithm>
#include <variant>

namespace pk {

namespace {

// Any nonzero value from the file counts as set, not only 1.
constexpr bool isSet(int flag) {
    return flag != 0;
}

// A drop-down shows one of its entries or none; an index from the file that
// names no entry leaves the choice as it is.
void chooseEntry(int& choice, int index, std::size_t entries) {
    // With three entries, index 2 is taken, while -1 or 3 keep the current choice.
    if (index >= 0 && std::size_t(index) < entries) choice = index;
}

// Each of the four keys falls back to the place's current value, so a missing key leaves that
// coordinate unchanged; reading does not touch present.
void readPlace(const PreferenceFile& f, const std::string& prefix, WindowPlace& place) {
    place.x = f.readInt(prefix + "X", place.x);
    place.y = f.readInt(prefix + "Y", place.y);
    place.width = f.readInt(prefix + "W", place.width);
    place.height = f.readInt(prefix + "H", place.height);
}

// For the prefix WinMain the keys are WinMainX, WinMainY, WinMainW and WinMainH; a place that is
// not present writes none of them.
void writePlace(PreferenceFile& f, const std::string& prefix, const WindowPlace& place) {
    if (!place.present) return;
    f.writeInt(prefix + "X", place.x);
    f.writeInt(prefix + "Y", place.y);
    f.writeInt(prefix + "W", place.width);
    f.writeInt(prefix + "H", place.height);
}

// A negative diaOn marks a chart window never built, and then both chart keys are left out of the
// file.
bool chartKeysWritten(const AppConfig& c) { return c.windows.diaOn >= 0; }

// The spreadsheet frame's keys appear only once it is used, so a file
// without it stays as it always was.
bool sheetKeysWritten(const AppConfig& c) {
    // defaults is a default-constructed Protocol, so each sheet field is compared with its
    // in-class default; asExcel equal to 1 also brings the keys in, even when every sheet field is
    // at its default.
    const AppConfig::Protocol& p = c.protocol;
    const AppConfig::Protocol defaults;
    return p.asExcel == 1 || p.sheetFormat != defaults.sheetFormat || p.sheetContent != defaults.sheetContent ||
           p.sheetAtCursor != defaults.sheetAtCursor || p.sheetRow != defaults.sheetRow ||
           p.sheetColumn != defaults.sheetColumn || p.sheetNewWorkbook != defaults.sheetNewWorkbook ||
           p.sheetFile != defaults.sheetFile;
}

// One key of the file, or for a window place the prefix of its four keys
// (X, Y, W, H). `readBack` is false for keys that are written only;
// `writtenIf`, when set, decides whether the key is written at all.
using IntField = int& (*)(AppConfig&);
using TextField = std::string& (*)(AppConfig&);
using PlaceField = WindowPlace& (*)(AppConfig&);
struct Key {
    const char* section;
    const char* name;
    // Holds exactly one of the three accessor kinds; readConfig and writeConfig pick the action
    // with get_if on it.
    std::variant<IntField, TextField, PlaceField> field;
    bool readBack = true;
    bool (*writtenIf)(const AppConfig&) = nullptr;
};

// Every key in the order the file is written.
const Key keys[] = {
    {"WINDOWPOS", "WinMainOn", [](AppConfig& c) -> int& { return c.windows.mainOn; }},
    {"WINDOWPOS", "WinCmdOn", [](AppConfig& c) -> int& { return c.windows.cmdOn; }},
    {"WINDOWPOS", "WinPrgOn", [](AppConfig& c) -> int& { return c.windows.prgOn; }},
    {"WINDOWPOS", "WinSetOn", [](AppConfig& c) -> int& { return c.windows.setOn; }},
    {"WINDOWPOS", "WinPtkOn", [](AppConfig& c) -> int& { return c.windows.ptkOn; }},
    {"WINDOWPOS", "WinMain", [](AppConfig& c) -> WindowPlace& { return c.windows.main; }},
    {"WINDOWPOS", "WinCmd", [](AppConfig& c) -> WindowPlace& { return c.windows.cmd; }},
    {"WINDOWPOS", "WinPrg", [](AppConfig& c) -> WindowPlace& { return c.windows.prg; }},
    {"WINDOWPOS", "WinSet", [](AppConfig& c) -> WindowPlace& { return c.windows.set; }},
    {"WINDOWPOS", "WinPtk", [](AppConfig& c) -> WindowPlace& { return c.windows.ptk; }},
    // The chart window's keys, once it has been built.
    {"WINDOWPOS", "WinDiaOn", [](AppConfig& c) -> int& { return c.windows.diaOn; }, true, chartKeysWritten},
    {"WINDOWPOS", "WinDia", [](AppConfig& c) -> WindowPlace& { return c.windows.dia; }, true, chartKeysWritten},

    {"PORTDEFAULT", "PortNo", [](AppConfig& c) -> int& { return c.port.portNo; }, false},
    {"PORTDEFAULT", "PortNoNameWin", [](AppConfig& c) -> std::string& { return c.port.portName; }, false},
    {"PORTDEFAULT", "PortTag", [](AppConfig& c) -> std::string& { return c.port.tag; }, false},
    {"PORTDEFAULT", "PortFileName", [](AppConfig& c) -> std::string& { return c.port.fileName; }, false},
    {"PORTDEFAULT", "PortUnitType", [](AppConfig& c) -> std::string& { return c.port.unitType; }, false},
    {"PORTDEFAULT", "PortBaudRate", [](AppConfig& c) -> int& { return c.port.baudRate; }, false},
    {"PORTDEFAULT", "PortDataBits", [](AppConfig& c) -> int& { return c.port.dataBits; }, false},
    {"PORTDEFAULT", "PortStopBits", [](AppConfig& c) -> int& { return c.port.stopBits; }, false},
    {"PORTDEFAULT", "PortParity", [](AppConfig& c) -> int& { return c.port.parity; }, false},
    {"PORTDEFAULT", "PortHandshake", [](AppConfig& c) -> int& { return c.port.handshake; }, false},
    {"PORTDEFAULT", "PortInBufferSize", [](AppConfig& c) -> std::string& { return c.port.inBufferSize; }, false},
    {"PORTDEFAULT", "PortOutBufferSize", [](AppConfig& c) -> std::string& { return c.port.outBufferSize; }, false},

    {"APPLIKATION", "AppAboutAuto", [](AppConfig& c) -> int& { return c.application.aboutAuto; }},
    {"APPLIKATION", "AppUnsavedAlert", [](AppConfig& c) -> int& { return c.application.unsavedAlert; }},
    {"APPLIKATION", "AppAutoClmnWidth", [](AppConfig& c) -> int& { return c.application.autoColumnWidth; }},
    {"APPLIKATION", "AppGlobalBeeps", [](AppConfig& c) -> int& { return c.application.globalBeeps; }},
    {"APPLIKATION", "AppRestoreWindows", [](AppConfig& c) -> int& { return c.application.restoreWindows; }, false},
    {"APPLIKATION", "AppRstDTRRTS", [](AppConfig& c) -> int& { return c.application.resetDtrRts; }},
    {"APPLIKATION", "AppMBSaveTblProt", [](AppConfig& c) -> int& { return c.application.mbSaveTable; }},
    {"APPLIKATION", "AppMBSaveLstProt", [](AppConfig& c) -> int& { return c.application.mbSaveList; }},

    {"PROTOKOLL", "ProtAutoSaveOn", [](AppConfig& c) -> int& { return c.protocol.autosaveOn; }},
    {"PROTOKOLL", "ProtAutoSaveInterval", [](AppConfig& c) -> std::string& { return c.protocol.autosaveInterval; }},
    {"PROTOKOLL", "ProtAutoSave2Temp", [](AppConfig& c) -> int& { return c.protocol.autosaveToTemp; }},
    {"PROTOKOLL", "ProtActivate", [](AppConfig& c) -> int& { return c.protocol.activate; }},
    {"PROTOKOLL", "ProtAsExcel", [](AppConfig& c) -> int& { return c.protocol.asExcel; }},
    {"PROTOKOLL", "ProtAsList", [](AppConfig& c) -> int& { return c.protocol.asList; }},
    {"PROTOKOLL", "ProtAsTable", [](AppConfig& c) -> int& { return c.protocol.asTable; }},
    {"PROTOKOLL", "ProtLstOutCtrl", [](AppConfig& c) -> int& { return c.protocol.listControlCommands; }},
    {"PROTOKOLL", "ProtLstOutPort", [](AppConfig& c) -> int& { return c.protocol.listPortCommands; }},
    {"PROTOKOLL", "ProtTblFormat", [](AppConfig& c) -> int& { return c.protocol.tableFormat; }, false},
    {"PROTOKOLL", "ProtTblValueAs", [](AppConfig& c) -> int& { return c.protocol.tableValueAs; }},
    {"PROTOKOLL", "ProtTblMaxCols", [](AppConfig& c) -> std::string& { return c.protocol.tableMaxColumns; }},
    {"PROTOKOLL", "ProtTblColW", [](AppConfig& c) -> std::string& { return c.protocol.tableColumnWidth; }},
    {"PROTOKOLL", "ProtTblMaxRows", [](AppConfig& c) -> std::string& { return c.protocol.tableMaxRows; }},
    {"PROTOKOLL", "ProtTblColNum", [](AppConfig& c) -> std::string& { return c.protocol.tableColumns; }},
    {"PROTOKOLL", "ProtXlsFormat", [](AppConfig& c) -> int& { return c.protocol.sheetFormat; }, true, sheetKeysWritten},
    {"PROTOKOLL", "ProtXlsValueAs", [](AppConfig& c) -> int& { return c.protocol.sheetContent; }, true,
     sheetKeysWritten},
    {"PROTOKOLL", "ProtXlsAtCursor", [](AppConfig& c) -> int& { return c.protocol.sheetAtCursor; }, true,
     sheetKeysWritten},
    {"PROTOKOLL", "ProtXlsRow", [](AppConfig& c) -> std::string& { return c.protocol.sheetRow; }, true,
     sheetKeysWritten},
    {"PROTOKOLL", "ProtXlsCol", [](AppConfig& c) -> std::string& { return c.protocol.sheetColumn; }, true,
     sheetKeysWritten},
    {"PROTOKOLL", "ProtXlsNewFile", [](AppConfig& c) -> int& { return c.protocol.sheetNewWorkbook; }, true,
     sheetKeysWritten},
    {"PROTOKOLL", "ProtXlsFile", [](AppConfig& c) -> std::string& { return c.protocol.sheetFile; }, true,
     sheetKeysWritten},

    {"AUTOLOAD", "AutoSettingLoadOn", [](AppConfig& c) -> int& { return c.autoload.port0On; }, false},
    {"AUTOLOAD", "Port0File", [](AppConfig& c) -> std::string& { return c.autoload.port0File; }, false},
    {"AUTOLOAD", "AutoCommandLoadOn", [](AppConfig& c) -> int& { return c.autoload.commandsOn; }},
    {"AUTOLOAD", "CommandFile", [](AppConfig& c) -> std::string& { return c.autoload.commandFile; }},
    {"AUTOLOAD", "AutoProgrammLoadOn", [](AppConfig& c) -> int& { return c.autoload.programOn; }},
    {"AUTOLOAD", "ProgrammFile", [](AppConfig& c) -> std::string& { return c.autoload.programFile; }},
};

} // namespace

// Only the main window's y and aboutAuto come from the arguments, and everything else keeps
// AppConfig's member defaults; a screen 1080 high, for example, puts the main window at y 858.
AppConfig AppConfig::defaults(int screenHeight, int aboutAuto) {
    AppConfig c;
    c.windows.main.y = screenHeight - 222;
    c.application.aboutAuto = aboutAuto;
    return c;
}

// Every value falls back to the one in defaults, so a key missing from the file keeps it; keys not
// read back keep the default as well.
AppConfig readConfig(PreferenceFile& f, const AppConfig& defaults) {
    AppConfig c = defaults;
    std::string_view section;
    for (const Key& key : keys) {
        if (!key.readBack) continue;
        // section starts empty and changes only when the table's section does, so each run of keys
        // selects its section once; the table keeps each section's keys together for this.
        if (key.section != section) f.selectSection(section = key.section);
        if (auto* field = std::get_if<IntField>(&key.field)) {
            int& value = (*field)(c);
            value = f.readInt(key.name, value);
        } else if (auto* text = std::get_if<TextField>(&key.field)) {
            std::string& value = (*text)(c);
            value = f.readString(key.name, value);
        } else {
            readPlace(f, key.name, std::get<PlaceField>(key.field)(c));
        }
    }
    // The network ports, a list in one key.
    f.selectSection("NETZWERK");
    // The defaults' list, joined, is the fallback, so a file without the key keeps those ports.
    const std::string netPorts = f.readString("NetPorts", join(c.networkPorts, ";"));
    c.networkPorts.clear();
    // Blank entries are dropped and every name is trimmed, so " a ; ;b" gives a and b.
    for (const std::string& name : split(netPorts, ";"))
        if (!trimBlanks(name).empty()) c.networkPorts.push_back(trimBlanks(name));
    // The bound ports, two lists of stable names.
    f.selectSection("PORTBINDUNG");
    // Same parsing as the network ports, applied to each of the two keys in turn.
    auto readNames = [&f](const char* key, std::vector<std::string>& names) {
        const std::string text = f.readString(key, join(names, ";"));
        names.clear();
        for (const std::string& name : split(text, ";"))
            if (!trimBlanks(name).empty()) names.push_back(trimBlanks(name));
    };
    readNames("PortBound", c.boundPorts);
    readNames("PortBoundNoWait", c.boundNoWait);
    return c;
}

void writeConfig(PreferenceFile& f, const AppConfig& config) {
    // A copy, so the clamp below leaves the caller's config unchanged.
    AppConfig c = config;
    // The main window is never written closer to the left edge than 4.
    c.windows.main.x = std::max(c.windows.main.x, 4);
    std::string_view section;
    for (const Key& key : keys) {
        // readBack does not affect writing: write-only keys are still written, and writtenIf alone
        // can leave a key out.
        if (key.writtenIf && !key.writtenIf(c)) continue;
        // Selecting a section starts it anew in a file being written.
        if (key.section != section) f.selectSection(section = key.section);
        if (auto* field = std::get_if<IntField>(&key.field))
            f.writeInt(key.name, (*field)(c));
        else if (auto* text = std::get_if<TextField>(&key.field))
            f.writeString(key.name, (*text)(c));
        else
            writePlace(f, key.name, std::get<PlaceField>(key.field)(c));
    }
    // Only a file with network ports has this section.
    if (!c.networkPorts.empty()) {
        f.selectSection("NETZWERK");
        f.writeString("NetPorts", join(c.networkPorts, ";"));
    }
    // Only a file with bound ports has this section.
    if (!c.boundPorts.empty()) {
        f.selectSection("PORTBINDUNG");
        f.writeString("PortBound", join(c.boundPorts, ";"));
        // PortBoundNoWait is written only inside the PortBound case, so with no bound ports it is
        // left out even when it has names.
        if (!c.boundNoWait.empty()) f.writeString("PortBoundNoWait", join(c.boundNoWait, ";"));
    }
}

// Int flags become bools through isSet, drop-down indexes pass through chooseEntry against each
// list's entry count, and the text fields are taken as they stand.
void applyOptionSections(SettingsModel& s, const AppConfig& c) {
    ApplicationPage& ap = s.application;
    const AppConfig::Application& a = c.application;
    ap.unsavedWarning = isSet(a.unsavedAlert);
    ap.autoColumnWidth = isSet(a.autoColumnWidth);
    // The index is checked against the number of beep entries; one outside that range keeps the
    // page's current choice.
    chooseEntry(ap.beeps, a.globalBeeps, SettingsModel::beepEntries().size());
    ap.dtrRtsLow = isSet(a.resetDtrRts);
    chooseEntry(ap.mbSaveTable, a.mbSaveTable, SettingsModel::tableMessageBoxEntries().size());
    chooseEntry(ap.mbSaveList, a.mbSaveList, SettingsModel::listMessageBoxEntries().size());

    ProtocolPage& pp = s.protocol;
    const AppConfig::Protocol& p = c.protocol;
    pp.autosaveOn = isSet(p.autosaveOn);
    // The interval is copied as text, with no check of its value.
    pp.autosaveInterval = p.autosaveInterval;
    // "in 'Temp'-Verzeichnis" only counts together with the autosave; its
    // enabled state follows the autosave check box in the model.
    pp.autosaveToTemp = pp.autosaveOn && isSet(p.autosaveToTemp);
    pp.protocolOn = isSet(p.activate);
    // Options of one group: set in this order, the last one set wins.
    if (isSet(p.asExcel)) pp.choice = ProtocolChoice::Excel;
    if (isSet(p.asList)) pp.choice = ProtocolChoice::List;
    // With asExcel and asTable both set the choice is Table; with none of the three set, the
    // page's choice stays as it was.
    if (isSet(p.asTable)) pp.choice = ProtocolChoice::Table;
    pp.listControlCommands = isSet(p.listControlCommands);
    pp.listPortCommands = isSet(p.listPortCommands);
    // An out-of-range table content index from the file leaves the page's current entry.
    chooseEntry(pp.tableContent, p.tableValueAs, SettingsModel::tableContentEntries().size());
    // The table limits and column settings are copied as text, unchecked.
    pp.maxColumns = p.tableMaxColumns;
    pp.columnWidth = p.tableColumnWidth;
    pp.maxRows = p.tableMaxRows;
    pp.columns = p.tableColumns;
    // The sheet format index is checked against the count of tableFormatEntries.
    chooseEntry(pp.sheetFormat, p.sheetFormat, SettingsModel::tableFormatEntries().size());
    chooseEntry(pp.sheetContent, p.sheetContent, SettingsModel::sheetContentEntries().size());
    pp.sheetAtCursor = isSet(p.sheetAtCursor);
    // Row, column and file are copied as text, unchecked.
    pp.sheetRow = p.sheetRow;
    pp.sheetColumn = p.sheetColumn;
    pp.sheetNewWorkbook = isSet(p.sheetNewWorkbook);
    pp.sheetFile = p.sheetFile;
}
} // namespace pk
