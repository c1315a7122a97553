// Opening, closing and changing ports and the modem lines, against
// pseudo-terminals and the simulated instrument, with the rows they leave
// in the list protocol.
#include "app/app.h"
#include "base/text.h"
#include "protocol/protocol.h"
#include "serial/device_settings_actions.h"
#include "serial/port_control.h"
#include "start/port_setup.h"
#include "start/startup.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/pty.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pk {
namespace {

using Cells = std::vector<std::string>;
using Rows = std::vector<Cells>;

// The message each incomplete page must produce, compared whole with the front end's texts.
const std::string incomplete =
    "Die Geräte COM- oder Schnittstellen-\nEinstellungen sind nicht vollständig.\nBitte ausfüllen oder laden!"_l9;

// The device name of a device path, as the port table holds it.
std::string nameOf(const std::string& path) {
    // Strips the "/dev/" prefix, so "/dev/pts/3" becomes "pts/3"; the path must begin with that
    // prefix.
    return path.substr(std::string("/dev/").size());
}

// Fixture holding an App with a scripted front end; the pseudo-terminals live as long as the test,
// so their device paths stay valid.
class PortControl : public ::testing::Test {
  protected:
    // A port table of `count` slots, each a pseudo-terminal of its own.
    void makePorts(int count) {
        for (int i = 0; i < count; ++i) {
            ptys.push_back(std::make_unique<test::PtyPair>());
            // If a pseudo-terminal cannot be made, the ASSERT returns from makePorts alone and the
            // table is never set.
            ASSERT_TRUE(ptys.back()->ok());
        }
        std::vector<std::string> names;
        for (const auto& p : ptys)
            names.push_back(nameOf(p->slavePath()));
        setTable(names);
    }
    void setTable(const std::vector<std::string>& names) {
        // Resetting the count rebuilds the table from scratch, with slot i named by names[i].
        app.state.portSlotCount = 0;
        for (const std::string& name : names) addPortSlot(app, name, "serial");
    }

    // A complete device page for port `index`: 9600 baud, 8N1, no handshake.
    void choosePort(int index) {
        // The choices are indexes into the page's lists; portNumber holds the same index as text.
        DevicePage& d = app.settings.device;
        d.portChoice = index;
        d.portNumber = std::to_string(index);
        d.baudChoice = 9;      // 9600
        d.dataBitsChoice = 1;  // 8
        d.stopBitsChoice = 0;  // 1
        d.parityChoice = 0;    // No
        d.handshakeChoice = 0; // No
    }

    // Settings assigned to a slot without the page, as a port that was
    // initialised earlier has them.
    void initialised(int index) {
        // Marks the slot initialised without opening anything, so openPort and closePort have a
        // slot to act on.
        PortSlot& slot = app.state.portSlots[std::size_t(index)];
        slot.initialised = true;
        slot.settings.baudRate = 9600;
        slot.settings.dataBits = 8;
        slot.settings.stopBits = 1;
        slot.settings.inBufferSize = slot.settings.outBufferSize = 1024;
    }

    // The program line being executed, with its "Parameter:" text.
    void executing(const std::string& parameter) {
        // Replaces the program with one OpenPort line and points the run at it;
        // portCommandParameter, changePort and setLineCommand read its parameter.
        app.program.clear();
        ProgramLine line;
        line.kind = KindOpenPort;
        line.command = "OpenPort <i>";
        line.pause = "100";
        line.parameters = parameter;
        app.program.insertLine(0, line);
        app.state.run.nextLine = 0;
    }

    Rows rows() const {
        Rows out;
        for (int r = 0; r < app.protocol.rowCount(); ++r)
            out.push_back(app.protocol.rowCells(r));
        return out;
    }
    const PortSlot& slot(int i) const { return app.state.portSlots[std::size_t(i)]; }
    bool open(int i) const { return app.serial.serialIsOpen(i) != 0; }

