// Stable port names, ports bound to them, and runs that wait for a lost
// device: pseudo-terminals stand in for the adapters, links in a directory
// of the test for /dev/serial/by-id.
#include "run/reconnect.h"

#include "lists/list_routes.h"
#include "run/run_engine.h"
#include "serial/port_binding.h"
#include "serial/port_control.h"
#include "serial/stable_names.h"
#include "tests/core/run_fixture.h"
#include "tests/support/ser2net.h"
#include "tests/support/temp_dir.h"

#include <glib/gstdio.h>
#include <unistd.h>

namespace pk::test {
namespace {

// A by-id and a by-path directory of the test, named by the environment
// variables for as long as the object lives.
class LinkDirs {
  public:
    // Creates both directories under the temporary root and points the two environment variables
    // at them. root.path() is joined without a separator, so it must end with one.
    LinkDirs() {
        g_mkdir((root.path() + "by-id").c_str(), 0755);
        g_mkdir((root.path() + "by-path").c_str(), 0755);
        g_setenv("PARLOTEK_SERIAL_BY_ID_DIR", byId().c_str(), TRUE);
        g_setenv("PARLOTEK_SERIAL_BY_PATH_DIR", byPath().c_str(), TRUE);
    }
    // Unsets both variables so the test's directories do not reach later tests.
    ~LinkDirs() {
        g_unsetenv("PARLOTEK_SERIAL_BY_ID_DIR");
        g_unsetenv("PARLOTEK_SERIAL_BY_PATH_DIR");
    }
    std::string byId() const { return root.path() + "by-id"; }
    std::string byPath() const { return root.path() + "by-path"; }
    // Makes (or moves) a link to point at `target`; returns its path.
    std::string link(const std::string& dir, const std::string& name, const std::string& target) {
        // Any old link is removed first because symlink fails on an existing path. This is how a
        // link is moved to a new target.
        const std::string path = dir + "/" + name;
        g_unlink(path.c_str());
        EXPECT_EQ(symlink(target.c_str(), path.c_str()), 0);
        return path;
    }
    // Deleting the link leaves the name pointing nowhere, as after an unplug.
    void remove(const std::string& dir, const std::string& name) { g_unlink((dir + "/" + name).c_str()); }

