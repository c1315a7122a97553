// Follows a protocol list for the chart: notes that the rows changed, so a
// picture can be redrawn later (coalesced, never on every cell), and
// records when each list row arrived, for the list layout's time axis.
#pragma once

#include "base/list_model.h"
#include "base/signal.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pk::chart {

class ChartFeed {
public:
    // now gives microseconds on a monotonic clock; the default is GLib's.
    explicit ChartFeed(const ListModel& list, std::function<std::int64_t()> now = {});
    ChartFeed(const ChartFeed&) = delete;
    ChartFeed& operator=(const ChartFeed&) = delete;

    const ListModel& list() const { return list_; }

    // Seconds since the first row arrived, per row; NaN for rows that were
    // there before the feed began.
    const std::vector<double>& arrival() const { return arrival_; }

    // Something changed since the last take(); take() clears the mark.
    bool dirty() const { return dirty_; }
    void take();
    // Marks everything changed (rows, columns, their number).
    void markDirty();

    // What changed since the last take(): only the text of the rows
    // changedFirst() .. changedLast() (rows appended at the end count as
    // such), or more than that (rows inserted or removed in between,
    // columns): then structural().
    bool structural() const { return structural_; }
    int changedFirst() const { return first_; }
    int changedLast() const { return last_; }

    // Called once when the feed turns dirty (not again until taken): the
    // place to arm a single redraw timer.
    std::function<void()> onDirty;
    // Called on every change, dirty or not.
    std::function<void()> onChange;

private:
    const ListModel& list_;
    std::function<std::int64_t()> now_;
    std::vector<double> arrival_;
    std::int64_t start_ = -1;
    void markRows(int first, int last);

    bool dirty_ = true;
    bool structural_ = true;
    int first_ = 0, last_ = -1;
    std::vector<Connection> connections_;
};

} // namespace pk::chart
