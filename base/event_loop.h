// The one event loop of the program, on GLib's main context.
//
// Every user action, every timer tick and every posted event reaches the
// program as an Event and is dispatched by its window to that window's
// dispatch table (see DispatchTable). The loop is single-threaded: no handler
// ever runs while another one runs.
//
// Posting: a handler may post an event (a click on a button, a close
// request, a resize); it is dispatched after the current handler has
// returned. An event identical to the last one still queued is merged with
// it, so a slow handler never causes a burst of identical ticks.
//
// Timers: each (window, timer number) is one repeating timer. Starting it
// replaces a running one and discards ticks of it that are still queued.
// Timers are kernel timers (timerfd) watched by the main context, so a tick
// comes when it falls due, not rounded up to the next millisecond.
//
// Modal scopes: while a modal message box is open (ModalScope), nothing of
// ours is dispatched; ticks and posted events that fall due meanwhile wait
// and are dispatched, once each, when the box has been closed.
#pragma once

#include "base/window_id.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pk {

enum class EventKind { Menu, CloseRequest, Gadget, Resize, Drop, Timer };

enum class Subtype { None, Click, RightClick, DoubleClick, Change, DragStart };

// The timers of the program, numbered per window.
enum TimerNumber : int {
    StartupTimer = 1,  // main window, 400 ms once: deferred start-up
    RunTimer = 2,      // program window: one run step per tick
    AutosaveTimer = 3, // protocol window: periodic autosave
};

struct Event {
    WindowId window = WindowId::MainWindow;
    EventKind kind = EventKind::Gadget;
    int item = 0;                    // gadget, menu item, shortcut or timer number
    Subtype subtype = Subtype::None; // for gadget events
    int data = 0;                    // drop: the drag's source list; otherwise free
    bool operator==(const Event&) const = default;
};

// A window's dispatch table: (kind, item[, subtype]) -> action. Events without
// an entry are ignored.
class DispatchTable {
public:
    using Action = std::function<void(const Event&)>;
    DispatchTable& on(EventKind kind, int item, Action action);
    DispatchTable& on(EventKind kind, int item, Subtype subtype, Action action);
    DispatchTable& on(EventKind kind, Action action); // any item of that kind
    // Runs the matching action; false when the table has none.
    bool dispatch(const Event& event) const;

private:
    struct Route {
        EventKind kind;
        int item;        // -1: any
        Subtype subtype; // None: any
        Action action;
    };
    std::vector<Route> routes_;
};

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The dispatch table of a window. The core modules of a window add
    // their routes here, its view adds the view-only ones (layout on resize).
    DispatchTable& routes(WindowId window) { return tables_[window]; }

    // Dispatches now (or, inside a modal scope, as soon as it has ended).
    void dispatch(const Event& event);
    // Dispatches after the current handler has returned.
    void post(const Event& event);

    // Starts (or restarts) the repeating timer of a window; period in ms, at
    // least 1.
    void startTimer(WindowId window, int timer, int periodMs);
    void stopTimer(WindowId window, int timer);
    bool timerRunning(WindowId window, int timer) const;
    // The period a timer was last started with, 0 when it is not running.
    int timerPeriod(WindowId window, int timer) const;

    // Runs the main context until done() returns true; done is checked after
    // every event the context handled.
    void runUntil(const std::function<bool()>& done);
    // Handles whatever is ready now, without waiting.
    void processPending();

    class ModalScope {
    public:
        explicit ModalScope(EventLoop& loop);
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        EventLoop& loop_;
    };
    bool modal() const { return modalDepth_ > 0; }

private:
    struct TimerSlot;
    void enqueue(const Event& event);
    void scheduleQueue();
    static int queueCallback(void* self);
    static int timerCallback(int fd, unsigned condition, void* slot);
    void deliver(const Event& event);
    void leaveModal();
    void consumeTimerExpirations();

    std::map<WindowId, DispatchTable> tables_;
    std::deque<Event> queue_;
    unsigned queueSource_ = 0;
    std::map<std::pair<WindowId, int>, std::unique_ptr<TimerSlot>> timers_;
    int modalDepth_ = 0;
};

} // namespace pk
