/*
 * Tests writing and reading the ini file in the program directory and the deferred start-up that
 * loads files automatically. Program builds an App over a FakeFrontend that records what
 * configuration code does to windows: placements, toggles, geometry and messages. recordEvents
 * catches the events that loading leaves queued in the loop. saveConfig writes fixed sections from
 * window geometry and the settings pages; loadConfig reads them back, clamps positions to the
 * first desktop, places and toggles windows, fills the settings model and then queues a click on
 * the settings window's apply gadget. The tests check the exact text, the round trip, defaults,
 * clamping, option parsing and failed saves.
 */
#include "start/config.h"

#include "base/text.h"
#include "settings/settings_items.h"
#include "start/startup.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace pk {
namespace {

using test::FakeFrontend;
using test::readFile;
using test::TempDir;
using test::writeFile;
using Placement = FakeFrontend::Placement;

// The first desktop's size; the clamping expectations are computed from it.
constexpr int screenW = 1920, screenH = 1080;

// A program as start-up leaves it before the configuration is read: the
// main window shown, the settings window and the info editor built hidden,
// a 1920 x 1080 first screen.
struct Program {
    // One desktop at 0,0 is the screen that positions are clamped to. The program and
    // configuration directory is the test's temporary directory.
    explicit Program(const std::string& programDir) {
        setPaths(app.state, programDir, programDir);
        app.state.desktops = {DesktopInfo{0, 0, 0, screenW, screenH, "DP-1"}};
        app.state.tempDir = "/tmp/";
        app.settings.tempDirKnown = true;
        // Only the main, settings and info editor windows exist, and only the main window is
        // visible; the working windows are never built unless a test adds them.
        ui.existing = {WindowId::MainWindow, WindowId::SettingsWindow, WindowId::ProgramInfoEditor};
        ui.visible = {WindowId::MainWindow};
        ui.geometry[WindowId::MainWindow] = {0, 0, 170, 190};
        ui.geometry[WindowId::SettingsWindow] = {200, 400, 560, 470};
    }
    // Every event of the working windows and the settings window, in the
    // order they are dispatched.
    std::vector<Event> recordEvents() {
        // The handlers are registered after the call under test, and processPending then runs what
        // that call left queued, so only events queued earlier are recorded.
        for (WindowId w : {WindowId::SettingsWindow, WindowId::CommandListWindow, WindowId::ProgramWindow,
                           WindowId::ProtocolWindow})
            for (EventKind k : {EventKind::Gadget, EventKind::Resize, EventKind::CloseRequest})
                loop.routes(w).on(k, [this](const Event& e) { events.push_back(e); });
        // Runs the queued events, so each handler above appends to events.
        loop.processPending();
        return events;
    }

