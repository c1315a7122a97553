/*
 * Waits for a background program or a timeout by running the event loop nested inside a BusyScope,
 * so the windows redraw while the program's own events are held back. Completion is signalled
 * through shared state that the GLib callbacks set. The abandon predicate is polled after each
 * handled event.
 */
#include "base/busy_wait.h"

#include "base/process.h"

#include <glib.h>

#include <memory>

namespace pk {

WaitEnd runWhileBusy(EventLoop& loop, Frontend& ui, const std::vector<std::string>& argv,
                     const std::function<bool()>& abandon, bool cLocale) {
    // Checked before BusyScope, so an early abandon starts nothing and never marks the windows
    // busy.
    if (abandon && abandon()) return WaitEnd::Abandoned;
    BusyScope busy(loop, ui);
    // Shared with the callback, which may come after this wait was abandoned.
    struct Outcome {
        bool ended = false;
        bool started = false;
    };
    auto outcome = std::make_shared<Outcome>();
    runInBackground(
        argv,
        [outcome](bool started) {
            outcome->ended = true;
            outcome->started = started;
        },
        cLocale);
    bool abandoned = false;
    loop.runUntil([&] {
        if (outcome->ended) return true;
        abandoned = abandon && abandon();
        return abandoned;
    });
    if (abandoned) return WaitEnd::Abandoned;
    // started is false when the program could not be launched at all.
    return outcome->started ? WaitEnd::Ended : WaitEnd::NotStarted;
}

bool pauseWhileBusy(EventLoop& loop, Frontend& ui, int ms, const std::function<bool()>& abandon) {
    if (abandon && abandon()) return false;
    BusyScope busy(loop, ui);
    auto elapsed = std::make_shared<bool>(false);
    // A heap copy of the shared pointer is GLib's data, and the destroy notify deletes it when the
    // source goes, whether the source fired or was removed.
    auto* keep = new std::shared_ptr<bool>(elapsed);
    guint source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(ms > 0 ? ms : 0),
        [](gpointer data) -> gboolean {
            **static_cast<std::shared_ptr<bool>*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        keep, [](gpointer data) { delete static_cast<std::shared_ptr<bool>*>(data); });
    bool abandoned = false;
    loop.runUntil([&] {
        if (*elapsed) return true;
        abandoned = abandon && abandon();
        return abandoned;
    });
    // Removed only when abandoned: a source that fired has already removed itself by returning
    // G_SOURCE_REMOVE.
    if (abandoned) g_source_remove(source);
    return !abandoned;
}

} // namespace pk
