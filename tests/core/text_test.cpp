/*
 * Checks the text helpers: reading and writing integers and decimals, which must clamp instead of
 * wrapping and must not depend on the process locale, the Latin-9 literals and conversions, and
 * small string utilities.
 */
#include "base/text.h"
#include "tests/support/german_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace pk {
namespace {

// parseInteger64 skips leading white space, takes an optional sign, then an optional $ for hex or
// % for binary, and reads digits up to the first one that does not fit. No digit at all gives 0:
// "%102" reads binary 10 = 2, " - 3" is 0 because of the space after the sign, and "-$10" is -16.
TEST(IntegerParse, ReadsEveryNotation) {
    struct Case {
        const char* text;
        long long value;
    } cases[] = {
        {"", 0},         {"abc", 0},    {" 5", 5},        {"\t 5x", 5},     {"-12", -12},
        {"+7", 7},       {"$1F", 31},   {"$ff", 255},     {"%101", 5},      {"%102", 2},
        {"12abc", 12},   {"1.9", 1},    {" - 3", 0},      {"$", 0},         {"-$10", -16},
        {"0", 0},        {"007", 7},    {"1 2", 1},       {"%", 0},         {"$G", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInteger64(c.text), c.value) << '"' << c.text << '"';
}

TEST(IntegerParse, SaturatesToThirtyTwoBits) {
    // parseInt clamps to the 32-bit range instead of truncating, so 99999999999 gives INT32_MAX
    // rather than its low 32 bits.
    EXPECT_EQ(parseInt("99999999999"), 2147483647);
    EXPECT_EQ(parseInt("-99999999999"), -2147483647 - 1);
    EXPECT_EQ(parseInt("90000"), 90000);
    // Far beyond 64 bits the value must not wrap round to a small or
    // negative number (a .set file with a huge INMAXSIGNS was refused).
    EXPECT_EQ(parseInt("99999999999999999999"), 2147483647);
    EXPECT_EQ(parseInt("$FFFFFFFFFFFFFFFF"), 2147483647);
    EXPECT_EQ(parseInt("$10000000000000000"), 2147483647);
    EXPECT_EQ(parseInt("%" + std::string(200, '1')), 2147483647);
    EXPECT_EQ(parseInt("-$FFFFFFFFFFFFFFFFFF"), -2147483647 - 1);
}

// The magnitude 9223372036854775808 only fits with a minus sign, so it reads as INT64_MIN there
// and as INT64_MAX without it. Longer numbers clamp the same way.
TEST(IntegerParse, SaturatesToSixtyFourBits) {
    struct Case {
        const char* text;
        long long value;
    } cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"99999999999999999999", INT64_MAX},
        {"$7FFFFFFFFFFFFFFF", INT64_MAX},
        {"$FFFFFFFFFFFFFFFF", INT64_MAX},
        {"$10000000000000000", INT64_MAX},
        {"-9223372036854775807", -INT64_MAX},
        // the text a division by zero leaves in a send string, read again
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", INT64_MIN},
        {"-$8000000000000000", INT64_MIN},
        {"-99999999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInteger64(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberForm, StandardFormAndReading) {
    // formatNumber writes at most ten decimals and drops trailing zeros, so 6.0 gives "6" and 1/3
    // gives ten threes.
    EXPECT_EQ(formatNumber(2.5), "2.5");
    EXPECT_EQ(formatNumber(6.0), "6");
    EXPECT_EQ(formatNumber(1.0 / 3), "0.3333333333");
    EXPECT_EQ(formatNumber(0.1234567891234), "0.1234567891");
    EXPECT_EQ(formatNumber(-35), "-35");
    EXPECT_EQ(formatNumber(INFINITY), "+Infinity");
    EXPECT_EQ(formatNumber(-INFINITY), "-Infinity");
    EXPECT_EQ(formatNumber(NAN), "NaN");
    // parseNumber reads a leading decimal number with an optional exponent and ignores what
    // follows, so "1.25V" gives 1.25 and "U=1,25V" gives 0. Of the special forms only "infinity"
    // and "nan" count; "inf" and hex give 0.
    EXPECT_EQ(parseNumber("  -3.50E+1"), -35);
    EXPECT_EQ(parseNumber("U=1,25V"), 0);
    EXPECT_EQ(parseNumber("1.25V"), 1.25);
    EXPECT_TRUE(std::isinf(parseNumber("+infinity")));
    EXPECT_TRUE(std::isnan(parseNumber("nan")));
    EXPECT_EQ(parseNumber("inf"), 0);
    EXPECT_EQ(parseNumber("0x10"), 0);
}

TEST(NumberForm, IndependentOfTheUsersLocale) {
    test::GermanNumericLocale german;
    // Without the German locale the checks below would prove nothing, so the test is skipped
    // instead.
    if (!german.active()) GTEST_SKIP() << "no German locale available";
    EXPECT_EQ(formatNumber(2.5), "2.5");
    EXPECT_EQ(parseNumber("1.25"), 1.25);
    EXPECT_EQ(parseNumber("-3.50E+1"), -35);
}

TEST(Latin9, LiteralsAndConversions) {
    // _l9 turns the UTF-8 literal into one byte per character: "Gerät €" is 7 bytes, with ä as
    // 0xE4 at index 3 and € as 0xA4 at index 6.
    std::string s = "Gerät €"_l9;
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(static_cast<unsigned char>(s[3]), 0xE4);
    EXPECT_EQ(static_cast<unsigned char>(s[6]), 0xA4);
    EXPECT_EQ(toUtf8(s), "Gerät €");
    EXPECT_EQ(fromUtf8("Gerät €"), s);
    // A failed conversion passes the bytes unchanged.
    EXPECT_EQ(fromUtf8("\xff\xfe"), "\xff\xfe");
    // ß has no capital form in Latin-9 and stays as it is. ASCII letters change as usual.
    EXPECT_EQ(toUpper("größe"_l9), "GRÖßE"_l9);
    EXPECT_EQ(toLower("ÄÖÜ *CLS"_l9), "äöü *cls"_l9);
}

TEST(Strings, SplitJoinReplace) {
    // split keeps empty fields, so "1;;2" gives three parts and "" gives one empty part.
    EXPECT_EQ(split("1;;2", ";"), (std::vector<std::string>{"1", "", "2"}));
    EXPECT_EQ(split("", ";"), (std::vector<std::string>{""}));
    EXPECT_EQ(join({"a", "b"}, "\t"), "a\tb");
    EXPECT_EQ(replaceAll("a\r\nb\r\n", "\r\n", "|"), "a|b|");
    EXPECT_EQ(countOccurrences("1,2,3", ","), 2u);
    EXPECT_EQ(escapeMarkup("<b>&'\""), "&lt;b&gt;&amp;&apos;&quot;");
    EXPECT_EQ(directoryOf("/a/b/c.run"), "/a/b/");
    EXPECT_EQ(fileNameOf("/a/b/c.run"), "c.run");
    // shellQuote puts the text in single quotes and writes each embedded quote as '\'' (close,
    // escaped quote, reopen).
    EXPECT_EQ(shellQuote("/home/a b/it's"), "'/home/a b/it'\\''s'");
}

} // namespace
} // namespace pk