    test::FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
    std::vector<std::unique_ptr<test::PtyPair>> ptys;
};

// Port rows fill only the first and last of the four cells.
Cells portRow(const std::string& keyword, const std::string& status) {
    return {keyword, "", "", status};
}

// Reads what the device answers on port 0, up to a carriage return.
std::string answer(SerialPortLayer& serial, int port) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    char c = 0;
    // Reads one byte at a time and sleeps 2 ms when none is there; after three seconds it returns
    // what it has plus "<timeout>", so a failure shows the partial answer.
    while (std::chrono::steady_clock::now() < end) {
        if (serial.serialRead(port, &c, 1) == 1) {
            if (c == '\r') return got;
            got += c;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return got + "<timeout>";
}

TEST_F(PortControl, AssigningThePageOpensThePortToTheInstrument) {
    test::SimProcess sim;
    ASSERT_TRUE(sim.ok());
    // Slot 0 holds a name that is never opened here; only slot 1, the simulator, is assigned.
    setTable({"ttyS0", nameOf(sim.devicePath())});
    ui.existing.insert(WindowId::ProgramWindow);
    app.programControls.startEnabled = false;
    choosePort(1);
    DevicePage& d = app.settings.device;
    d.settingsFile = "sim.set";
    d.deviceType = "Simulator";
    // Page values are text: stop-bit choice 1 gives 1.5, "13;10" becomes "\r\n", "''" an empty
    // input terminator and "44" a comma, as the checks below show.
    d.stopBitsChoice = 1; // "1.5"
    d.inBuffer = "2048";
    d.outTerminator = "13;10";
    d.inTerminator = "''";
    d.subStrings = true;
    d.subTerminator = "44";
    d.delayLong = "250";

    // One call validates the page, fills and opens slot 1, makes it current, adds the protocol
    // row, opens the protocol window and enables Start.
    initialisePort(app);

    EXPECT_TRUE(ui.messages.empty()) << ui.texts().front();
    EXPECT_EQ(app.state.currentSlot, 1);
    ASSERT_TRUE(slot(1).initialised);
    EXPECT_EQ(slot(1).isOpen, 1);
    EXPECT_TRUE(open(1));
    EXPECT_EQ(slot(1).deviceName, nameOf(sim.devicePath()));
    const DeviceSettings& s = slot(1).settings;
    EXPECT_EQ(s.settingsFile, "sim.set");
    EXPECT_EQ(s.deviceType, "Simulator");
    EXPECT_EQ(s.baudRate, 9600);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_FLOAT_EQ(s.stopBits, 1.5f);
    EXPECT_EQ(s.outTerminator, "\r\n");
    EXPECT_EQ(s.inTerminator, "");
    EXPECT_EQ(s.subStrings, 1);
    EXPECT_EQ(s.subTerminator, ",");
    EXPECT_EQ(s.delayLong, 250);
    EXPECT_EQ(s.inBufferSize, 2048);
    // The receive buffer is sized from the page's In-Buffer text, 2048.
    EXPECT_EQ(slot(1).rxBuffer.size(), 2048u);

    EXPECT_EQ(rows(), (Rows{portRow("OpenPort", "#1 Ok")}));
    EXPECT_TRUE(ui.windowExists(WindowId::ProtocolWindow));
    EXPECT_TRUE(app.programControls.startEnabled);
    EXPECT_FALSE(app.programControls.portPressed);
    EXPECT_EQ(app.programControls.portLabel, nameOf(sim.devicePath()));
    const PortLabelState label = app.settings.device.portLabels[1];
    // Only the assigned port's label changes; slot 0's label stays without underline.
    EXPECT_EQ(label, (PortLabelState{true, portOpenColour, true}));
    EXPECT_FALSE(app.settings.device.portLabels[0].underlined);

    // The port is really open, in raw mode: the instrument answers.
    ASSERT_EQ(app.serial.serialWrite(1, "*IDN?\r"), 6);
    EXPECT_EQ(answer(app.serial, 1), "Parlotek,SIM-1,0,1.0");
}

TEST_F(PortControl, IncompletePageChangesNoSlotButMakesThePortCurrent) {
    struct Case {
        const char* what;
        // Each case spoils one field of an otherwise complete page.
        void (*spoil)(DevicePage&);
    } cases[] = {
        {"In-Buffer 63", [](DevicePage& d) { d.inBuffer = "63"; }},
        {"Out-Buffer 63", [](DevicePage& d) { d.outBuffer = "63"; }},
        {"In-Buffer of 2 GB", [](DevicePage& d) { d.inBuffer = "2000000000"; }},
        {"In-Buffer beyond the integers", [](DevicePage& d) { d.inBuffer = "99999999999999"; }},
        {"max. Zeichen 0", [](DevicePage& d) { d.inMaxChars = "0"; }},
        {"no baud rate", [](DevicePage& d) { d.baudChoice = -1; }},
        {"no data bits", [](DevicePage& d) { d.dataBitsChoice = -1; }},
        {"no stop bits", [](DevicePage& d) { d.stopBitsChoice = -1; }},
        {"no parity", [](DevicePage& d) { d.parityChoice = -1; }},
        {"no handshake", [](DevicePage& d) { d.handshakeChoice = -1; }},
        {"no input terminator", [](DevicePage& d) { d.inTerminator = ""; }},
        {"no output terminator", [](DevicePage& d) { d.outTerminator = ""; }},
    };
    makePorts(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        // currentSlot starts each case at 0, so reaching 1 shows the incomplete page still made
        // the port current.
        app.state.currentSlot = 0;
        choosePort(1);
        c.spoil(app.settings.device);
        initialisePort(app);
        EXPECT_EQ(ui.texts(), Cells{incomplete});
        EXPECT_EQ(ui.messages.back().owner, WindowId::SettingsWindow);
        EXPECT_EQ(ui.messages.back().icon, IconWarning);
        EXPECT_EQ(app.state.currentSlot, 1);
        // The slot stays untouched: not initialised, no receive buffer, not opened, and no
        // protocol row is written in any case.
        EXPECT_FALSE(slot(1).initialised);
        EXPECT_TRUE(slot(1).rxBuffer.empty());
        EXPECT_FALSE(open(1));
    }
    EXPECT_TRUE(rows().empty());
}

TEST_F(PortControl, NoValidPortChosen) {
    makePorts(2);
    struct Case {
        const char* number;
        const char* text;
    } cases[] = {
        {"-1", "Es ist kein gültiger Com-Port\n> -1\ngewählt"},
        // A number beyond the table is no port either; it does not become current.
        {"2", "Es ist kein gültiger Com-Port\n> 2\ngewählt"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        choosePort(0);
        app.settings.device.portNumber = c.number;
        initialisePort(app);
        EXPECT_EQ(ui.texts(), Cells{fromUtf8(c.text)});
        // A refused number leaves currentSlot unchanged at its initial -1, for "-1" as well as for
        // 2 on a two-slot table.
        EXPECT_EQ(app.state.currentSlot, -1);
        EXPECT_FALSE(slot(0).initialised);
    }
}

TEST_F(PortControl, RefusedDuringARun) {
    makePorts(1);
    choosePort(0);
    // While a run is going, assigning is refused before anything changes.
    app.state.run.running = true;
    initialisePort(app);
    EXPECT_EQ(ui.texts(), Cells{"Neue Initialsierung während Programm-Lauf nicht möglich!"_l9});
    EXPECT_EQ(app.state.currentSlot, -1);
    EXPECT_FALSE(slot(0).initialised);
}

TEST_F(PortControl, DeviceThatCannotBeOpenedLeavesTheSlotUninitialised) {
    test::SimProcess sim;
    ASSERT_TRUE(sim.ok());
    // Another program holds the instrument's device.
    SerialPortLayer otherProgram;
    // The other layer holds the device open, so the app's open of the same device finds it busy.
    ASSERT_GT(otherProgram.serialOpen(0, sim.devicePath(), 9600, Parity::None, 8, 1.0f, Handshake::None, 1024,
                                      1024),
              0);
    // Slot 1 names a device that does not exist.
    setTable({nameOf(sim.devicePath()), "pts/parlotek-missing"});
    int denied = 0;
    // Counts permission offers; neither a busy nor a missing device may cause one.
    Connection deniedSeen = app.portAccessDenied.connect([&](const std::string&) { ++denied; });

    for (int port : {0, 1}) {
        SCOPED_TRACE(port);
        ui.messages.clear();
        // The protocol is cleared per case so rows() holds only this case's row.
        app.protocol.clear();
        choosePort(port);
        initialisePort(app);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The reason comes last: held by the other program, or not there.
        EXPECT_EQ(ui.messages[0].text,
                  slot(port).deviceName +
                      " konnte nicht initialisiert werden!\nBitte die Geräte-COM-Einstellungen prüfen.\n"
                      "Der Port könnte auch bereits von einem\nweiteren Programm geöffnet sein!\n\nGrund: "_l9 +
                      (port == 0 ? "Gerät belegt (von einem anderen Programm geöffnet)"_l9
                                 : "Gerät nicht vorhanden"_l9));
        EXPECT_FALSE(slot(port).initialised);
        EXPECT_EQ(slot(port).isOpen, 0);
        EXPECT_EQ(app.state.currentSlot, port);
        // A failed open still makes the port current, writes a "not Ok" row and leaves the label
        // on the default background.
        EXPECT_EQ(rows(), (Rows{portRow("OpenPort", "#" + std::to_string(port) + " not Ok")}));
        EXPECT_EQ(app.settings.device.portLabels[std::size_t(port)].background, DefaultColour);
    }
    EXPECT_EQ(denied, 0) << "busy or missing is no question of permission";
}

// A device the user may not open: after the message, assigning and the
// port toggle offer the fixes (the GUI's window, the runner's text) with
// the device's path. Run as an ordinary user in a child process, since root
// opens every device.
TEST_F(PortControl, PermissionRefusedOffersTheFixes) {
    // Only root can drop to user and group 65534 for this test.
    if (geteuid() != 0) GTEST_SKIP() << "dropping to an ordinary user for this test needs root";
    makePorts(1);
    const std::string path = ptys[0]->slavePath();
    // The device belongs to root with mode 0600, so the ordinary user's open is refused.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    ui.existing.insert(WindowId::ProgramWindow);

    // The privileges are dropped in a child so the parent test process keeps root; _exit leaves
    // the child without running the parent's exit handlers.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Failures are told by the exit status.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        std::vector<std::string> offered;
        Connection seen = app.portAccessDenied.connect([&](const std::string& p) { offered.push_back(p); });
        choosePort(0);
        initialisePort(app);
        if (ui.messages.size() != 1 || ui.messages[0].text.find("Grund: Zugriff verweigert") == std::string::npos)
            _exit(11);
        // The offer must carry the device's full path, once from assigning.
        if (offered != std::vector<std::string>{path}) _exit(12);
        // Initialised again (as before the replug), then the toggle.
        initialised(0);
        app.programControls.portPressed = false;
        // A released toggle opens; the open is refused again and the path is offered a second
        // time.
        togglePortButton(app, 0);
        if (open(0) || offered.size() != 2 || offered[1] != path) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: cannot drop root, 11: message, 12: offer on assigning, 13: on the toggle";
}

// Assigning again closes and reopens with the new rate, leaving three rows and the device at 19200
// baud.
TEST_F(PortControl, AssigningAgainReopensWithTheNewSettings) {
    makePorts(1);
    choosePort(0);
    initialisePort(app);
    ASSERT_TRUE(open(0));
    app.settings.device.baudChoice = 10; // 19200
    initialisePort(app);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(open(0));
    EXPECT_EQ(slot(0).settings.baudRate, 19200);
    termios attributes = ptys[0]->slaveAttributes();
    EXPECT_EQ(cfgetospeed(&attributes), B19200);
    EXPECT_EQ(rows(), (Rows{portRow("OpenPort", "#0 Ok"), portRow("CloseCom", "#0 Ok"),
                            portRow("OpenPort", "#0 Ok")}));
}

TEST_F(PortControl, OpenPortParameters) {
    makePorts(3);
    app.state.currentSlot = 0;
    ui.existing.insert(WindowId::ProgramWindow);
    initialised(0);
    initialised(1);
    // Port 0 is opened beforehand so the open of all ports meets one port already open.
    openPort(app, 0);
    app.protocol.clear();

    // Without a parameter: every port; the open one says so, the
    // uninitialised one says nothing.
    executing("");
    // An empty parameter gives -1, which openPort takes as every port.
    EXPECT_EQ(portCommandParameter(app), -1);
    openPort(app, -1);
    // Slot 2 is not initialised and adds no row.
    EXPECT_EQ(rows(), (Rows{portRow("ComPort", "#0 bereits geöffnet"_l9), portRow("OpenPort", "#1 Ok")}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(open(0) && open(1));
    EXPECT_FALSE(open(2));

    // 300 is no port number: told, then all ports.
    closePort(app, 1);
    app.protocol.clear();
    // 300 is out of range: a message owned by the program window, and -1, so the open still goes
    // to all ports.
    executing("300");
    EXPECT_EQ(portCommandParameter(app), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Ungültiger Parameter auf\nOpen-/CloseCom"_l9);
    EXPECT_EQ(ui.messages[0].owner, WindowId::ProgramWindow);
    openPort(app, -1);
    EXPECT_TRUE(open(1));

    // Blanks count as no parameter.
    ui.messages.clear();
    executing("  ");
    EXPECT_EQ(portCommandParameter(app), -1);
    EXPECT_TRUE(ui.messages.empty());
    executing("2");
    // 2 is valid in a three-slot table.
    EXPECT_EQ(portCommandParameter(app), 2);
}

TEST_F(PortControl, OpenPortBeyondTheTable) {
    makePorts(2);
    app.state.currentSlot = 0;
    openPort(app, 2);
    // Index 2 is beyond a two-slot table and gives a row of its own.
    EXPECT_EQ(rows(), (Rows{portRow("ComPort", "#2 existiert nicht")}));
}

TEST_F(PortControl, ClosePortOfAPortThatIsNotOpen) {
    makePorts(3);
    app.state.currentSlot = 0;
    closePort(app, 1);
    // An uninitialised slot gives no row; an initialised one that is not open gives "not Ok".
    EXPECT_TRUE(rows().empty()) << "slot 1 is not initialised";
    initialised(1);
    closePort(app, 1);
    EXPECT_EQ(rows(), (Rows{portRow("CloseCom", "#1 not Ok")}));
}

TEST_F(PortControl, ClosePortReleasesTheToggle) {
    makePorts(2);
    ui.existing.insert(WindowId::ProgramWindow);
    app.state.currentSlot = 1;
    initialised(0);
    initialised(1);
    openPort(app, -1);
    EXPECT_EQ(app.programControls.portLabel, slot(1).deviceName) << "the label names the current port";
    EXPECT_FALSE(app.programControls.portPressed);
    app.protocol.clear();
    // Closing all ports presses the toggle, blanks the label and gives slot 1's label the closed
    // colour.
    closePort(app, -1);
    EXPECT_FALSE(open(0) || open(1));
    EXPECT_EQ(rows(), (Rows{portRow("CloseCom", "#0 Ok"), portRow("CloseCom", "#1 Ok")}));
    EXPECT_TRUE(app.programControls.portPressed);
    EXPECT_EQ(app.programControls.portLabel, " - ");
    EXPECT_EQ(app.settings.device.portLabels[1], (PortLabelState{true, portClosedColour, true}));
}

TEST_F(PortControl, NoCurrentPortNoActionNoRow) {
    makePorts(1);
    initialised(0);
    // currentSlot is not set here, so openPort does nothing, writes no row and shows no window.
    openPort(app, 0);
    EXPECT_FALSE(open(0));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(ui.toggles.empty()) << "no protocol window opened";
}

TEST_F(PortControl, PortRowsFollowTheirOption) {
    makePorts(1);
    app.state.currentSlot = 0;
    // With the option off, open, close and change write no rows; the close leaves the port shut
    // again.
    app.settings.protocol.listPortCommands = false;
    initialised(0);
    openPort(app, 0);
    closePort(app, 0);
    changePort(app, 0);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(open(0));
}

TEST_F(PortControl, ChangePortFromTheProgram) {
    makePorts(3);
    app.state.currentSlot = 0;
    executing("5");
    // Without the program window changePort does nothing.
    changePort(app, -1);
    EXPECT_EQ(app.state.currentSlot, 0) << "nothing without the program window";
    EXPECT_TRUE(rows().empty());

    ui.existing.insert(WindowId::ProgramWindow);
    changePort(app, -1);
    // 5 in a three-slot table is pulled back to 2, with a warning owned by the program window.
    EXPECT_EQ(app.state.currentSlot, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Der angegebene Port 5 liegt nicht zwischen 0 und 2!\nDie Portnummer wurde zur "
              "Sicherheit in den Gültigkeitsbereich geändert.\nDas Programm könnte nicht "
              "funktionieren!"_l9);
    EXPECT_EQ(ui.messages[0].owner, WindowId::ProgramWindow);
    EXPECT_EQ(app.programControls.portLabel, slot(2).deviceName);

    executing("256");
    // 256 gives a "#2 not Ok" row, keeps slot 2 current and, as the message count shows, adds no
    // message.
    changePort(app, -1);
    EXPECT_EQ(app.state.currentSlot, 2);
    executing("1");
    changePort(app, -1);
    EXPECT_EQ(app.state.currentSlot, 1);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(rows(), (Rows{portRow("ChangeCom", "#2 Ok"), portRow("ChangeCom", "#2 not Ok"),
                            portRow("ChangeCom", "#1 Ok")}));
    EXPECT_FALSE(open(1)) << "changing opens nothing";
}

TEST_F(PortControl, LabelClickChoosesThePortWhateverTheProgramLineSays) {
    makePorts(3);
    initialised(2);
    app.state.currentSlot = 0;
    executing("999");
    // An explicit index wins over the program's parameter 999; index 3 beyond the table is ignored
    // and adds no row.
    changePort(app, 2);
    EXPECT_EQ(app.state.currentSlot, 2);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(rows(), (Rows{portRow("ChangeCom", "#2 Ok")}));
    EXPECT_TRUE(app.settings.device.portLabels[2].underlined);

    changePort(app, 3);
    EXPECT_EQ(app.state.currentSlot, 2) << "beyond the table";
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(PortControl, ModemLineCommands) {
    makePorts(1);
    app.state.currentSlot = 0;
    initialised(0);
    openPort(app, 0);
    app.protocol.clear();

    executing("2");
    // 2 is no valid level; an empty parameter adds neither a message nor a row.
    setLineCommand(app, 0, LineSignal::DTR);
    EXPECT_EQ(ui.texts(), Cells{"Ungültiger Parameter auf\nSetDTR/SetRTS"_l9});
    executing("");
    setLineCommand(app, 0, LineSignal::RTS);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(rows().empty());

    // A pseudo-terminal has no modem lines; the command is recorded all the same.
    executing("1");
    setLineCommand(app, 0, LineSignal::DTR);
    executing("0");
    setLineCommand(app, 0, LineSignal::RTS);
    // The level goes into the second cell, and the row's icon is the one for its kind.
    EXPECT_EQ(rows(), (Rows{{"SetDTR", "1", "", ""}, {"SetRTS", "0", "", ""}}));
    EXPECT_EQ(app.protocol.rowIcon(0), protocolIconForKind(KindSetDTR));

    app.protocol.clear();
    // Neither the option turned off nor table mode writes a row here.
    app.settings.protocol.listControlCommands = false;
    setLineCommand(app, 0, LineSignal::RTS);
    app.settings.protocol.listControlCommands = true;
    app.state.protocolMode = ProtocolTable;
    setLineCommand(app, 0, LineSignal::RTS);
    EXPECT_TRUE(rows().empty());
}

TEST_F(PortControl, PortToggle) {
    makePorts(1);
    ui.existing.insert(WindowId::ProgramWindow);
    ProgramControls& c = app.programControls;

    // Pressing with no port initialised gives a message owned by the program window and releases
    // the toggle.
    c.portPressed = true;
    togglePortButton(app, 0);
    EXPECT_EQ(ui.texts(), Cells{"Kein Port initialisiert!"});
    EXPECT_EQ(ui.messages[0].owner, WindowId::ProgramWindow);
    EXPECT_FALSE(c.portPressed);

    app.state.currentSlot = 0;
    initialised(0);
    c.portPressed = false; // released by the user: open
    togglePortButton(app, 0);
    EXPECT_TRUE(open(0));
    EXPECT_TRUE(c.startEnabled);
    c.portPressed = true; // pressed: close
    togglePortButton(app, 0);
    EXPECT_FALSE(open(0));
    // Closing disables Start and blanks the label.
    EXPECT_FALSE(c.startEnabled);
    EXPECT_EQ(c.portLabel, " - ");
    EXPECT_EQ(rows(), (Rows{portRow("OpenPort", "#0 Ok"), portRow("CloseCom", "#0 Ok")}));
}

TEST_F(PortControl, ShutdownClosesEveryPortAndFreesTheBuffers) {
    makePorts(3);
    for (int i : {0, 1}) {
        choosePort(i);
        initialisePort(app);
    }
    ASSERT_TRUE(open(0) && open(1));
    // A number the port table does not reach is closed by the serial layer.
    ASSERT_GT(
        app.serial.serialOpen(7, ptys[2]->slavePath(), 9600, Parity::None, 8, 1.0f, Handshake::None, 64, 64),
        0);
    app.protocol.clear();

    // After a confirmed quit the closing rows are no longer recorded, so no
    // window is opened for them on the way out.
    app.state.quitRequested = 1;
    ui.visible.clear();
    shutdown(app);
    EXPECT_FALSE(open(0) || open(1) || open(7));
    EXPECT_EQ(rows(), Rows{});
    EXPECT_TRUE(ui.visible.empty());
    // Shutdown also frees the receive buffers of the opened slots.
    EXPECT_TRUE(slot(0).rxBuffer.empty() && slot(1).rxBuffer.empty());
}

} // namespace
} // namespace pk
