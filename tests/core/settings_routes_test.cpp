// What the settings window's and the port access window's events do, and
// how the device page shows a port's settings.
#include "app/app.h"
#include "base/text.h"
#include "serial/device_settings_actions.h"
#include "serial/port_access_items.h"
#include "settings/device_page.h"
#include "settings/settings_items.h"
#include "settings/settings_routes.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/stub_path.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pk {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Installs the port routes, declares both windows present and keeps the port list file in a
// temporary home. The stubs stand in for the tools: xterm runs its second argument through sh,
// groups lists dialout, dmesg reports two 16550A ports, and ls shows each path as a dialout
// device.
class SettingsRoutes : public ::testing::Test {
  protected:
    SettingsRoutes() {
        installPortRoutes(app);
        ui.existing = {WindowId::SettingsWindow, WindowId::PortAccessWindow};
        app.state.portListFile = home.path() + "tty.txt";
        stubs.add("xterm", "sh -c \"$2\"");
        stubs.addPrinting("groups", "tester dialout\n");
        stubs.addPrinting("dmesg", "[ 0.9] 00:05: ttyS0 at I/O 0x3f8 (irq = 4) is a 16550A\n"
                                   "[ 0.9] 00:06: ttyS1 at I/O 0x2f8 (irq = 3) is a 16550A\n");
        stubs.add("ls", "echo \"crw-rw---- 1 root dialout 4, 64 Jan  1 00:00 $2\"");
    }

    // A button click arrives as a Gadget event with Subtype::Click. A keyboard shortcut arrives as
    // a Menu event carrying the key's item.
    void click(int item) {
        app.loop.dispatch(Event{WindowId::SettingsWindow, EventKind::Gadget, item, Subtype::Click});
    }
    void key(int item) { app.loop.dispatch(Event{WindowId::SettingsWindow, EventKind::Menu, item}); }
    void accessClick(int item) {
        app.loop.dispatch(Event{WindowId::PortAccessWindow, EventKind::Gadget, item, Subtype::Click});
    }
    // Slot 0 keeps its default port number while slot 1 gets number 1. refreshPortLabels then
    // shows both ports.
    void twoPorts() {
        app.state.portSlots[0].deviceName = "ttyS0";
        app.state.portSlots[1].deviceName = "ttyS1";
        app.state.portSlots[1].portNumber = 1;
        app.state.portSlotCount = 2;
        refreshPortLabels(app, true);
    }

    test::StubPath stubs;
    test::TempDir home;
    test::FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

// On page 1 Ctrl+O and Ctrl+S do nothing. On page 0 without a port, both Ctrl+O and the load
// button give a message and a focus request, two of each. Once port "0" is chosen, the three
// actions give open, save and save requests with no further focus request.
TEST_F(SettingsRoutes, DeviceFileShortcutsActOnTheDevicePageOnly) {
    int focusRequests = 0;
    Connection c = app.settings.portChoiceFocusRequested.connect([&] { ++focusRequests; });
    app.settings.currentPage = 1;
    key(SettingsKeyCtrlO);
    key(SettingsKeyCtrlS);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.fileRequests.empty());

    // Loading without a chosen port is refused and sends the focus to the
    // port drop-down.
    app.settings.currentPage = 0;
    key(SettingsKeyCtrlO);
    click(SettingsLoadDevice);
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(focusRequests, 2);
    EXPECT_TRUE(ui.fileRequests.empty());

    app.settings.device.portNumber = "0";
    key(SettingsKeyCtrlO);
    key(SettingsKeyCtrlS);
    click(SettingsSaveDevice);
    ASSERT_EQ(ui.fileRequests.size(), 3u);
    EXPECT_EQ(ui.fileRequests[0].mode, FileRequest::Mode::Open);
    EXPECT_EQ(ui.fileRequests[1].mode, FileRequest::Mode::Save);
    EXPECT_EQ(focusRequests, 2);
}

