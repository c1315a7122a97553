/*
 * Reads the local time from GLib and formats it three ways: a day-first date, the time of day, and
 * a sortable stamp for file names.
 */
#include "base/clock.h"

#include <glib.h>

#include <cstdio>

namespace pk {

LocalTime systemNow() {
    // All fields come from one GDateTime, so they describe the same instant; the object is
    // unreferenced once they are copied.
    GDateTime* now = g_date_time_new_now_local();
    LocalTime t{g_date_time_get_year(now),   g_date_time_get_month(now),  g_date_time_get_day_of_month(now),
                g_date_time_get_hour(now),   g_date_time_get_minute(now), g_date_time_get_second(now)};
    g_date_time_unref(now);
    return t;
}

std::string formatDate(const LocalTime& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d", t.day, t.month, t.year);
    return b;
}

std::string formatTime(const LocalTime& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return b;
}

std::string formatFileStamp(const LocalTime& t) {
    char b[48];
    // Year first, with dashes and an underscore, so stamps sort by time and contain no colons.
    std::snprintf(b, sizeof b, "%04d-%02d-%02d_%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

} // namespace pk
