// The demonstration with the real windows: "parlotek --demo" puts the
// simulated instrument into the port table, and F11 in the program window
// runs the sample program against it.
#include "lists/view/program_window.h"
#include "protocol/view/protocol_window.h"
#include "run/run_engine.h"
#include "start/demo.h"
#include "tests/gui/gui_fixture.h"

namespace pk::test {
namespace {

class DemoRun : public GuiTest {
protected:
    DemoRun() {
        startManually = true;
        arguments = {"parlotek", "--demo"};
    }
    // The program directory as it is shipped: the instrument and the samples.
    void shipSamples() {
        std::string cmd = "ln -s '" + std::string(PK_BINARY_DIR) + "/parlotek-sim' '" + directory + "parlotek-sim' && " +
                          "cp -r '" + PK_SOURCE_DIR + "/data/Cmd' '" + PK_SOURCE_DIR + "/data/Run' '" + PK_SOURCE_DIR +
                          "/data/Devices' '" + directory + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    bool loopHighlighted() {
        for (int row = 0; row < app().program.rowCount(); ++row)
            if (app().program.cellStyle(row, 0).background == loopHighlightColour) return true;
        return false;
    }
    bool protocolHas(const std::string& label, const std::string& text) {
        for (int row = 0; row < app().protocol.rowCount(); ++row)
            if (app().protocol.cell(row, 0) == label && app().protocol.cell(row, 1).find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(DemoRun, F11RunsTheSampleProgramAgainstTheSimulatedInstrument) {
    shipSamples();
    startProgram();
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ProgramWindow); }));
    // The instrument is the current port, opened; the sample program is loaded.
    ASSERT_GE(app().state.currentSlot, 0);
    const PortSlot& slot = app().state.portSlots[app().state.currentSlot];
    EXPECT_TRUE(slot.initialised);
    EXPECT_EQ(slot.isOpen, 1);
    EXPECT_EQ(app().program.fileName(), "Parlotek-SIM.run");
    ASSERT_GT(app().program.rowCount(), 5);
    pump(600); // the deferred start-up keeps the demo's windows open
    ASSERT_TRUE(windowShown(WindowId::ProgramWindow));
    ASSERT_TRUE(windowShown(WindowId::ProtocolWindow));
    // The empty kernel log found no port, but the demo brings its own: no
    // warning about missing serial ports.
    for (const RecordedMessage& m : startupMessages)
        EXPECT_EQ(m.text.find("COM-Schnittstelle"), std::string::npos) << m.text;
    // Program and protocol side by side, neither covering the other.
    WindowGeometry p = gui->ui.windowGeometry(WindowId::ProgramWindow);
    WindowGeometry l = gui->ui.windowGeometry(WindowId::ProtocolWindow);
    EXPECT_TRUE(p.x + p.width <= l.x || l.x + l.width <= p.x || p.y + p.height <= l.y || l.y + l.height <= p.y)
        << p.x << "," << p.y << " " << p.width << "x" << p.height << " / " << l.x << "," << l.y << " " << l.width
        << "x" << l.height;
    EXPECT_LE(l.x + l.width, 1280);

    bool ended = false;
    Connection connection = app().runEnded.connect([&](RunOutcome o) {
        ended = true;
        EXPECT_EQ(o, RunOutcome::Completed);
    });
    auto& program = *static_cast<ProgramWindow*>(gui->ui.view(WindowId::ProgramWindow));
    key(GTK_WIDGET(program.list().treeView()), GDK_F11);
    ASSERT_TRUE(pumpUntil([&] { return loopHighlighted(); }, 10000)) << "no loop pass seen";
    screenshot(program.window(), "demo_program_running");
    ASSERT_TRUE(pumpUntil([&] { return ended; }, 20000)) << "the run did not end";
    EXPECT_FALSE(loopHighlighted());

    EXPECT_TRUE(protocolHas("Return:", "Parlotek,SIM-1,0,1.0"));
    EXPECT_TRUE(protocolHas("Comnd:", "VOLT 5"));
    EXPECT_TRUE(protocolHas("Return:", "1.234,5.678,9.012"));
    bool errorText = false;
    for (int row = 0; row < app().protocol.rowCount(); ++row)
        errorText |= app().protocol.cell(row, 3).find("-113,\"Undefined header\"") != std::string::npos;
    EXPECT_TRUE(errorText) << "the unknown command's error is not on its row";
    screenshot(windowOf(WindowId::ProtocolWindow), "demo_protocol");
}

} // namespace
} // namespace pk::test
