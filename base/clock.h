// The local date and time as the program reads it. Tests replace App::now
// with a clock they control.
#pragma once

#include <functional>
#include <string>

namespace pk {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalTime systemNow();

using Clock = std::function<LocalTime()>;

// "06.12.2026", "17:55:03", "2026-12-06_17-58-03"
std::string formatDate(const LocalTime& t);
std::string formatTime(const LocalTime& t);
std::string formatFileStamp(const LocalTime& t);

} // namespace pk