  private:
    TempDir root;
};

// The by-id link name most tests use as the stable name of their device.
constexpr const char* meter = "usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0";

// Worked cases: the "usb-" or "platform-" prefix and the "-ifNN"/"-portN" suffixes are dropped,
// and underscores become spaces, so a double underscore gives two spaces. A by-path name and the
// bare "usb-" are shown unchanged.
TEST(StableNames, ShortAdapterNames) {
    struct Case {
        const char* link;
        const char* shown;
    } cases[] = {
        {meter, "FTDI FT232R USB UART A6008isP"},
        {"usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
         "Prolific Technology Inc. USB-Serial Controller"},
        {"usb-Arduino__www.arduino.cc__0043_8573-if00", "Arduino  www.arduino.cc  0043 8573"},
        {"usb-1a86_USB_Serial-if01-port3", "1a86 USB Serial"},
        {"usb-Meter", "Meter"},
        {"usb-Meter-port0", "Meter"},
        {"platform-serial8250-port0", "serial8250"},
        {"pci-0000:00:14.0-usb-0:2:1.0-port0", "pci-0000:00:14.0-usb-0:2:1.0-port0"}, // by-path: kept
        {"usb-", "usb-"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortAdapterName(c.link), c.shown) << c.link;
}

// readStableNames lists the links of one directory as link path, name and target. It skips links
// that point nowhere and returns an empty list for a missing directory.
TEST(StableNames, LinksAreFoundByNameAndByDevice) {
    LinkDirs dirs;
    PtyPair a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    const std::string idLink = dirs.link(dirs.byId(), meter, a.slavePath());
    dirs.link(dirs.byPath(), "pci-0000:00:14.0-usb-0:2:1.0-port0", a.slavePath());
    dirs.link(dirs.byPath(), "pci-0000:00:14.0-usb-0:3:1.0-port0", b.slavePath());
    dirs.link(dirs.byId(), "usb-Gone-if00-port0", "/dev/pts/nonexistent-device"); // points nowhere

    std::vector<StableName> ids = readStableNames(dirs.byId());
    ASSERT_EQ(ids.size(), 1u) << "a link that points nowhere is no stable name";
    EXPECT_EQ(ids[0], (StableName{idLink, meter, a.slavePath()}));
    EXPECT_TRUE(readStableNames(dirs.byId() + "-missing").empty());

    // A device's stable name: by-id before by-path; by-path when there is no other.
    EXPECT_EQ(stableNameOf(a.slavePath())->name, meter);
    EXPECT_EQ(stableNameOf(b.slavePath())->name, "pci-0000:00:14.0-usb-0:3:1.0-port0");
    EXPECT_FALSE(stableNameOf("/dev/null"));

    // A name alone, or a path to a link of one of the directories.
    EXPECT_EQ(findStableName(meter)->target, a.slavePath());
    EXPECT_EQ(findStableName("pci-0000:00:14.0-usb-0:3:1.0-port0")->target, b.slavePath());
    EXPECT_EQ(findStableName(idLink)->link, idLink);
    EXPECT_FALSE(findStableName("usb-Gone-if00-port0"));
    EXPECT_FALSE(findStableName("../by-id"));
    EXPECT_FALSE(findStableName(a.slavePath())) << "a device is not a stable name";
}

// ---- binding ---------------------------------------------------------------

class Binding : public DeviceHarness, public ::testing::Test {
  protected:
    // Appends one slot. The vector grows only when the count passes its size, and the slot's port
    // number is its index.
    void addSlot(const std::string& deviceName) {
        AppState& s = app.state;
        const int index = s.portSlotCount++;
        if (index >= int(s.portSlots.size())) s.portSlots.resize(index + 1);
        s.portSlots[index].portNumber = index;
        s.portSlots[index].deviceName = deviceName;
    }
    LinkDirs dirs;
};

// Slots a and b are named by their path without "/dev/" (substr(5)), as discovery names them. c is
// known only from the bound list, and "usb-Unplugged-if00" has no link, so only c is added, as a
// fourth slot. Running applyStableNames twice shows it adds nothing the second time.
TEST_F(Binding, DiscoveredPortsGetTheirNamesAndTheBoundOnesTheirBinding) {
    PtyPair a, b, c;
    dirs.link(dirs.byId(), meter, a.slavePath());
    dirs.link(dirs.byId(), "usb-Scope-if00", b.slavePath());
    dirs.link(dirs.byId(), "usb-Acm_Device-if00", c.slavePath()); // not in the kernel log
    app.state.portSlotCount = 0;
    addSlot(a.slavePath().substr(5));
    addSlot(b.slavePath().substr(5));
    addSlot("ttyS0");
    app.state.boundPorts = {meter, "usb-Acm_Device-if00", "usb-Unplugged-if00"};
    app.state.boundNoWait = {"usb-Acm_Device-if00"};

    applyStableNames(app);
    applyStableNames(app); // again, as after every discovery: nothing doubles

    const std::vector<PortSlot>& slots = app.state.portSlots;
    ASSERT_EQ(app.state.portSlotCount, 4) << "the bound device the kernel log missed comes after the others";
    EXPECT_EQ(slotAdapterName(slots[0]), "FTDI FT232R USB UART A6008isP");
    EXPECT_TRUE(slots[0].bound);
    EXPECT_TRUE(slots[0].waitOnLoss) << "bound ports wait for their device";
    EXPECT_EQ(slotAdapterName(slots[1]), "Scope");
    EXPECT_FALSE(slots[1].bound);
    EXPECT_FALSE(slots[1].waitOnLoss);
    EXPECT_TRUE(slots[2].stableLink.empty());
    EXPECT_EQ(slots[3].deviceName, c.slavePath().substr(5));
    EXPECT_TRUE(slots[3].bound);
    EXPECT_FALSE(slots[3].waitOnLoss) << "the user turned waiting off for it";

    // Binding and releasing, and the lists kept in Parlotek.ini.
    setPortBound(app, 1, true);
    EXPECT_TRUE(slots[1].bound && slots[1].waitOnLoss);
    setWaitOnLoss(app, 1, false);
    EXPECT_EQ(app.state.boundNoWait, (Cells{"usb-Acm_Device-if00", "usb-Scope-if00"}));
    setPortBound(app, 0, false);
    setPortBound(app, 2, true); // no stable name: nothing to bind to
    EXPECT_FALSE(slots[2].bound);
    EXPECT_EQ(app.state.boundPorts, (Cells{"usb-Acm_Device-if00", "usb-Unplugged-if00", "usb-Scope-if00"}));
    EXPECT_FALSE(slots[0].bound || slots[0].waitOnLoss);
}

// A bound slot opens whatever its link targets when it is opened. The write therefore reaches
// `now` and not `before`, the device found at discovery. Once unbound, the slot opens its device
// name again, which is `before`.
TEST_F(Binding, ABoundPortOpensWhatTheNamePointsToNow) {
    PtyPair before, now;
    ASSERT_TRUE(before.ok() && now.ok());
    dirs.link(dirs.byId(), meter, before.slavePath());
    ASSERT_TRUE(usePort(before.slavePath(), testDevice(), false));
    app.state.boundPorts = {meter};
    applyStableNames(app);
    ASSERT_TRUE(slot().bound);

    // Plugged in again: the adapter got another device, the name follows it.
    dirs.link(dirs.byId(), meter, now.slavePath());
    openPort(app, 0);
    ASSERT_TRUE(slot().isOpen);
    // serialWrite returns the number of bytes written: six for "*IDN?\r".
    ASSERT_EQ(app.serial.serialWrite(0, "*IDN?\r"), 6);
    EXPECT_EQ(now.receive(6), "*IDN?\r");
    EXPECT_EQ(before.drain(), "");

    // Unbound, the port opens the device it was found as.
    closePort(app, 0);
    setPortBound(app, 0, false);
    openPort(app, 0);
    ASSERT_EQ(app.serial.serialWrite(0, "X\r"), 2);
    EXPECT_EQ(before.receive(2), "X\r");
}

// ---- waiting for a lost device --------------------------------------------

class Reconnect : public DeviceHarness, public ::testing::Test {
  protected:
    // The routes and the run engine make a dispatched start menu event run the program. app.now
    // reads the test's clock, so the times in the protocol are fixed. Each run outcome is
    // collected for the assertions.
    Reconnect() {
        installProgramRoutes(app);
        installRunEngine(app);
        app.now = [this] { return clock; };
        outcomes_ = app.runEnded.connect([this](RunOutcome o) { outcomes.push_back(o); });
    }
    // plugIn asserts, so it runs in SetUp, where a failed assertion stops the test.
    void SetUp() override { plugIn(); }
    // A new device behind the stable name, bound and open on slot 0.
    void plugIn() {
        // A fresh pseudo-terminal replaces `first`, the link is moved to it and slot 0 is opened
        // on it. The slot is bound only after boundPorts lists the name and applyStableNames runs,
        // which also turns on waiting.
        first = std::make_unique<PtyPair>();
        ASSERT_TRUE(first->ok());
        dirs.link(dirs.byId(), meter, first->slavePath());
        ASSERT_TRUE(usePort(first->slavePath()));
        app.state.boundPorts = {meter};
        applyStableNames(app);
        ASSERT_TRUE(slot().bound && slot().waitOnLoss);
    }
    // A program row is kind, command, pause 10 and an empty field, joined by newlines.
    int add(int kind, std::string_view command) {
        return app.program.addRow(std::to_string(kind) + "\n" + std::string(command) + "\n10\n\n");
    }
    void start() { app.loop.dispatch(Event{WindowId::ProgramWindow, EventKind::Menu, PrgToolStart}); }
    // The run counts as ended only when its flag is cleared and its timer is stopped.
    bool ended() const {
        return !app.state.run.running && !app.loop.timerRunning(WindowId::ProgramWindow, RunTimer);
    }
    bool waiting() const { return app.state.run.deviceWait.active; }
    // The device is pulled out after `steps` steps of the run.
    void unplugAfter(int steps) {
        steps_ = 0;
        app.runHooks.runStep = [this, steps] {
            runStep(app);
            if (++steps_ == steps) first->unplug();
        };
    }

    LinkDirs dirs;
    std::unique_ptr<PtyPair> first;
    LocalTime clock{2026, 12, 13, 10, 0, 1};
    std::vector<RunOutcome> outcomes;

  private:
    int steps_ = 0;
    Connection outcomes_;
};

TEST_F(Reconnect, TheRunWaitsAndRepeatsTheLineThatFoundTheDeviceGone) {
    struct Case {
        const char* what;
        int unplugAfterSteps;
    } cases[] = {
        {"between two lines", 1},
        {"while the answer of a query is awaited", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.program.clear();
        app.protocol.clear();
        outcomes.clear();
        // The clock is reset for each case, so the loss time reads 10:00:01.
        clock.second = 1;
        plugIn();
        // The lost path is kept for the texts, since the slot's device name changes once the
        // device is back.
        const std::string lostPath = first->slavePath();
        add(KindCommand, "A");
        add(KindQuery, "B?");
        add(KindCommand, "C");
        std::vector<bool> waits;
        Connection changed = app.deviceWaitChanged.connect([&](bool began) { waits.push_back(began); });
        unplugAfter(c.unplugAfterSteps);
        start();
        ASSERT_TRUE(runUntil([&] { return waiting(); }));
        EXPECT_TRUE(ui.windowVisible(WindowId::DeviceWaitWindow));
        EXPECT_FALSE(slot().isOpen) << "the lost device is let go";
        EXPECT_FALSE(app.serial.serialIsOpen(0));
        EXPECT_FALSE(app.loop.timerRunning(WindowId::ProgramWindow, RunTimer));
        // Column 3 of the last protocol row carries the port, the time and the waiting notice.
        EXPECT_EQ(app.protocol.cell(app.protocol.rowCount() - 1, 3),
                  "#0 " + lostPath + " nicht mehr erreichbar um 10:00:01 - Lauf wartet auf das Gerät"_l9);
        const DeviceWait& w = app.state.run.deviceWait;
        EXPECT_EQ(w.port, lostPath);
        EXPECT_EQ(w.adapter, "FTDI FT232R USB UART A6008isP");
        EXPECT_EQ(w.line, 1);
        EXPECT_NE(deviceWaitText(w).find("FTDI FT232R USB UART A6008isP"), std::string::npos);

        // Nothing comes back while the link points nowhere.
        dirs.remove(dirs.byId(), meter);
        // With the link gone, a retry finds nothing.
        EXPECT_FALSE(retryDeviceWait(app));

        // Plugged in again as another device: the watch of the link
        // directory notices, the run goes on with the line that was cut off
        // (the query is sent again).
        PtyPair second;
        clock.second = 9;
        dirs.link(dirs.byId(), meter, second.slavePath());
        // No retry is called here: the run resumes from the event loop once the moved link is
        // seen.
        ASSERT_TRUE(runUntil([&] { return !waiting(); }));
        EXPECT_FALSE(ui.windowVisible(WindowId::DeviceWaitWindow));
        EXPECT_EQ(slot().deviceName, second.slavePath().substr(5)) << "named by the device it is now";
        EXPECT_EQ(app.protocol.cell(app.protocol.rowCount() - 1, 3),
                  "#0 " + second.slavePath() +
                      " wieder erreichbar um 10:00:09 (getrennt seit 10:00:01) - Lauf geht weiter");
        ASSERT_TRUE(runUntil([&] { return ended(); }));
        EXPECT_EQ(second.drain(), "B?\rC\r");
        EXPECT_EQ(outcomes, std::vector<RunOutcome>{RunOutcome::Completed});
        EXPECT_EQ(waits, (std::vector<bool>{true, false}));
        EXPECT_TRUE(ui.messages.empty()) << "waiting asks nothing";
        // Slot 0's port is closed so the next case starts with it closed.
        app.serial.serialClose(0);
    }
}

// The cancel gadget ends the waiting run early. It also drops the watch and hides the window, so a
// device that appears afterwards is not opened and a retry returns false.
TEST_F(Reconnect, AbbrechenEndsTheWaitingRun) {
    add(KindCommand, "A");
    add(KindCommand, "B");
    unplugAfter(1);
    start();
    ASSERT_TRUE(runUntil([&] { return waiting(); }));
    app.loop.dispatch(Event{WindowId::DeviceWaitWindow, EventKind::Gadget, DeviceWaitCancel});
    ASSERT_TRUE(runUntil([&] { return ended(); }));
    EXPECT_FALSE(waiting());
    EXPECT_FALSE(app.deviceWatch);
    EXPECT_FALSE(ui.windowVisible(WindowId::DeviceWaitWindow));
    EXPECT_EQ(app.protocol.cell(app.protocol.rowCount() - 1, 3),
              "#0 " + first->slavePath() + " nicht wieder erreichbar - Lauf beendet");
    EXPECT_EQ(outcomes, std::vector<RunOutcome>{RunOutcome::EndedEarly});

    // The device that turns up afterwards is not opened by anyone.
    PtyPair second;
    dirs.link(dirs.byId(), meter, second.slavePath());
    EXPECT_FALSE(retryDeviceWait(app));
    EXPECT_FALSE(app.serial.serialIsOpen(0));
}

TEST_F(Reconnect, ADeviceThatIsBackButDoesNotOpenIsNamedWithTheReason) {
    add(KindCommand, "A");
    add(KindCommand, "B");
    unplugAfter(1);
    start();
    ASSERT_TRUE(runUntil([&] { return waiting(); }));
    int updates = 0;
    Connection updated = app.deviceWaitUpdated.connect([&] { ++updates; });

    // Something under the name that is no serial device (as a device the
    // user may not open): the run goes on waiting and says why.
    TempDir files;
    // A plain file under the name is found but cannot be opened. The run keeps waiting and stores
    // the reason. Two failed retries with the same reason notify only once.
    const std::string notADevice = files.path() + "plain";
    ASSERT_TRUE(g_file_set_contents(notADevice.c_str(), "x", 1, nullptr));
    dirs.link(dirs.byId(), meter, notADevice);
    EXPECT_FALSE(retryDeviceWait(app));
    EXPECT_FALSE(retryDeviceWait(app));
    EXPECT_TRUE(waiting());
    EXPECT_EQ(app.state.run.deviceWait.openFailure, "kein serielles Gerät"_l9);
    EXPECT_EQ(updates, 1) << "told once";
    EXPECT_NE(deviceWaitText(app.state.run.deviceWait).find("lässt sich aber nicht öffnen: kein serielles Gerät"_l9),
              std::string::npos);

    // Removing the link clears the reason, and that change is notified again, for 2 in all.
    dirs.remove(dirs.byId(), meter);
    EXPECT_FALSE(retryDeviceWait(app));
    EXPECT_EQ(app.state.run.deviceWait.openFailure, "");
    EXPECT_EQ(updates, 2);

    PtyPair second;
    dirs.link(dirs.byId(), meter, second.slavePath());
    // A real device makes the retry succeed directly, and only the remaining "B" is sent.
    EXPECT_TRUE(retryDeviceWait(app));
    ASSERT_TRUE(runUntil([&] { return ended(); }));
    EXPECT_EQ(second.drain(), "B\r");
    EXPECT_EQ(outcomes, std::vector<RunOutcome>{RunOutcome::Completed});
}

// With waiting turned off, losing the device ends the run with one message box and an early-end
// outcome.
TEST_F(Reconnect, WithoutTheOptionTheRunEndsAsBefore) {
    setWaitOnLoss(app, 0, false);
    add(KindCommand, "A");
    add(KindCommand, "B");
    unplugAfter(1);
    start();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
    EXPECT_FALSE(waiting());
    EXPECT_EQ(app.protocol.cell(app.protocol.rowCount() - 1, 3),
              "#0 " + first->slavePath() + " nicht mehr erreichbar - Lauf beendet");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(outcomes, std::vector<RunOutcome>{RunOutcome::EndedEarly});
}

// A network slot has its address as device name, no stable link and is not bound, but waits on
// loss. serialOpen gives a positive result on success. The server is destroyed once nextLine
// reaches 1, after "A".
TEST_F(Reconnect, ANetworkPortIsConnectedAgainOnceItsServerIsBack) {
    if (!ser2netInstalled()) GTEST_SKIP() << "ser2net is not installed";
    app.serial.serialClose(0);
    PtyPair device;
    auto server = std::make_unique<Ser2net>(device.slavePath(), false);
    ASSERT_TRUE(server->ok());
    const std::string url = server->url();
    PortSlot& s = slot();
    s.deviceName = url;
    s.stableLink.clear();
    s.bound = false;
    s.waitOnLoss = true;
    s.isOpen = app.serial.serialOpen(0, url, 9600, Parity::None, 8, 1.0f, Handshake::None, 1024, 1024) > 0;
    ASSERT_TRUE(s.isOpen);
    add(KindCommand, "A");
    add(KindCommand, "B");
    add(KindCommand, "C");
    app.runHooks.runStep = [&] {
        runStep(app);
        if (app.state.run.nextLine == 1 && server) server.reset(); // the server goes away
    };
    start();
    ASSERT_TRUE(runUntil([&] { return waiting(); }));
    EXPECT_EQ(app.protocol.cell(app.protocol.rowCount() - 1, 3),
              "#0 " + url + " nicht mehr erreichbar um 10:00:01 - Lauf wartet auf das Gerät"_l9);
    EXPECT_TRUE(ui.messages.empty()) << "no message box while it waits";

    // Back on the same address: connected again from the event loop.
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    Ser2net again(device.slavePath(), false, "9600n81", port);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(runUntil([&] { return !waiting(); }));
    ASSERT_TRUE(runUntil([&] { return ended(); }));
    EXPECT_EQ(outcomes, std::vector<RunOutcome>{RunOutcome::Completed});
    std::string received;
    // Network delivery may arrive in pieces, so up to 15 reads are gathered until "C\r" turns up.
    for (int i = 0; i < 15 && received.find("C\r") == std::string::npos; ++i) received += device.receive(64, 200);
    EXPECT_NE(received.find("B\rC\r"), std::string::npos) << received;
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
} // namespace pk::test
