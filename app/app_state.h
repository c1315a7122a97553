// The process-wide state of Parlotek.
//
// One AppState exists per process, owned by the start-up code and passed by
// reference to the modules that need it (tests build their own). The fields
// are grouped by the subsystem that reads and writes them.
#pragma once

#include "base/places.h"
#include "base/process.h"
#include "protocol/protocol_state.h"
#include "run/run_state.h"
#include "serial/port_slot.h"

#include <array>
#include <string>
#include <vector>

namespace pk {

struct DesktopInfo {
    int index = 0;
    int x = 0, y = 0, width = 0, height = 0; // pixels
    std::string name;
};

struct AppState {
    std::vector<std::string> arguments;

    // Paths; every directory ends with "/".
    std::string programDir;   // directory of the running executable
    Places places;            // configuration file, data directory, help document
    std::string devicesDir;   // places.dataDir + "Devices/"
    std::string cmdDir;       // places.dataDir + "Cmd/"
    std::string runDir;       // places.dataDir + "Run/"
    std::string logDir;       // places.dataDir + "Log/"
    // A command list or program given on the command line: the deferred
    // start-up neither replaces it by the one named for loading at start
    // nor hides its window.
    bool commandListFromArguments = false;
    bool programFromArguments = false;
    std::string portListFile; // home directory + "tty.txt"
    std::string tempDir;      // "/tmp/"

    int quitRequested = 0;

    // Window visibility read from the configuration file.
    int winCmdOn = 0, winPrgOn = 0, winPtkOn = 0, winSetOn = 0, winMainOn = 0;
    int aboutAuto = 1;

    std::string programInfo;      // the program's notes, lines joined by tabs
    ChildProcess helpViewer;      // the viewer started for the help file
    std::string pdfViewerCommand; // the desktop's PDF viewer, once found
    std::vector<DesktopInfo> desktops;

    // Port table.
    int maxPortIndex = 15;
    std::vector<PortSlot> portSlots = std::vector<PortSlot>(3);
    int portSlotCount = 0;
    // Ports of network serial servers the user added (rfc2217://, tcp://):
    // kept after the local devices of the port table by every discovery.
    std::vector<std::string> networkPorts;
    // Stable names (by-id or by-path link names) the user bound ports to,
    // and those of them whose runs do not wait for a lost device.
    std::vector<std::string> boundPorts;
    std::vector<std::string> boundNoWait;
    int currentSlot = -1;

    // Dragging between and within the lists.
    int cmdDragRow = -1;
    int prgDragRow = -1;
    int prgDragCount = 0;

    bool cmdListModified = false;
    RunState run;   // also holds the program's modified flag
    LoopState loop;

    int protocolMode = ProtocolList;
    // The spreadsheet output ("Tabellenkalkulation") is chosen: the outputs
    // also go into a workbook, and protocolMode is the layout the protocol
    // window shows them in (list or table, by the frame's "Format:").
    bool sheetOutput = false;
    TableProtocol table;
    AutosaveState autosave;

    // The first screen's size, for placing windows (1280 x 1024 when unknown).
    int screenWidth() const { return desktops.empty() ? 1280 : desktops.front().width; }
    int screenHeight() const { return desktops.empty() ? 1024 : desktops.front().height; }
};

// Sets the paths from the program directory and the home directory (each
// with or without a trailing "/"): the places of the program directory
// (beside the program when it is portable, else the user's XDG places).
void setPaths(AppState& state, const std::string& programDir, const std::string& homeDir);

// The directory of the running executable, from /proc/self/exe, with "/".
std::string executableDirectory();
// HOME with "/" added when missing.
std::string homeDirectory();

} // namespace pk