// Return on page 0 makes slot 1 current but reports the incomplete settings, and the apply button
// reports them a second time.
TEST_F(SettingsRoutes, ReturnActsByPage) {
    const std::string incomplete =
        "Die Geräte COM- oder Schnittstellen-\nEinstellungen sind nicht vollständig.\nBitte ausfüllen oder laden!"_l9;
    twoPorts();
    app.settings.device.portNumber = "1";
    app.settings.currentPage = 0;
    key(SettingsKeyReturn);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{incomplete}) << "the page names no baud rate yet";
    EXPECT_EQ(app.state.currentSlot, 1);
    click(SettingsApplyPort);
    EXPECT_EQ(ui.messages.size(), 2u);

    // On the protocol page Return clicks "Protokolleinstell. übernehmen".
    ui.messages.clear();
    app.settings.currentPage = 1;
    app.settings.protocol.protocolOn = false;
    key(SettingsKeyReturn);
    // Return on page 1 only posts the click, so the mode changes after processPending. With
    // protocolOn false, the result is ProtocolOff and protocolType "AUS". On page 2 Return changes
    // nothing and shows no message.
    EXPECT_EQ(app.state.protocolMode, ProtocolList) << "the click is posted";
    loop.processPending();
    EXPECT_EQ(app.state.protocolMode, ProtocolOff);
    EXPECT_EQ(app.settings.device.protocolType, "AUS");

    app.state.protocolMode = ProtocolList;
    app.settings.currentPage = 2;
    key(SettingsKeyReturn);
    loop.processPending();
    EXPECT_EQ(app.state.protocolMode, ProtocolList);
    EXPECT_TRUE(ui.messages.empty());
}

// With 30 columns, each of the three options reports the range message. optionsEnabled follows the
// protocolOn value set before the click, and the table keeps its 10 columns. Only a valid 3 and
// the apply button change it.
TEST_F(SettingsRoutes, ProtocolOptionsAreCheckedWhenClicked) {
    for (int item : {SettingsProtocolOn, SettingsProtocolList, SettingsProtocolTable}) {
        SCOPED_TRACE(item);
        ui.messages.clear();
        app.settings.protocol.columns = "30";
        app.settings.protocol.protocolOn = item != SettingsProtocolOn;
        click(item);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{"Wert muss zwischen 1 und 'max. Spalten' liegen!"});
        EXPECT_EQ(app.settings.protocol.optionsEnabled, item != SettingsProtocolOn);
        EXPECT_EQ(app.state.table.columnCount, 10) << "nothing applied";
    }
    app.settings.protocol.columns = "3";
    app.settings.protocol.protocolOn = true;
    click(SettingsApplyProtocol);
    EXPECT_EQ(app.state.table.columnCount, 3);
}

// While a run is flagged, the port label, authorise and refresh buttons are ignored: no current
// slot, no access window, no dmesg call. Afterwards label + 1 selects slot 1.
TEST_F(SettingsRoutes, PortActionsWaitForTheEndOfARun) {
    twoPorts();
    app.state.run.running = true;
    click(SettingsPortLabel + 1);
    click(SettingsAuthorise);
    click(SettingsRefresh);
    EXPECT_EQ(app.state.currentSlot, -1);
    EXPECT_FALSE(ui.windowVisible(WindowId::PortAccessWindow));
    EXPECT_TRUE(stubs.calls("dmesg").empty());

    app.state.run.running = false;
    click(SettingsPortLabel + 1);
    EXPECT_EQ(app.state.currentSlot, 1);
    click(SettingsAuthorise);
    EXPECT_TRUE(ui.windowVisible(WindowId::PortAccessWindow));
}

// The loop runs twice, once with no current port and once with slot 1 current. Each round makes
// two rescans, refresh and take, and each rescan calls dmesg twice: 2 × 2 × 2 = 8.
TEST_F(SettingsRoutes, RescansKeepWhatTheDevicePageShows) {
    // A .set file saved, not applied to a port: the page holds what the
    // user typed. Neither the refresh icon nor "Einstellung übernehmen"
    // may throw it away, with or without a current port.
    app.state.portSlotCount = 1;
    app.state.portSlots[0].deviceName = "ttyUSB7";
    DevicePage& page = app.settings.device;
    auto typeIntoPage = [&] {
        page.settingsFile = "meter.set";
        page.deviceType = "Netzteil";
        page.portTag = "no";
        page.baudChoice = 8;
        page.errQuery = true;
        page.esrQuery = "*ESR?";
        page.errQueueQuery = "SYST:ERR?";
        page.errQueueClear = "SYST:CLE";
    };
    auto pageKept = [&](const char* what) {
        EXPECT_EQ(page.settingsFile, "meter.set") << what;
        EXPECT_EQ(page.deviceType, "Netzteil") << what;
        EXPECT_EQ(page.portTag, "no") << what;
        EXPECT_EQ(page.baudChoice, 8) << what;
        EXPECT_TRUE(page.errQuery) << what;
        EXPECT_EQ(page.esrQuery, "*ESR?") << what;
        EXPECT_EQ(page.errQueueQuery, "SYST:ERR?") << what;
        EXPECT_EQ(page.errQueueClear, "SYST:CLE") << what;
    };

    for (int current : {-1, 1}) {
        app.state.currentSlot = current;
        typeIntoPage();
        click(SettingsRefresh);
        pageKept(current < 0 ? "refresh, no port current" : "refresh, port 1 current");
        // The ports themselves are read anew.
        EXPECT_EQ(page.portNames, (std::vector<std::string>{"ttyS0", "ttyS1"}));
        EXPECT_TRUE(page.portLabels[1].enabled);
        EXPECT_FALSE(page.portLabels[2].enabled);

        typeIntoPage();
        openWindow(ui, WindowId::PortAccessWindow);
        accessClick(AccessTake);
        pageKept("Einstellung übernehmen");
        EXPECT_FALSE(ui.windowVisible(WindowId::PortAccessWindow));
    }
    EXPECT_EQ(stubs.calls("dmesg").size(), 8u);
}

