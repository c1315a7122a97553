// The configuration file "Parlotek.ini": its content and its form.
//
// It keeps, from one run to the next, where the windows were and which were
// open, the options of the settings window and the files to load at start.
#pragma once

#include "base/preferences.h"
#include "settings/settings_model.h"

#include <string>
#include <vector>

namespace pk {

// A window's place and size as stored in the file.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    // Saving: false for a window that was never built; its keys are left
    // out, so the next start uses the defaults for it.
    bool present = true;
    bool operator==(const WindowPlace&) const = default;
};

// The content of the configuration file. The member defaults are the
// values used for keys that are missing (AppConfig::defaults fills in the
// ones that depend on the screen and on the state).
struct AppConfig {
    // [WINDOWPOS]
    struct WindowPos {
        int mainOn = 1, cmdOn = 0, prgOn = 0, setOn = 0, ptkOn = 0;
        WindowPlace main{0, 0, 170, 190};
        WindowPlace cmd{10, 10, 615, 510};
        WindowPlace prg{100, 32, 640, 482};
        WindowPlace set{200, 400, 560, 470};
        WindowPlace ptk{500, 50, 500, 246};
        // The chart window: -1 while it has no keys in the file (it was
        // never opened); its keys are written only once it exists.
        int diaOn = -1;
        WindowPlace dia{520, 320, 720, 460};
        bool operator==(const WindowPos&) const = default;
    } windows;

    // [PORTDEFAULT], written only.
    struct PortDefault {
        int portNo = -1;
        std::string portName;
        std::string tag;
        std::string fileName;
        std::string unitType;
        int baudRate = -1, dataBits = -1, stopBits = -1, parity = -1, handshake = -1;
        std::string inBufferSize = "1024", outBufferSize = "1024";
        bool operator==(const PortDefault&) const = default;
    } port;

    // [APPLIKATION]
    struct Application {
        int aboutAuto = 1;
        int unsavedAlert = 1;
        int autoColumnWidth = 1;
        int globalBeeps = 3;
        int restoreWindows = 0; // written only
        int resetDtrRts = 1;
        int mbSaveTable = 0;
        int mbSaveList = 0;
        bool operator==(const Application&) const = default;
    } application;

    // [PROTOKOLL]
    struct Protocol {
        int autosaveOn = 0;
        std::string autosaveInterval = "1";
        int autosaveToTemp = 0;
        int activate = 1;
        int asExcel = 0, asList = 1, asTable = 0;
        int listControlCommands = 1;
        int listPortCommands = 1;
        int tableFormat = 1; // written only
        int tableValueAs = 0;
        std::string tableMaxColumns = "24";
        std::string tableColumnWidth = "60";
        std::string tableMaxRows = "4096";
        std::string tableColumns = "2";
        // The frame " Excelausgabe..."; written only while the spreadsheet
        // output is chosen or the frame differs from its defaults.
        int sheetFormat = 0;
        int sheetContent = 2;
        int sheetAtCursor = 0;
        std::string sheetRow = "1";
        std::string sheetColumn = "1";
        int sheetNewWorkbook = 1;
        std::string sheetFile;
        bool operator==(const Protocol&) const = default;
    } protocol;

    // [AUTOLOAD]
    struct Autoload {
        int port0On = 0;       // written only
        std::string port0File; // written only
        int commandsOn = 0;
        std::string commandFile;
        int programOn = 0;
        std::string programFile;
        bool operator==(const Autoload&) const = default;
    } autoload;

    // [NETZWERK]: the network serial ports the user added, written only
    // when there are any.
    std::vector<std::string> networkPorts;

    // [PORTBINDUNG]: the stable names (by-id or by-path link names) the
    // user bound ports to, and those of them that do not wait for their
    // device when it is lost; written only when a port is bound.
    std::vector<std::string> boundPorts;
    std::vector<std::string> boundNoWait;

    // The values for missing keys: the main window 222 pixels above the
    // bottom of the first screen, the About option as it is now.
    static AppConfig defaults(int screenHeight, int aboutAuto);
    bool operator==(const AppConfig&) const = default;
};

// Reads the keys of WINDOWPOS, AUTOLOAD, APPLIKATION and PROTOKOLL that the
// program uses (PORTDEFAULT and a few others are written only); missing keys
// keep the values of `defaults`. One table of the keys drives both reading
// and writing.
AppConfig readConfig(PreferenceFile& file, const AppConfig& defaults);
// Writes all five sections, every key in its order.
void writeConfig(PreferenceFile& file, const AppConfig& config);

// Fills the settings model's application and protocol options (the
// sections APPLIKATION and PROTOKOLL) from a configuration.
void applyOptionSections(SettingsModel& settings, const AppConfig& config);
} // namespace pk
