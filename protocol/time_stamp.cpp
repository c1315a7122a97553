/*
 * Gives time stamps in microseconds that never decrease, and turns a stamp into local-time text or
 * a `SheetTime`. Both conversions build a `GDateTime` from the whole seconds and add the
 * milliseconds separately.
 */
#include "protocol/time_stamp.h"

#include <glib.h>

#include <cstdio>

namespace pk {

std::int64_t TimeStamper::next() {
    std::int64_t now = clock ? clock() : g_get_real_time();
    // A clock set back gives the last stamp again, so equal stamps can follow one another.
    if (now < last_) now = last_;
    last_ = now;
    return now;
}

namespace {

GDateTime* localTime(std::int64_t microseconds) {
    // Only whole seconds go in; the fraction comes from `millisecondsOf`.
    GDateTime* utc = g_date_time_new_from_unix_utc(microseconds / G_USEC_PER_SEC);
    GDateTime* local = g_date_time_to_local(utc);
    g_date_time_unref(utc);
    return local;
}

int millisecondsOf(std::int64_t microseconds) {
    std::int64_t rest = microseconds % G_USEC_PER_SEC;
    // `%` keeps the sign of a negative stamp: a rest of -250000 becomes 750000, that is 750 ms, so
    // the result stays within 0..999.
    return static_cast<int>((rest < 0 ? rest + G_USEC_PER_SEC : rest) / 1000);
}

} // namespace

std::string TimeStamper::format(std::int64_t microseconds) {
    GDateTime* t = localTime(microseconds);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", g_date_time_get_year(t),
                  g_date_time_get_month(t), g_date_time_get_day_of_month(t), g_date_time_get_hour(t),
                  g_date_time_get_minute(t), g_date_time_get_second(t), millisecondsOf(microseconds));
    g_date_time_unref(t);
    return text;
}

SheetTime TimeStamper::sheetTime(std::int64_t microseconds) {
    GDateTime* t = localTime(microseconds);
    SheetTime s{g_date_time_get_year(t), g_date_time_get_month(t), g_date_time_get_day_of_month(t),
                g_date_time_get_hour(t), g_date_time_get_minute(t),
                g_date_time_get_second(t) + millisecondsOf(microseconds) / 1000.0};
    g_date_time_unref(t);
    return s;
}

} // namespace pk