// The Change event's value 1 picks the second port, and the page shows its number as text.
TEST_F(SettingsRoutes, ChoosingAPortShowsItsSettings) {
    twoPorts();
    app.settings.device.portChoice = 1;
    app.loop.dispatch(
        Event{WindowId::SettingsWindow, EventKind::Gadget, SettingsPortChoice, Subtype::Change, 1});
    EXPECT_EQ(app.settings.device.portNumber, "1");
}

// ui.files answers the three requests in order, and the empty string stands for a cancelled
// dialog. Choosing a file sets the matching directory to its folder with a trailing slash.
TEST_F(SettingsRoutes, AutoLoadFileChoosers) {
    app.state.cmdDir = "/work/Cmd/";
    app.state.runDir = "/work/Run/";
    ui.files = {"/data/lists/dmm.cml", "", "/data/runs/test.run"};
    click(SettingsChooseCommandFile);
    click(SettingsChooseProgramFile); // cancelled
    click(SettingsChooseProgramFile);
    ASSERT_EQ(ui.fileRequests.size(), 3u);
    EXPECT_EQ(ui.fileRequests[0].title, "ParlotekKommandodatei wählen"_l9);
    EXPECT_EQ(ui.fileRequests[0].filter, "Kommandoliste (*.cml)|*.cml");
    EXPECT_EQ(ui.fileRequests[0].start, "/work/Cmd/");
    EXPECT_EQ(ui.fileRequests[0].owner, WindowId::SettingsWindow);
    EXPECT_EQ(ui.fileRequests[1].title, "ParlotekProgramm wählen"_l9);
    EXPECT_EQ(ui.fileRequests[1].filter, "Programm (*.run)|*.run");
    EXPECT_EQ(ui.fileRequests[1].start, "/work/Run/");
    EXPECT_EQ(ui.fileRequests[2].start, "/work/Run/") << "a cancelled dialog changes nothing";
    EXPECT_EQ(app.settings.application.commandFile, "/data/lists/dmm.cml");
    EXPECT_EQ(app.settings.application.programFile, "/data/runs/test.run");
    EXPECT_EQ(app.state.cmdDir, "/data/lists/");
    EXPECT_EQ(app.state.runDir, "/data/runs/");
}

// The beep runs asynchronously, so the calls are polled for up to 5 s. Setting 2 calls beep with
// -f 440 -l 60, setting 0 makes no call, and setting 1 calls it with no arguments.
TEST_F(SettingsRoutes, SpeakerPlaysTheChosenBeep) {
    stubs.add("beep");
    auto waitForCalls = [&](std::size_t n) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (stubs.calls("beep").size() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return stubs.calls("beep");
    };
    app.settings.application.beeps = 2; // "Kurz"
    click(SettingsSpeaker);
    EXPECT_EQ(waitForCalls(1), (Calls{{"-f", "440", "-l", "60"}}));
    app.settings.application.beeps = 0; // "Aus"
    click(SettingsSpeaker);
    app.settings.application.beeps = 1; // "Standard"
    click(SettingsSpeaker);
    EXPECT_EQ(waitForCalls(2), (Calls{{"-f", "440", "-l", "60"}, {}}));
}

