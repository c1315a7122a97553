// Time stamps of protocol rows: local time with milliseconds.
//
// Stamps never go backwards: when the system clock is set back (by hand or
// by time synchronisation) the stamps stay at the last one given until the
// clock has caught up, so the rows of a protocol keep their order in time.
#pragma once

#include "protocol/workbook.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pk {

class TimeStamper {
public:
    // Microseconds since the epoch (UTC); tests set their own.
    std::function<std::int64_t()> clock;

    // The next stamp.
    std::int64_t next();

    // "2026-12-13 04:05:06.789" in local time.
    static std::string format(std::int64_t microseconds);
    static SheetTime sheetTime(std::int64_t microseconds);

private:
    std::int64_t last_ = 0;
};

} // namespace pk
