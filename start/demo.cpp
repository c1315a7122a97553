#include "start/demo.h"

#include "base/text.h"
#include "lists/list_files.h"
#include "start/port_setup.h"

#include <glib.h>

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

} // namespace pk
