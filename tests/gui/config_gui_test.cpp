// The configuration file with the real windows: placed and opened at start,
// hidden again by the deferred start-up, written back at exit.
#include "app/view/main_window.h"
#include "start/config.h"
#include "start/startup.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/temp_dir.h"

namespace pk::test {
namespace {

// Fixture for the configuration tests: the program is started by each test, after it has written
// its own Parlotek.ini into the test directory.
class ConfigGui : public GuiTest {
protected:
    // With startManually set, GuiTest::SetUp skips startProgram, so the file the test writes first
    // is the one read at start.
    ConfigGui() { startManually = true; }
    WindowGeometry geometry(WindowId id) { return gui->ui.windowGeometry(id); }
};

TEST_F(ConfigGui, WindowsComeBackWhereTheyWereAndHiddenOnesKeepTheirPlace) {
    // The command-list window is written as off and the others as on; the main window's X of 5000,
    // the settings window without a size and the protocol window's X of -50 test how the read
    // values are adjusted.
    ASSERT_TRUE(writeFile(directory + "Parlotek.ini", "[WINDOWPOS]\n"
                                                      "WinCmdOn = 0\nWinPrgOn = 1\nWinSetOn = 1\nWinPtkOn = 1\n"
                                                      "WinMainX = 5000\nWinMainY = 100\n"
                                                      "WinCmdX = 300\nWinCmdY = 200\nWinCmdW = 650\nWinCmdH = 420\n"
                                                      "WinPrgX = 50\nWinPrgY = 60\nWinPrgW = 700\nWinPrgH = 450\n"
                                                      "WinSetX = 600\nWinSetY = 500\n"
                                                      "WinPtkX = -50\nWinPtkY = 700\nWinPtkW = 520\nWinPtkH = 260\n"
                                                      "[APPLIKATION]\nAppAboutAuto = 0\n"));
    startProgram();
    // All four windows are shown right after start, the command-list window too, although its
    // WinCmdOn is 0.
    for (WindowId w : {WindowId::CommandListWindow, WindowId::ProgramWindow, WindowId::SettingsWindow,
                       WindowId::ProtocolWindow})
        EXPECT_TRUE(windowShown(w)) << int(w);
    // AppAboutAuto = 0 keeps the about window from ever being created.
    EXPECT_FALSE(gui->ui.windowExists(WindowId::AboutWindow));

    auto at = [&](WindowId id) {
        WindowGeometry g = geometry(id);
        return std::vector{g.x, g.y, g.width, g.height};
    };
    // The X of 5000 comes back as 1280 - 164 = 1116, the same value the saved file is checked for
    // at exit.
    EXPECT_EQ(at(WindowId::MainWindow), (std::vector{1280 - 164, 100, 170, 190}));
    EXPECT_EQ(at(WindowId::ProgramWindow), (std::vector{50, 60, 700, 450}));
    // Only X and Y of the settings window come from the file; the expected 560 x 470 size does
    // not.
    EXPECT_EQ(at(WindowId::SettingsWindow), (std::vector{600, 500, 560, 470}));
    // The X of -50 is moved to 0, while Y, width and height are kept as read.
    EXPECT_EQ(at(WindowId::ProtocolWindow), (std::vector{0, 700, 520, 260}));

    // 400 ms later the command-list window is hidden again.
    ASSERT_TRUE(pumpUntil([&] { return !windowShown(WindowId::CommandListWindow); }, 3000));
    EXPECT_FALSE(gtk_toggle_button_get_active(
        GTK_TOGGLE_BUTTON(gui->mainWindow().toggleButtonOf(WindowId::CommandListWindow))));
    // Once hidden, the command-list window keeps the position and size from the file.
    EXPECT_EQ(at(WindowId::CommandListWindow), (std::vector{300, 200, 650, 420}));

    // Stopping the program writes the configuration back, so the file can only be checked after
    // this call.
    gui->stop();
    std::string saved = readFile(directory + "Parlotek.ini");
    for (const char* line : {"WinCmdOn = 0\n", "WinCmdX = 300\nWinCmdY = 200\nWinCmdW = 650\nWinCmdH = 420\n",
                             "WinPrgOn = 1\n", "WinSetOn = 1\n", "WinMainX = 1116\n", "AppAboutAuto = 0\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\nin\n" << saved;
}

// Window sizes larger than the 1280 x 1024 screen are cut to fit, and each window is moved back
// fully onto the screen.
TEST_F(ConfigGui, SizesBeyondTheScreenAreCutAndTheWindowsStayOnIt) {
    // Hand-edited sizes: an X server refuses a window this high.
    ASSERT_TRUE(writeFile(directory + "Parlotek.ini", "[WINDOWPOS]\nWinPrgOn = 1\nWinPtkOn = 1\n"
                                                      "WinPrgX = 100\nWinPrgY = 32\nWinPrgW = 99999\nWinPrgH = 482\n"
                                                      "WinPtkX = 500\nWinPtkY = 50\nWinPtkW = 500\nWinPtkH = 99999\n"
                                                      "WinCmdX = 4000\nWinCmdY = 3000\n"));
    startProgram();
    // Waits long enough for the deferred start-up to run before the windows are measured.
    pump(600);
    // The command-list window starts at 4000, 3000 in the file, and each of the three windows must
    // end up inside 0..1280 by 0..1024.
    for (WindowId w : {WindowId::CommandListWindow, WindowId::ProgramWindow, WindowId::ProtocolWindow}) {
        WindowGeometry g = geometry(w);
        EXPECT_GE(g.x, 0) << int(w);
        EXPECT_GE(g.y, 0) << int(w);
        EXPECT_LE(g.x + g.width, 1280) << int(w);
        EXPECT_LE(g.y + g.height, 1024) << int(w);
    }
    EXPECT_TRUE(windowShown(WindowId::ProtocolWindow));
    // A height of 99999 is cut to the full screen height of 1024; that only fits with Y at 0,
    // which is why WinPtkY = 0 is expected in the saved file.
    EXPECT_EQ(geometry(WindowId::ProtocolWindow).height, 1024);

    gui->stop();
    std::string saved = readFile(directory + "Parlotek.ini");
    // The adjusted values, not the hand-edited ones, are what gets written back.
    for (const char* line : {"WinPrgX = 0\n", "WinPtkY = 0\n", "WinPtkH = 1024\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\nin\n" << saved;
}

} // namespace
} // namespace pk::test
