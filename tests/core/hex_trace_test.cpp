/*
 * Checks two protocol helpers. hexTrace writes each byte as two upper-case hex digits separated by
 * single spaces, and appends =NAME to control bytes. TimeStamper turns a microsecond clock into
 * local time with milliseconds, and never hands out a stamp earlier than the one before.
 */
#include "protocol/hex_trace.h"

#include <gtest/gtest.h>

namespace pk::test {
namespace {

TEST(HexTrace, BytesInHexWithControlBytesNamed) {
    EXPECT_EQ(hexTrace("*IDN?\r"), "2A 49 44 4E 3F 0D=CR");
    EXPECT_EQ(hexTrace("1.5\r\n"), "31 2E 35 0D=CR 0A=LF");
    // The explicit length keeps the leading NUL in the string; A4 and the space are not control
    // bytes, so they get no name.
    EXPECT_EQ(hexTrace(std::string("\0\x1b\x7f\xa4 ", 5)), "00=NUL 1B=ESC 7F=DEL A4 20");
    EXPECT_EQ(hexTrace(""), "");
    EXPECT_STREQ(controlByteName(9), "HT");
    EXPECT_EQ(controlByteName('A'), nullptr);
}

} // namespace
} // namespace pk::test

#include "protocol/time_stamp.h"

#include <cstdlib>
#include <ctime>

namespace pk::test {
namespace {

TEST(TimeStamps, LocalTimeWithMillisecondsNeverGoingBack) {
    const char* saved = std::getenv("TZ");
    std::string savedTz = saved ? saved : "";
    // Forcing UTC makes the formatted local time fixed whatever the machine's zone; the old TZ is
    // put back at the end.
    setenv("TZ", "UTC", 1);
    tzset();
    std::int64_t now = 1765598706789000; // 2025-12-13 04:05:06.789 UTC
    TimeStamper stamper;
    stamper.clock = [&now] { return now; };
    EXPECT_EQ(TimeStamper::format(stamper.next()), "2025-12-13 04:05:06.789");
    now -= 5000000; // the clock is set back five seconds
    EXPECT_EQ(TimeStamper::format(stamper.next()), "2025-12-13 04:05:06.789");
    now += 5000000 + 11000;
    EXPECT_EQ(TimeStamper::format(stamper.next()), "2025-12-13 04:05:06.800");
    SheetTime t = TimeStamper::sheetTime(now);
    EXPECT_EQ(t.hour, 4);
    EXPECT_DOUBLE_EQ(t.second, 6.8);
    if (saved) setenv("TZ", savedTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace pk::test