// Each refresh button sets its own status text and rescans with two dmesg calls, 4 in all.
TEST_F(SettingsRoutes, AccessWindowButtons) {
    openWindow(ui, WindowId::PortAccessWindow);
    accessClick(AccessRefreshAll);
    EXPECT_EQ(app.portAccess.status(), "Anzeige: alle vorhandenen");
    accessClick(AccessRefreshWithAccess);
    EXPECT_EQ(app.portAccess.status(), "Anzeige: freigeschaltete");
    EXPECT_EQ(stubs.calls("dmesg").size(), 4u);
    // Every port is open to dialout: nothing to grant or revoke, but a
    // rescan each time (which empties the selection).
    app.portAccess.selectAll();
    // With every port already open to dialout, grant and revoke never call sudo but still rescan:
    // 4 + 4 = 8.
    accessClick(AccessGrant);
    app.portAccess.selectAll();
    accessClick(AccessRevoke);
    EXPECT_TRUE(stubs.calls("sudo").empty());
    EXPECT_EQ(stubs.calls("dmesg").size(), 8u);

    // While a program runs the ports stay as they are.
    app.state.run.running = true;
    // While running, every button is ignored and a close request only hides the window, so dmesg
    // stays at 8.
    for (int item : {AccessRefreshAll, AccessRefreshWithAccess, AccessGrant, AccessRevoke, AccessTake})
        accessClick(item);
    EXPECT_EQ(stubs.calls("dmesg").size(), 8u);
    EXPECT_TRUE(ui.windowVisible(WindowId::PortAccessWindow));
    app.loop.dispatch(Event{WindowId::PortAccessWindow, EventKind::CloseRequest});
    EXPECT_FALSE(ui.windowVisible(WindowId::PortAccessWindow)) << "closing only hides it";
    EXPECT_EQ(stubs.calls("dmesg").size(), 8u);

    app.state.run.running = false;
    // With no run, opening and closing the window adds one rescan: 8 + 2 = 10.
    openWindow(ui, WindowId::PortAccessWindow);
    app.loop.dispatch(Event{WindowId::PortAccessWindow, EventKind::CloseRequest});
    EXPECT_FALSE(ui.windowVisible(WindowId::PortAccessWindow));
    EXPECT_EQ(stubs.calls("dmesg").size(), 10u);

    openWindow(ui, WindowId::PortAccessWindow);
    accessClick(AccessTake);
    EXPECT_FALSE(ui.windowVisible(WindowId::PortAccessWindow));
    EXPECT_EQ(app.settings.device.portNames, (std::vector<std::string>{"ttyS0", "ttyS1"}));
}

// With no slot initialised, the program window's port toggle only shows a message.
TEST_F(SettingsRoutes, PortToggleOfTheProgramWindow) {
    ui.existing.insert(WindowId::ProgramWindow);
    app.programControls.portPressed = false;
    ASSERT_TRUE(app.runHooks.togglePort);
    app.runHooks.togglePort();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Kein Port initialisiert!"});
}

// ---- the device page shows a port -------------------------------------------

