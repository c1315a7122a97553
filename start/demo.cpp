#include "start/demo.h"

#include "base/text.h"
#include "lists/list_files.h"
#include "start/port_setup.h"

#include <glib.h>

#include <algorithm>

namespace pk {

std::unique_ptr<SimulatedInstrument> startSimulatedInstrument(App& app) {
    auto instrument = std::make_unique<SimulatedInstrument>(app.state.programDir + "parlotek-sim");
    if (instrument->running()) return instrument;
    app.ui.showMessage(WindowId::MainWindow, "Parlotek",
                       "Das simulierte Messgerät 'parlotek-sim' konnte nicht gestartet werden."_l9,
                       IconWarning, ButtonsOk);
    return nullptr;
}

void setUpDemo(App& app, const SimulatedInstrument& instrument) {
    const std::string& dir = app.state.places.dataDir;
    int slot = addPortSlot(app, instrument.deviceName(), "Parlotek SIM-1 (Demo)");
    std::string settings = dir + demoSettingsFile;
    assignPort(app, slot, g_file_test(settings.c_str(), G_FILE_TEST_EXISTS) ? settings : std::string());

    const ApplicationPage& autoload = app.settings.application;
    std::string commands = dir + demoCommandList;
    if (app.commandList.empty() && !(autoload.autoLoadCommands && !autoload.commandFile.empty()) &&
        g_file_test(commands.c_str(), G_FILE_TEST_EXISTS))
        loadCommandListFile(app, commands);
    std::string program = dir + demoProgram;
    if (app.program.empty() && !(autoload.autoLoadProgram && !autoload.programFile.empty()) &&
        g_file_test(program.c_str(), G_FILE_TEST_EXISTS))
        loadProgramFile(app, program);
}

void arrangeDemoWindows(App& app) {
    const int width = app.state.screenWidth(), height = app.state.screenHeight();
    // The program window's start size and the protocol window's smallest.
    constexpr int programWidth = 640, programHeight = 482, programMinHeight = 400;
    constexpr int protocolWidth = 500, protocolMinHeight = 246;
    // Room left for window frames and the screen's edge; the main window
    // stands in the bottom left corner (170 wide, 222 above the bottom edge).
    constexpr int gap = 20, edge = 10, top = 32, mainWidth = 170, mainFromBottom = 222;
    // Between windows one above the other: room for a title bar as well.
    constexpr int verticalGap = 36;

    openWindow(app.ui, WindowId::ProgramWindow);
    openWindow(app.ui, WindowId::ProtocolWindow);
    if (edge + programWidth + gap + protocolWidth + edge <= width) {
        // Side by side along the top, above the main window.
        const int h = std::clamp(height - mainFromBottom - verticalGap - top, programMinHeight, programHeight);
        const int right = edge + programWidth + gap;
        app.ui.placeWindow(WindowId::ProgramWindow, edge, top, programWidth, h);
        app.ui.placeWindow(WindowId::ProtocolWindow, right, top, std::min(width - edge - right, programWidth), h);
    } else {
        // One above the other, right of the main window when there is room.
        const int x = mainWidth + gap + programWidth + edge <= width ? mainWidth + gap : edge;
        const int below = top + programMinHeight + verticalGap;
        app.ui.placeWindow(WindowId::ProgramWindow, x, top, programWidth, programMinHeight);
        app.ui.placeWindow(WindowId::ProtocolWindow, x, below, programWidth,
                           std::max(height - edge - below, protocolMinHeight));
    }
    app.state.winPrgOn = 1;
    app.state.winPtkOn = 1;
}

} // namespace pk
