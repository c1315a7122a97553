#include "base/event_loop.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace pk {

DispatchTable& DispatchTable::on(EventKind kind, int item, Action action) {
    routes_.push_back({kind, item, Subtype::None, std::move(action)});
    return *this;
}

DispatchTable& DispatchTable::on(EventKind kind, int item, Subtype subtype, Action action) {
    routes_.push_back({kind, item, subtype, std::move(action)});
    return *this;
}

DispatchTable& DispatchTable::on(EventKind kind, Action action) {
    routes_.push_back({kind, -1, Subtype::None, std::move(action)});
    return *this;
}

bool DispatchTable::dispatch(const Event& event) const {
    for (const Route& r : routes_) {
        if (r.kind != event.kind) continue;
        if (r.item != -1 && r.item != event.item) continue;
        if (r.subtype != Subtype::None && r.subtype != event.subtype) continue;
        r.action(event);
        return true;
    }
    return false;
}

struct EventLoop::TimerSlot {
    EventLoop* loop = nullptr;
    WindowId window{};
    int timer = 0;
    int fd = -1;
    unsigned source = 0;
    int period = 0;
    unsigned armings = 0;     // counts every start and stop
    bool unread = false;      // a tick is being handled and its expiration not yet read
};

EventLoop::EventLoop() = default;

EventLoop::~EventLoop() {
    if (queueSource_) g_source_remove(queueSource_);
    for (auto& [key, slot] : timers_) {
        if (slot->source) g_source_remove(slot->source);
        if (slot->fd >= 0) close(slot->fd);
    }
}

void EventLoop::dispatch(const Event& event) {
    if (modal()) enqueue(event);
    else deliver(event);
}

void EventLoop::post(const Event& event) { enqueue(event); }

void EventLoop::enqueue(const Event& event) {
    if (queue_.empty() || !(queue_.back() == event)) queue_.push_back(event);
    scheduleQueue();
}

void EventLoop::scheduleQueue() {
    if (queueSource_ || queue_.empty() || modal()) return;
    queueSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, reinterpret_cast<GSourceFunc>(&EventLoop::queueCallback),
                                   this, nullptr);
}

int EventLoop::queueCallback(void* self) {
    auto* loop = static_cast<EventLoop*>(self);
    if (loop->modal() || loop->queue_.empty()) {
        loop->queueSource_ = 0;
        return G_SOURCE_REMOVE;
    }
    Event e = loop->queue_.front();
    loop->queue_.pop_front();
    loop->deliver(e);
    if (loop->queue_.empty() || loop->modal()) {
        loop->queueSource_ = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void EventLoop::deliver(const Event& event) {
    auto it = tables_.find(event.window);
    if (it == tables_.end()) return;
    it->second.dispatch(event);
}

void EventLoop::startTimer(WindowId window, int timer, int periodMs) {
    auto& slot = timers_[{window, timer}];
    if (!slot) {
        slot = std::make_unique<TimerSlot>();
        slot->loop = this;
        slot->window = window;
        slot->timer = timer;
        slot->fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (slot->fd < 0) g_error("timerfd_create failed: %s", g_strerror(errno));
        GSource* source = g_unix_fd_source_new(slot->fd, G_IO_IN);
        g_source_set_callback(source, G_SOURCE_FUNC(&EventLoop::timerCallback), slot.get(), nullptr);
        // The tick handler copes with being called again from a nested loop
        // (a modal box): it only queues the tick then. So the source need not
        // be blocked while it is dispatched, which would cost two wake-ups of
        // the main context per tick.
        g_source_set_can_recurse(source, TRUE);
        slot->source = g_source_attach(source, nullptr);
        g_source_unref(source);
    }
    std::erase_if(queue_, [&](const Event& e) {
        return e.kind == EventKind::Timer && e.window == window && e.item == timer;
    });
    periodMs = std::max(periodMs, 1);
    slot->period = periodMs;
    itimerspec spec{};
    spec.it_value.tv_sec = periodMs / 1000;
    spec.it_value.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
    spec.it_interval = spec.it_value;
    // Setting the timer also forgets expirations of the old period that
    // were not read yet.
    timerfd_settime(slot->fd, 0, &spec, nullptr);
    ++slot->armings;
    slot->unread = false;
}

void EventLoop::stopTimer(WindowId window, int timer) {
    auto it = timers_.find({window, timer});
    std::erase_if(queue_, [&](const Event& e) {
        return e.kind == EventKind::Timer && e.window == window && e.item == timer;
    });
    if (it == timers_.end()) return;
    itimerspec off{};
    timerfd_settime(it->second->fd, 0, &off, nullptr);
    it->second->period = 0;
    ++it->second->armings;
    it->second->unread = false;
}

bool EventLoop::timerRunning(WindowId window, int timer) const { return timerPeriod(window, timer) > 0; }

int EventLoop::timerPeriod(WindowId window, int timer) const {
    auto it = timers_.find({window, timer});
    return it == timers_.end() ? 0 : it->second->period;
}

namespace {

// Reads, and so clears, a timer's expiration count; returns whether one was
// pending. A failed read means nothing was pending (the descriptor is
// non-blocking), which leaves the timer as the callers want it anyway.
bool drainExpirations(int fd) {
    std::uint64_t expirations = 0;
    return read(fd, &expirations, sizeof expirations) > 0;
}

} // namespace

int EventLoop::timerCallback(int fd, unsigned, void* data) {
    auto* slot = static_cast<TimerSlot*>(data);
    EventLoop* loop = slot->loop;
    Event tick{slot->window, EventKind::Timer, slot->timer, Subtype::None, 0};
    if (slot->period == 0 || loop->modal() || !loop->queue_.empty()) {
        if (drainExpirations(fd) && slot->period != 0) loop->enqueue(tick);
        return G_SOURCE_CONTINUE;
    }
    // Most handlers start the timer again (a run step does), which forgets
    // the expiration by itself; it is read only when the handler did not.
    // Should the handler open a modal box, the box reads it first (see
    // consumeTimerExpirations), so the nested loop does not see it again.
    const unsigned armings = slot->armings;
    slot->unread = true;
    loop->deliver(tick);
    if (slot->unread && slot->armings == armings) drainExpirations(fd);
    slot->unread = false;
    return G_SOURCE_CONTINUE;
}

void EventLoop::consumeTimerExpirations() {
    for (auto& [key, slot] : timers_) {
        if (!slot->unread) continue;
        drainExpirations(slot->fd);
        slot->unread = false;
    }
}

void EventLoop::runUntil(const std::function<bool()>& done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
}

void EventLoop::processPending() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

EventLoop::ModalScope::ModalScope(EventLoop& loop) : loop_(loop) {
    ++loop_.modalDepth_;
    loop_.consumeTimerExpirations();
}
EventLoop::ModalScope::~ModalScope() { loop_.leaveModal(); }

void EventLoop::leaveModal() {
    if (--modalDepth_ == 0) scheduleQueue();
}

} // namespace pk
