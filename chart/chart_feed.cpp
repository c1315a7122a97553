/*
 * Keeps the arrival time of each list row and a coalesced mark of what changed, for redrawing. The
 * constructor subscribes to the model's signals; inserts and removals keep arrival_ as long as the
 * model, then each handler calls markRows for a narrow span or markDirty for a structural change.
 * Both call onChange every time but onDirty only on the first change after take(), which clears
 * the mark.
 */
#include "chart/chart_feed.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pk::chart {

ChartFeed::ChartFeed(const ListModel& list, std::function<std::int64_t()> now)
    : list_(list), now_(now ? std::move(now) : [] { return static_cast<std::int64_t>(g_get_monotonic_time()); }) {
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    arrival_.assign(list_.rowCount(), unknown);
    auto& model = const_cast<ListModel&>(list_); // listening changes nothing
    connections_.push_back(model.rowsInserted.connect([this, unknown](int first, int count) {
        std::int64_t t = now_();
        // Times count from the first insert seen, or from the first after the list emptied: an
        // insert 2 500 000 us later is 2.5 s.
        if (start_ < 0) start_ = t;
        double seconds = static_cast<double>(t - start_) / 1e6;
        first = std::clamp(first, 0, static_cast<int>(arrival_.size()));
        // Only an insert at the end leaves earlier rows in place, so only then may the change stay
        // a row span.
        const bool appended = first == static_cast<int>(arrival_.size());
        arrival_.insert(arrival_.begin() + first, count, seconds);
        // The model is the truth about the number of rows.
        arrival_.resize(list_.rowCount(), unknown);
        if (appended)
            markRows(first, first + count - 1);
        else
            markDirty();
    }));
    connections_.push_back(model.rowsRemoved.connect([this, unknown](int first, int count) {
        if (first >= 0 && first < static_cast<int>(arrival_.size())) {
            int last = std::min(first + count, static_cast<int>(arrival_.size()));
            arrival_.erase(arrival_.begin() + first, arrival_.begin() + last);
        }
        arrival_.resize(list_.rowCount(), unknown);
        // Emptying the list restarts the clock, so the next insert is again at 0 s.
        if (list_.rowCount() == 0) start_ = -1;
        markDirty();
    }));
    connections_.push_back(model.rowsChanged.connect([this](int first, int count) { markRows(first, first + count - 1); }));
    connections_.push_back(model.columnsChanged.connect([this] { markDirty(); }));
}

void ChartFeed::take() {
    dirty_ = false;
    structural_ = false;
    first_ = 0;
    last_ = -1;
}

void ChartFeed::markDirty() {
    structural_ = true;
    if (onChange) onChange();
    if (dirty_) return;
    dirty_ = true;
    if (onDirty) onDirty();
}

void ChartFeed::markRows(int first, int last) {
    // last_ below first_ is the empty span left by take(), which the first range replaces instead
    // of merging with 0 .. -1.
    if (last_ < first_) {
        first_ = first;
        last_ = last;
    } else {
        first_ = std::min(first_, first);
        last_ = std::max(last_, last);
    }
    if (onChange) onChange();
    if (dirty_) return;
    dirty_ = true;
    if (onDirty) onDirty();
}

} // namespace pk::chart
