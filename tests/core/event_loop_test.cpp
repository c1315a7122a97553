// The event loop: dispatch tables, posted events, timers and modal scopes,
// on the real GLib main context.
#include "base/event_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace pk {
namespace {

constexpr WindowId W = WindowId::ProgramWindow;

// Runs the main context until the predicate holds (or 3 s have passed).
bool runUntil(EventLoop& loop, const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    loop.runUntil([&] { return done() || std::chrono::steady_clock::now() > end; });
    return done();
}

void idleFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
}

TEST(DispatchTable, RoutesByKindItemAndSubtype) {
    std::vector<std::string> seen;
    DispatchTable t;
    t.on(EventKind::Gadget, 1, Subtype::DoubleClick, [&](const Event&) { seen.push_back("double"); })
        .on(EventKind::Gadget, 1, [&](const Event&) { seen.push_back("any subtype"); })
        .on(EventKind::Timer, [&](const Event& e) { seen.push_back("timer " + std::to_string(e.item)); });
    EXPECT_TRUE(t.dispatch(Event{W, EventKind::Gadget, 1, Subtype::DoubleClick}));
    EXPECT_TRUE(t.dispatch(Event{W, EventKind::Gadget, 1, Subtype::Click}));
    EXPECT_TRUE(t.dispatch(Event{W, EventKind::Timer, 7}));
    EXPECT_FALSE(t.dispatch(Event{W, EventKind::Gadget, 2, Subtype::Click}));
    EXPECT_FALSE(t.dispatch(Event{W, EventKind::Menu, 1}));
    EXPECT_EQ(seen, (std::vector<std::string>{"double", "any subtype", "timer 7"}));
}

TEST(EventLoop, PostedEventsFollowTheHandlerInOrderAndMerge) {
    EventLoop loop;
    std::vector<int> seen;
    loop.routes(W).on(EventKind::Menu, [&](const Event& e) {
        seen.push_back(e.item);
        if (e.item == 1) {
            loop.post(Event{W, EventKind::Menu, 2});
            loop.post(Event{W, EventKind::Menu, 3});
            loop.post(Event{W, EventKind::Menu, 3}); // identical to the last queued: merged
            seen.push_back(10);                      // the handler goes on first
        }
    });
    loop.dispatch(Event{W, EventKind::Menu, 1});
    EXPECT_EQ(seen, (std::vector<int>{1, 10}));
    ASSERT_TRUE(runUntil(loop, [&] { return seen.size() >= 4; }));
    idleFor(20);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 2, 3}));
}

TEST(EventLoop, TimerRepeatsUntilStoppedAndRestartingReplacesIt) {
    EventLoop loop;
    int ticks = 0;
    loop.routes(W).on(EventKind::Timer, RunTimer, [&](const Event&) { ++ticks; });
    loop.startTimer(W, RunTimer, 5);
    EXPECT_EQ(loop.timerPeriod(W, RunTimer), 5);
    ASSERT_TRUE(runUntil(loop, [&] { return ticks >= 3; }));
    loop.startTimer(W, RunTimer, 1000); // replaces the 5 ms timer
    int before = ticks;
    idleFor(60);
    EXPECT_EQ(ticks, before);
    loop.stopTimer(W, RunTimer);
    EXPECT_FALSE(loop.timerRunning(W, RunTimer));
    EXPECT_EQ(loop.timerPeriod(W, RunTimer), 0);
}

TEST(EventLoop, ModalScopeHoldsEverythingAndDeliversATickOnce) {
    EventLoop loop;
    std::vector<std::string> seen;
    loop.routes(W)
        .on(EventKind::Timer, RunTimer, [&](const Event&) { seen.push_back("tick"); })
        .on(EventKind::Menu, [&](const Event& e) { seen.push_back("menu " + std::to_string(e.item)); });
    {
        EventLoop::ModalScope modal(loop);
        loop.startTimer(W, RunTimer, 5);
        loop.dispatch(Event{W, EventKind::Menu, 1}); // waits for the box
        loop.post(Event{W, EventKind::Menu, 2});
        idleFor(60); // several periods fall due while the box is open
        EXPECT_TRUE(seen.empty());
        loop.stopTimer(W, RunTimer);
        loop.startTimer(W, RunTimer, 5);
        idleFor(30);
    }
    loop.stopTimer(W, RunTimer);
    // What fell due is delivered after the box, a tick not twice in a row.
    idleFor(50);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "menu 1");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "menu 2"), 1);
    EXPECT_LE(std::count(seen.begin(), seen.end(), "tick"), 1);
}

TEST(EventLoop, AModalBoxInsideATickDoesNotRepeatThatTick) {
    EventLoop loop;
    int ticks = 0;
    loop.routes(W).on(EventKind::Timer, RunTimer, [&](const Event&) {
        ++ticks;
        if (ticks == 1) {
            // A handler that keeps the timer running and opens a modal box,
            // which runs a nested loop (as a message box does).
            EventLoop::ModalScope modal(loop);
            idleFor(3);
        }
    });
    loop.startTimer(W, RunTimer, 250);
    ASSERT_TRUE(runUntil(loop, [&] { return ticks >= 1; }));
    idleFor(20); // well before the next period
    EXPECT_EQ(ticks, 1);
    loop.stopTimer(W, RunTimer);
}

} // namespace
} // namespace pk