class PortSettingsPage : public ::testing::Test {
  protected:
    // Two slots, ttyUSB0 and ttyUSB1, with numbers 0 and 1 and tags naming their USB path; neither
    // is initialised.
    PortSettingsPage() {
        app.state.portSlotCount = 2;
        for (int i : {0, 1}) {
            app.state.portSlots[std::size_t(i)].portNumber = i;
            app.state.portSlots[std::size_t(i)].deviceName = "ttyUSB" + std::to_string(i);
            app.state.portSlots[std::size_t(i)].tag = "usb 2-" + std::to_string(i) + ": pl2303";
        }
        refreshPortLabels(app, true);
    }
    test::FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

// On the page, terminators become decimal codes joined by ";": "\r\n" shows as "13;10", ";" as
// "59" and the empty terminator as "''". Odd parity shows as choice 3 and RtsCts as choice 2. The
// changed signal fires at least once.
TEST_F(PortSettingsPage, InitialisedSlot) {
    PortSlot& slot = app.state.portSlots[1];
    slot.initialised = true;
    DeviceSettings& s = slot.settings;
    s.settingsFile = "dmm.set";
    s.deviceType = "Multimeter";
    s.baudRate = 19200;
    s.dataBits = 7;
    s.stopBits = 1.5f;
    s.parity = Parity::Odd;
    s.handshake = Handshake::RtsCts;
    s.inBufferSize = 4096;
    s.outBufferSize = 512;
    s.inMaxChars = 80;
    s.outTerminator = "\r\n";
    s.inTerminator = "";
    s.subStrings = 1;
    s.subTerminator = ";";
    s.errQuery = 1;
    s.esrQuery = "*ESR?";
    s.errQueueQuery = "SYST:ERR?";
    s.errQueueClear = "*CLS";
    s.delayShort = 20;
    s.delayLong = 500;
    s.delayErr = 100;
    s.inRetry = 3;
    int notified = 0;
    Connection c = app.settings.changed.connect([&] { ++notified; });

    showPortSettings(app, 1);

    const DevicePage& d = app.settings.device;
    EXPECT_EQ(d.portNumber, "1");
    EXPECT_EQ(d.portChoice, 1);
    EXPECT_EQ(d.portTag, "usb 2-1: pl2303");
    EXPECT_EQ(d.settingsFile, "dmm.set");
    EXPECT_EQ(d.deviceType, "Multimeter");
    EXPECT_EQ(SettingsModel::baudRateEntries()[std::size_t(d.baudChoice)], "19200");
    EXPECT_EQ(SettingsModel::dataBitsEntries()[std::size_t(d.dataBitsChoice)], "7");
    EXPECT_EQ(SettingsModel::stopBitsEntries()[std::size_t(d.stopBitsChoice)], "1.5");
    EXPECT_EQ(d.parityChoice, 3);
    EXPECT_EQ(d.handshakeChoice, 2);
    EXPECT_EQ(d.inBuffer, "4096");
    EXPECT_EQ(d.outBuffer, "512");
    EXPECT_EQ(d.inMaxChars, "80");
    EXPECT_EQ(d.outTerminator, "13;10");
    EXPECT_EQ(d.inTerminator, "''");
    EXPECT_TRUE(d.subStrings);
    EXPECT_EQ(d.subTerminator, "59");
    EXPECT_TRUE(d.errQuery);
    EXPECT_EQ(d.esrQuery, "*ESR?");
    EXPECT_EQ(d.errQueueQuery, "SYST:ERR?");
    EXPECT_EQ(d.errQueueClear, "*CLS");
    EXPECT_EQ(d.delayShort, "20");
    EXPECT_EQ(d.delayLong, "500");
    EXPECT_EQ(d.delayErr, "100");
    EXPECT_EQ(d.inRetry, "3");
    EXPECT_TRUE(app.settings.subTerminatorEnabled());
    EXPECT_TRUE(app.settings.errorQueryFieldsEnabled());
    EXPECT_GE(notified, 1);

    // A value no entry has keeps the entry chosen before.
    s.baudRate = 1800;
    s.stopBits = 3;
    showPortSettings(app, 1);
    EXPECT_EQ(SettingsModel::baudRateEntries()[std::size_t(d.baudChoice)], "19200");
    EXPECT_EQ(SettingsModel::stopBitsEntries()[std::size_t(d.stopBitsChoice)], "1.5");
}

// Slot 0 is not initialised, so its number and tag are shown but every other field is reset to
// defaults. The values typed before the call are overwritten.
TEST_F(PortSettingsPage, EmptyPage) {
    DevicePage& d = app.settings.device;
    d.baudChoice = 3;
    d.esrQuery = "X";
    d.errQuery = true;
    d.inTerminator = "10";
    showPortSettings(app, 0); // not initialised
    EXPECT_EQ(d.portNumber, "0");
    EXPECT_EQ(d.portChoice, 0);
    EXPECT_EQ(d.portTag, "usb 2-0: pl2303");
    auto emptyPage = [&d] {
        EXPECT_EQ(d.settingsFile, " -");
        EXPECT_EQ(d.deviceType, " -");
        EXPECT_EQ(d.baudChoice, -1);
        EXPECT_EQ(d.dataBitsChoice, -1);
        EXPECT_EQ(d.stopBitsChoice, -1);
        EXPECT_EQ(d.parityChoice, -1);
        EXPECT_EQ(d.handshakeChoice, -1);
        EXPECT_EQ(d.inBuffer, "1024");
        EXPECT_EQ(d.outBuffer, "1024");
        EXPECT_EQ(d.inMaxChars, "60");
        EXPECT_EQ(d.inTerminator, "13");
        EXPECT_EQ(d.outTerminator, "13");
        EXPECT_FALSE(d.subStrings);
        EXPECT_EQ(d.subTerminator, "10");
        EXPECT_FALSE(d.errQuery);
        EXPECT_EQ(d.esrQuery, "");
        EXPECT_EQ(d.errQueueQuery, "");
        EXPECT_EQ(d.errQueueClear, "");
        EXPECT_EQ(d.delayShort, "15");
        EXPECT_EQ(d.delayLong, "300");
        EXPECT_EQ(d.delayErr, "150");
        EXPECT_EQ(d.inRetry, "5");
    };
    emptyPage();

    // Index -1 and index 2 (with only two slots) give number "-1", no choice, an empty tag and the
    // same default fields.
    for (int index : {-1, 2}) {
        d.baudChoice = 3;
        showPortSettings(app, index);
        EXPECT_EQ(d.portNumber, "-1");
        EXPECT_EQ(d.portChoice, -1);
        EXPECT_EQ(d.portTag, "");
        emptyPage();
    }
}

} // namespace
} // namespace pk
