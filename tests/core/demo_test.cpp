// Where the demonstration puts its windows.
#include "app/app.h"
#include "start/demo.h"
#include "tests/support/fake_frontend.h"

#include <gtest/gtest.h>

namespace pk {
namespace {

// A rectangle given by its left and top edge plus its size, used to model a window together with
// its frame.
struct Box {
    int x, y, width, height;
};

// Uses strict comparisons on both axes, so boxes that only share an edge do not count: a box at x
// 0 with width 10 and one at x 10 give 10 < 10, which is false.
bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(DemoWindows, SideBySideOrStackedOnTheScreenWithoutCoveringEachOther) {
    // The two wider screens expect the program and protocol windows side by side, and 1024x768
    // expects them stacked.
    struct Case {
        int width, height;
        bool sideBySide;
    } cases[] = {{1280, 1024, true}, {1920, 1080, true}, {1024, 768, false}};
    for (const Case& c : cases) {
        test::FakeFrontend ui;
        EventLoop loop;
        App app{ui, loop};
        // One desktop of the case's size. Only the main window starts visible, so
        // arrangeDemoWindows has to show the other two, and both winPrgOn and winPtkOn must end at
        // 1.
        app.state.desktops = {DesktopInfo{0, 0, 0, c.width, c.height, "X"}};
        ui.existing = {WindowId::MainWindow, WindowId::ProgramWindow, WindowId::ProtocolWindow};
        ui.visible = {WindowId::MainWindow};
        arrangeDemoWindows(app);

        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_TRUE(ui.windowVisible(WindowId::ProgramWindow)) << what;
        EXPECT_TRUE(ui.windowVisible(WindowId::ProtocolWindow)) << what;
        EXPECT_EQ(app.state.winPrgOn, 1);
        EXPECT_EQ(app.state.winPtkOn, 1);
        WindowGeometry p = ui.windowGeometry(WindowId::ProgramWindow);
        WindowGeometry l = ui.windowGeometry(WindowId::ProtocolWindow);
        // Frames of a window manager add some pixels around each window.
        Box program{p.x - 5, p.y - 25, p.width + 10, p.height + 30};
        Box protocol{l.x - 5, l.y - 25, l.width + 10, l.height + 30};
        // The main window is modelled as a fixed framed box at the lower left. For a height of 768
        // it covers x 0 to 175 and y 546 to 766.
        Box main{0, c.height - 222, 170 + 5, 190 + 30};
        EXPECT_FALSE(overlap(program, protocol)) << what;
        // Equal top edges are how side by side is told apart from stacked.
        EXPECT_EQ(p.y == l.y, c.sideBySide) << what;
        EXPECT_FALSE(overlap(program, main)) << what;
        EXPECT_FALSE(overlap(protocol, main)) << what;
        // Each window, measured without its frame, must stay fully on the screen and keep at least
        // 500 by 246 pixels.
        for (const WindowGeometry& g : {p, l}) {
            EXPECT_GE(g.x, 0) << what;
            EXPECT_GE(g.y, 0) << what;
            EXPECT_LE(g.x + g.width, c.width) << what;
            EXPECT_LE(g.y + g.height, c.height) << what;
            EXPECT_GE(g.width, 500) << what;
            EXPECT_GE(g.height, 246) << what;
        }
    }
}

} // namespace
} // namespace pk