    // ui and loop are declared before app, so they are constructed first; app is built on both of
    // them.
    FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
    std::vector<Event> events;
};

class ConfigTest : public ::testing::Test {
protected:
    std::string iniPath() const { return dir.path() + "Parlotek.ini"; }
    TempDir dir;
};

// A program whose windows and options all differ from the defaults.
void makeEverythingNonDefault(Program& p) {
    FakeFrontend& ui = p.ui;
    // The program window exists but stays hidden, which is why WinPrgOn is written as 0.
    ui.existing.insert({WindowId::CommandListWindow, WindowId::ProgramWindow, WindowId::ProtocolWindow});
    ui.visible.insert({WindowId::CommandListWindow, WindowId::SettingsWindow, WindowId::ProtocolWindow});
    ui.geometry[WindowId::MainWindow] = {0, 700, 170, 190};
    ui.geometry[WindowId::CommandListWindow] = {20, 30, 600, 500};
    ui.geometry[WindowId::ProgramWindow] = {110, 40, 650, 490};
    ui.geometry[WindowId::SettingsWindow] = {210, 410, 560, 470};
    ui.geometry[WindowId::ProtocolWindow] = {510, 60, 520, 250};

    p.app.state.aboutAuto = 0;
    DevicePage& d = p.app.settings.device;
    d.portNames = {"/dev/ttyS0", "/dev/ttyUSB0"};
    // Index 1 picks /dev/ttyUSB0, and that name is saved as PortNoNameWin.
    d.portChoice = 1;
    d.portTag = "USB0";
    d.settingsFile = "Multimeter.set";
    d.deviceType = "Prüfgerät"_l9;
    d.baudChoice = 9;
    d.dataBitsChoice = 1;
    d.stopBitsChoice = 0;
    d.parityChoice = 3;
    d.handshakeChoice = 2;
    d.inBuffer = "2048";
    d.outBuffer = "512";

    ApplicationPage& a = p.app.settings.application;
    a.unsavedWarning = false;
    a.autoColumnWidth = false;
    a.beeps = 1;
    a.dtrRtsLow = false;
    a.mbSaveTable = 2;
    a.mbSaveList = 4;
    a.autoLoadCommands = true;
    a.commandFile = "/home/mess/Cmd/Gerät.cml"_l9;
    a.autoLoadProgram = false;
    a.programFile = "/home/mess/Run/kal.run";

    ProtocolPage& pp = p.app.settings.protocol;
    pp.autosaveOn = true;
    pp.autosaveInterval = "5";
    pp.autosaveToTemp = true;
    pp.protocolOn = false;
    // The Table choice is written as ProtAsExcel 0, ProtAsList 0 and ProtAsTable 1.
    pp.choice = ProtocolChoice::Table;
    pp.listControlCommands = false;
    pp.listPortCommands = false;
    pp.tableContent = 2;
    pp.maxColumns = "30";
    pp.columnWidth = "80";
    pp.maxRows = "1000";
    pp.columns = "4";
}

TEST_F(ConfigTest, SavedFileHasEveryKeyInItsOrder) {
    Program p(dir.path());
    makeEverythingNonDefault(p);
    ASSERT_TRUE(saveConfig(p.app));

    // The main window's x of 0 is written as 4, the same lower bound that loading applies to it.
    // Choices such as the baud rate are saved as drop-down indexes.
    const std::string expected = "[WINDOWPOS]\n"
                                 "WinMainOn = 1\nWinCmdOn = 1\nWinPrgOn = 0\nWinSetOn = 1\nWinPtkOn = 1\n"
                                 "WinMainX = 4\nWinMainY = 700\nWinMainW = 170\nWinMainH = 190\n"
                                 "WinCmdX = 20\nWinCmdY = 30\nWinCmdW = 600\nWinCmdH = 500\n"
                                 "WinPrgX = 110\nWinPrgY = 40\nWinPrgW = 650\nWinPrgH = 490\n"
                                 "WinSetX = 210\nWinSetY = 410\nWinSetW = 560\nWinSetH = 470\n"
                                 "WinPtkX = 510\nWinPtkY = 60\nWinPtkW = 520\nWinPtkH = 250\n"
                                 "\n[PORTDEFAULT]\n"
                                 "PortNo = 1\nPortNoNameWin = /dev/ttyUSB0\nPortTag = USB0\n"
                                 "PortFileName = Multimeter.set\nPortUnitType = " +
                                 "Prüfgerät"_l9 +
                                 "\nPortBaudRate = 9\nPortDataBits = 1\nPortStopBits = 0\nPortParity = 3\n"
                                 "PortHandshake = 2\nPortInBufferSize = 2048\nPortOutBufferSize = 512\n"
                                 "\n[APPLIKATION]\n"
                                 "AppAboutAuto = 0\nAppUnsavedAlert = 0\nAppAutoClmnWidth = 0\nAppGlobalBeeps = 1\n"
                                 "AppRestoreWindows = 0\nAppRstDTRRTS = 0\nAppMBSaveTblProt = 2\nAppMBSaveLstProt = 4\n"
                                 "\n[PROTOKOLL]\n"
                                 "ProtAutoSaveOn = 1\nProtAutoSaveInterval = 5\nProtAutoSave2Temp = 1\n"
                                 "ProtActivate = 0\nProtAsExcel = 0\nProtAsList = 0\nProtAsTable = 1\n"
                                 "ProtLstOutCtrl = 0\nProtLstOutPort = 0\nProtTblFormat = 1\nProtTblValueAs = 2\n"
                                 "ProtTblMaxCols = 30\nProtTblColW = 80\nProtTblMaxRows = 1000\nProtTblColNum = 4\n"
                                 "\n[AUTOLOAD]\n"
                                 "AutoSettingLoadOn = 0\nPort0File = \nAutoCommandLoadOn = 1\nCommandFile = " +
                                 "/home/mess/Cmd/Gerät.cml"_l9 +
                                 "\nAutoProgrammLoadOn = 0\nProgrammFile = /home/mess/Run/kal.run\n";
    EXPECT_EQ(readFile(iniPath()), expected);
    // A successful save shows no message.
    EXPECT_TRUE(p.ui.messages.empty());
}

TEST_F(ConfigTest, SavedFileReadsBackTheSame) {
    Program before(dir.path());
    makeEverythingNonDefault(before);
    ASSERT_TRUE(saveConfig(before.app));

    Program after(dir.path());
    ASSERT_TRUE(loadConfig(after.app));
    // The application, protocol and autoload parts must come back equal to what was saved.
    AppConfig saved = currentConfig(before.app), loaded = currentConfig(after.app);
    EXPECT_EQ(loaded.application, saved.application);
    EXPECT_EQ(loaded.protocol, saved.protocol);
    EXPECT_EQ(loaded.autoload, saved.autoload);

    const AppState& s = after.app.state;
    EXPECT_EQ((std::vector{s.winMainOn, s.winCmdOn, s.winPrgOn, s.winSetOn, s.winPtkOn}),
              (std::vector{1, 1, 0, 1, 1}));
    EXPECT_EQ(s.aboutAuto, 0);
    // Settings and main window keep their size; the others get theirs.
    EXPECT_EQ(after.ui.placements, (std::vector<Placement>{
                                       {WindowId::SettingsWindow, 210, 410, -1, -1},
                                       {WindowId::MainWindow, 4, 700, -1, -1},
                                       {WindowId::CommandListWindow, 20, 30, 600, 500},
                                       {WindowId::ProgramWindow, 110, 40, 650, 490},
                                       {WindowId::ProtocolWindow, 510, 60, 520, 250},
                                   }));
    // The three working windows are toggled even though WinPrgOn is 0. The settings window is
    // toggled only because WinSetOn is 1; in the empty-file test, where it is 0, it is not.
    EXPECT_EQ(after.ui.toggles, (std::vector{WindowId::SettingsWindow, WindowId::CommandListWindow,
                                             WindowId::ProgramWindow, WindowId::ProtocolWindow}))
        << "About stays closed";
}

TEST_F(ConfigTest, BoundPortsHaveASectionOfTheirOwnOnlyWhenThereAreAny) {
    Program before(dir.path());
    // The bound ports are joined with ";" in the order given; the no-wait list is written the same
    // way.
    before.app.state.boundPorts = {"usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0", "usb-Scope-if00"};
    before.app.state.boundNoWait = {"usb-Scope-if00"};
    ASSERT_TRUE(saveConfig(before.app));
    const std::string text = readFile(iniPath());
    // The section is the last one in the file.
    EXPECT_TRUE(text.ends_with("\n[PORTBINDUNG]\n"
                               "PortBound = usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0;usb-Scope-if00\n"
                               "PortBoundNoWait = usb-Scope-if00\n"))
        << text;

    Program after(dir.path());
    ASSERT_TRUE(loadConfig(after.app));
    EXPECT_EQ(after.app.state.boundPorts, before.app.state.boundPorts);
    EXPECT_EQ(after.app.state.boundNoWait, before.app.state.boundNoWait);

    // Released again: the file is as it was before anything was bound.
    after.app.state.boundPorts.clear();
    after.app.state.boundNoWait.clear();
    ASSERT_TRUE(saveConfig(after.app));
    // With both lists empty, the section and its keys are left out.
    EXPECT_EQ(readFile(iniPath()).find("PORTBINDUNG"), std::string::npos);
}

TEST_F(ConfigTest, WindowsNeverBuiltAreLeftOutAndComeBackAtTheirDefaults) {
    Program before(dir.path());
    ASSERT_TRUE(saveConfig(before.app));
    std::string text = readFile(iniPath());
    // The settings window exists though hidden, so its keys are written from its geometry,
    // 200,400.
    EXPECT_NE(text.find("WinSetX = 200"), std::string::npos);
    for (const char* key : {"WinCmdX", "WinPrgX", "WinPtkX"}) EXPECT_EQ(text.find(key), std::string::npos) << key;

    Program after(dir.path());
    ASSERT_TRUE(loadConfig(after.app));
    WindowGeometry g = after.ui.geometry[WindowId::CommandListWindow];
    // Keys left out come back at the command list window's defaults.
    EXPECT_EQ((std::vector{g.x, g.y, g.width, g.height}), (std::vector{10, 10, 615, 510}));
}

TEST_F(ConfigTest, ChartWindowKeysOnlyOnceItExistsAndItComesBackWhereItWas) {
    // Never opened: the file is as without the chart.
    Program plain(dir.path());
    ASSERT_TRUE(saveConfig(plain.app));
    // A chart window that was never built leaves no WinDia keys.
    EXPECT_EQ(readFile(iniPath()).find("WinDia"), std::string::npos);

    for (bool shown : {true, false}) {
        Program before(dir.path());
        before.ui.existing.insert(WindowId::ChartWindow);
        if (shown) before.ui.visible.insert(WindowId::ChartWindow);
        before.ui.geometry[WindowId::ChartWindow] = {300, 200, 800, 500};
        ASSERT_TRUE(saveConfig(before.app));
        std::string text = readFile(iniPath());
        // After the keys of the other windows.
        EXPECT_NE(text.find(std::string("WinSetH = 470\nWinDiaOn = ") + (shown ? "1" : "0") +
                            "\nWinDiaX = 300\nWinDiaY = 200\nWinDiaW = 800\nWinDiaH = 500\n\n[PORTDEFAULT]"),
                  std::string::npos)
            << text;

        Program after(dir.path());
        ASSERT_TRUE(loadConfig(after.app));
        // On loading, the chart is toggled and placed only when it was shown at saving.
        bool opened = std::find(after.ui.toggles.begin(), after.ui.toggles.end(), WindowId::ChartWindow) !=
                      after.ui.toggles.end();
        EXPECT_EQ(opened, shown);
        bool placed = false;
        for (const Placement& pl : after.ui.placements)
            placed |= pl == Placement{WindowId::ChartWindow, 300, 200, 800, 500};
        EXPECT_EQ(placed, shown);
    }
}

TEST_F(ConfigTest, EmptyFileGivesEveryDefault) {
    // An empty file exists, so loading succeeds and every key takes its default.
    ASSERT_TRUE(writeFile(iniPath(), ""));
    Program p(dir.path());
    p.app.settings.protocol.choice = ProtocolChoice::Table; // to see the default "Protokoll-Liste" come in
    ASSERT_TRUE(loadConfig(p.app));

    const AppState& s = p.app.state;
    EXPECT_EQ((std::vector{s.winMainOn, s.winCmdOn, s.winPrgOn, s.winSetOn, s.winPtkOn}),
              (std::vector{1, 0, 0, 0, 0}));
    EXPECT_EQ(s.aboutAuto, 1);
    // About appears because AppAboutAuto defaults to 1.
    EXPECT_EQ(p.ui.toggles, (std::vector{WindowId::CommandListWindow, WindowId::ProgramWindow,
                                         WindowId::ProtocolWindow, WindowId::AboutWindow}));
    EXPECT_EQ(p.ui.placements, (std::vector<Placement>{
                                   {WindowId::MainWindow, 4, screenH - 222, -1, -1},
                                   {WindowId::CommandListWindow, 10, 10, 615, 510},
                                   {WindowId::ProgramWindow, 100, 32, 640, 482},
                                   {WindowId::ProtocolWindow, 500, 50, 500, 246},
                               }));

    // The expected defaults are built from the first screen's height.
    AppConfig defaults = AppConfig::defaults(screenH, 1);
    AppConfig now = currentConfig(p.app);
    EXPECT_EQ(now.application, defaults.application);
    EXPECT_EQ(now.protocol, defaults.protocol);
    EXPECT_EQ(now.autoload, defaults.autoload);
    EXPECT_FALSE(p.app.settings.application.autoLoadCommands) << "the file's default, not the window's";
    EXPECT_EQ(s.protocolMode, ProtocolList) << "takes effect only through the settings window";
}

TEST_F(ConfigTest, MissingFileChangesNothing) {
    Program p(dir.path());
    p.app.settings.application.commandFile = "kept.cml";
    AppConfig before = currentConfig(p.app);
    // With no file, loadConfig returns false and touches nothing: no toggles, placements, queued
    // events or settings changes, and About is not built.
    EXPECT_FALSE(loadConfig(p.app));
    EXPECT_TRUE(p.ui.toggles.empty());
    EXPECT_TRUE(p.ui.placements.empty());
    EXPECT_TRUE(p.recordEvents().empty());
    EXPECT_EQ(currentConfig(p.app), before);
    EXPECT_EQ(p.app.state.aboutAuto, 1);
    EXPECT_FALSE(p.ui.windowExists(WindowId::AboutWindow));
}

TEST_F(ConfigTest, PositionsAreClampedToTheFirstScreen) {
    // Worked values: the main window at 5000,5000 goes to 1920 - 164 = 1756 and 1080 - 220 = 860,
    // and its lower bounds are 4,24. The command list window at 1800 with width 615 goes to 1920 -
    // 615 = 1305. The program window at 1900 with width 20 fits and keeps 1900. The protocol
    // window at y 2000 goes to 1080 - 246 = 834. The settings window at 1500 goes to 1360, and a
    // negative y goes to 0. Keys not given keep their defaults.
    struct Case {
        const char* lines;
        WindowId window;
        int x, y;
        int width = 0, height = 0; // 0: not checked
    } cases[] = {
        {"WinMainX = 5000\nWinMainY = 5000", WindowId::MainWindow, screenW - 164, screenH - 220},
        {"WinMainX = -10\nWinMainY = 3", WindowId::MainWindow, 4, 24},
        {"WinCmdX = -50\nWinCmdY = -1", WindowId::CommandListWindow, 0, 0},
        {"WinCmdX = 1800\nWinCmdW = 615\nWinCmdY = 1000\nWinCmdH = 510", WindowId::CommandListWindow,
         screenW - 615, screenH - 510},
        {"WinPrgX = 1900\nWinPrgW = 20", WindowId::ProgramWindow, 1900, 32},
        {"WinPtkY = 2000", WindowId::ProtocolWindow, 500, screenH - 246},
        {"WinSetOn = 1\nWinSetX = 1500\nWinSetY = -7", WindowId::SettingsWindow, screenW - 560, 0},
        // Sizes beyond the screen are cut to it, so the window stays on it.
        {"WinPrgW = 99999", WindowId::ProgramWindow, 0, 32, screenW, 482},
        {"WinPtkH = 99999\nWinPtkW = 99999", WindowId::ProtocolWindow, 0, 0, screenW, screenH},
        // A monitor right of and below the first one has gone.
        {"WinCmdX = 3000\nWinCmdY = 1500", WindowId::CommandListWindow, screenW - 615, screenH - 510, 615, 510},
    };
    for (const Case& c : cases) {
        // Each case writes its own WINDOWPOS section and loads it into a fresh Program, so no
        // geometry carries over from one case to the next.
        ASSERT_TRUE(writeFile(iniPath(), std::string("[WINDOWPOS]\n") + c.lines + "\n"));
        Program p(dir.path());
        ASSERT_TRUE(loadConfig(p.app));
        WindowGeometry g = p.ui.geometry[c.window];
        EXPECT_EQ(g.x, c.x) << c.lines;
        EXPECT_EQ(g.y, c.y) << c.lines;
        if (c.width) {
            EXPECT_EQ(g.width, c.width) << c.lines;
        }
        if (c.height) {
            EXPECT_EQ(g.height, c.height) << c.lines;
        }
    }
}

TEST_F(ConfigTest, OptionsFromTheFile) {
    struct Case {
        const char* text;
        // Captureless lambdas convert to this function pointer.
        void (*check)(const Program&);
    } cases[] = {
        // Keys and sections in any letter case.
        {"[applikation]\nappaboutauto = 0\nappglobalbeeps=2\n",
         [](const Program& p) {
             EXPECT_EQ(p.app.state.aboutAuto, 0);
             EXPECT_FALSE(p.ui.windowExists(WindowId::AboutWindow));
             EXPECT_EQ(p.app.settings.application.beeps, 2);
         }},
        // Of several protocol options read as 1 the last one wins.
        {"[PROTOKOLL]\nProtAsList = 1\nProtAsTable = 1\n",
         [](const Program& p) { EXPECT_EQ(p.app.settings.protocol.choice, ProtocolChoice::Table); }},
        {"[PROTOKOLL]\nProtAsExcel = 1\nProtAsList = 1\n",
         [](const Program& p) { EXPECT_EQ(p.app.settings.protocol.choice, ProtocolChoice::List); }},
        {"[PROTOKOLL]\nProtAsExcel = 1\nProtAsList = 0\n",
         [](const Program& p) { EXPECT_EQ(p.app.settings.protocol.choice, ProtocolChoice::Excel); }},
        // Saving to the temporary directory only together with the autosave.
        {"[PROTOKOLL]\nProtAutoSaveOn = 0\nProtAutoSave2Temp = 1\n",
         [](const Program& p) {
             EXPECT_FALSE(p.app.settings.protocol.autosaveToTemp);
             EXPECT_FALSE(p.app.settings.autosaveToTempEnabled());
         }},
        {"[PROTOKOLL]\nProtAutoSaveOn = 1\nProtAutoSave2Temp = 1\n",
         [](const Program& p) {
             EXPECT_TRUE(p.app.settings.protocol.autosaveToTemp);
             EXPECT_TRUE(p.app.settings.autosaveToTempEnabled());
         }},
        // A malformed number is 0; texts of fields are taken as they are.
        {"[APPLIKATION]\nAppUnsavedAlert = ja\n[PROTOKOLL]\nProtTblMaxCols = 300 \nProtAutoSaveInterval = x\n",
         [](const Program& p) {
             // "ja" reads as 0, so the warning is off. "300 " loses its trailing space, and "x" is
             // kept as text.
             EXPECT_FALSE(p.app.settings.application.unsavedWarning);
             EXPECT_EQ(p.app.settings.protocol.maxColumns, "300");
             EXPECT_EQ(p.app.settings.protocol.autosaveInterval, "x");
         }},
        // A drop-down index the drop-down does not have leaves its choice.
        {"[APPLIKATION]\nAppGlobalBeeps = 9\nAppMBSaveLstProt = -1\n[PROTOKOLL]\nProtTblValueAs = 3\n",
         [](const Program& p) {
             // Out-of-range indexes leave the values that were there before loading: beeps stays
             // 3, and the other two stay 0.
             EXPECT_EQ(p.app.settings.application.beeps, 3);
             EXPECT_EQ(p.app.settings.application.mbSaveList, 0);
             EXPECT_EQ(p.app.settings.protocol.tableContent, 0);
         }},
        {"[AUTOLOAD]\nAutoCommandLoadOn = 1\nCommandFile = /mess/a.cml\nAutoSettingLoadOn = 1\nPort0File = p.set\n",
         [](const Program& p) {
             EXPECT_TRUE(p.app.settings.application.autoLoadCommands);
             EXPECT_EQ(p.app.settings.application.commandFile, "/mess/a.cml");
             // AutoSettingLoadOn and Port0File are saved but ignored on reading.
             EXPECT_FALSE(p.app.settings.application.autoLoadPort0) << "written only";
             EXPECT_EQ(p.app.settings.application.port0File, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(writeFile(iniPath(), c.text));
        Program p(dir.path());
        ASSERT_TRUE(loadConfig(p.app));
        c.check(p);
    }
}

TEST_F(ConfigTest, SettingsApplyIsClickedAfterTheModelIsFilled) {
    ASSERT_TRUE(writeFile(iniPath(), "[PROTOKOLL]\nProtAsTable = 1\nProtTblColW = 90\n"));
    Program p(dir.path());
    std::vector<std::string> seenWhenNotified;
    Connection c = p.app.settings.changed.connect(
        [&] { seenWhenNotified.push_back(p.app.settings.protocol.columnWidth); });
    ASSERT_TRUE(loadConfig(p.app));
    // changed fires once, with the loaded 90 already in place.
    EXPECT_EQ(seenWhenNotified, std::vector<std::string>{"90"});
    // The apply click is queued and appears only when pending events run.
    EXPECT_EQ(p.recordEvents(), (std::vector<Event>{
                                    {WindowId::SettingsWindow, EventKind::Gadget, SettingsApplyProtocol, Subtype::Click},
                                }));

    // Without a settings window its options are not touched and nothing is
    // clicked.
    Program bare(dir.path());
    bare.ui.existing.erase(WindowId::SettingsWindow);
    ASSERT_TRUE(loadConfig(bare.app));
    // Without a settings window, the protocol options keep their default of 60.
    EXPECT_EQ(bare.app.settings.protocol.columnWidth, "60");
    EXPECT_TRUE(bare.recordEvents().empty());
}

TEST_F(ConfigTest, FailedSaveKeepsTheOldFileAndSaysNothing) {
    const std::string old = "[WINDOWPOS]\nWinMainX = 12\n";
    ASSERT_TRUE(writeFile(iniPath(), old));
    Program p(dir.path());
    makeEverythingNonDefault(p);

    // A disk that fills up after a few bytes.
    struct rlimit saved {};
    // The file size limit is lowered to 16 bytes for the save only. SIGXFSZ is ignored, so writes
    // past the limit fail instead of ending the process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool written = saveConfig(p.app);
    // The limit and handler are restored before any check, so a failing expectation cannot leave
    // later writes cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The old content must still be there byte for byte after the failed save.
    EXPECT_EQ(readFile(iniPath()), old);
    EXPECT_TRUE(p.ui.messages.empty());

    // The name taken by a directory.
    TempDir other;
    std::string taken = other.path() + "Parlotek.ini";
    // A directory takes the ini file's name, and saving must fail without removing it or showing a
    // message.
    ASSERT_EQ(g_mkdir(taken.c_str(), 0755), 0);
    setPaths(p.app.state, other.path(), other.path());
    EXPECT_FALSE(saveConfig(p.app));
    EXPECT_TRUE(g_file_test(taken.c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_TRUE(p.ui.messages.empty());
}

// ---- the deferred start-up with the files to load automatically ----------

class AutoloadTest : public ConfigTest {
protected:
    // All three working windows exist, are visible and have their flags set to 1; each test clears
    // what it needs.
    void SetUp() override {
        p.ui.existing.insert({WindowId::CommandListWindow, WindowId::ProgramWindow, WindowId::ProtocolWindow});
        p.ui.visible.insert({WindowId::CommandListWindow, WindowId::ProgramWindow, WindowId::ProtocolWindow});
        p.app.state.winCmdOn = p.app.state.winPrgOn = p.app.state.winPtkOn = 1;
    }
    // dir belongs to the base class, so it is constructed before p uses its path.
    Program p{dir.path()};
};

Event resize(WindowId w) { return Event{w, EventKind::Resize}; }
Event closeRequest(WindowId w) { return Event{w, EventKind::CloseRequest}; }

TEST_F(AutoloadTest, LoadsExistingFilesAndNamesMissingOnes) {
    std::string commands = dir.path() + "Gerät.cml"_l9;
    // Two tab-separated rows in the same form the list is saved in.
    ASSERT_TRUE(writeFile(commands, "1\t*IDN?\t100\tIdentität\n0\t*RST\t500\t\n"_l9));
    ApplicationPage& a = p.app.settings.application;
    a.commandFile = commands;
    a.programFile = dir.path() + "fehlt.run";
    deferredStartup(p.app);

    // Loaded without a question; the program stays empty.
    ASSERT_EQ(p.app.commandList.rowCount(), 2);
    EXPECT_EQ(p.app.commandList.cell(0, 3), "Identität"_l9);
    EXPECT_EQ(p.app.program.rowCount(), 0);
    EXPECT_FALSE(p.app.state.cmdListModified);
    // The missing program file is reported once, with an empty title and the path in the text; the
    // command file loads without a question and the list stays unmodified.
    ASSERT_EQ(p.ui.messages.size(), 1u);
    EXPECT_EQ(p.ui.messages[0].title, "");
    EXPECT_EQ(p.ui.messages[0].text, dir.path() + "fehlt.run existiert nicht!");
    // Each visible working window receives one queued resize.
    EXPECT_EQ(p.recordEvents(), (std::vector<Event>{resize(WindowId::ProtocolWindow),
                                                    resize(WindowId::CommandListWindow),
                                                    resize(WindowId::ProgramWindow)}));
    // The start-up timer is not left running once deferred start-up has finished.
    EXPECT_FALSE(p.app.loop.timerRunning(WindowId::MainWindow, StartupTimer));
}

TEST_F(AutoloadTest, NothingToLoadAndHiddenWindows) {
    ApplicationPage& a = p.app.settings.application;
    // With automatic loading off, the missing command file is not reported. The program file is
    // empty, so automatic program loading reports nothing either.
    a.autoLoadCommands = false;
    a.commandFile = dir.path() + "fehlt.cml";
    a.autoLoadProgram = true;
    a.programFile = "";
    p.app.state.winCmdOn = p.app.state.winPrgOn = p.app.state.winPtkOn = 0;
    deferredStartup(p.app);

    EXPECT_EQ(p.app.commandList.rowCount(), 0);
    EXPECT_TRUE(p.ui.messages.empty());
    // The hidden windows receive close requests after the protocol window's resize.
    EXPECT_EQ(p.recordEvents(), (std::vector<Event>{resize(WindowId::ProtocolWindow),
                                                    closeRequest(WindowId::ProtocolWindow),
                                                    closeRequest(WindowId::CommandListWindow),
                                                    closeRequest(WindowId::ProgramWindow)}));
}

} // namespace
} // namespace pk
