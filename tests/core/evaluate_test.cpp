#include "run/evaluate.h"
#include "tests/support/evaluate_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pk {
namespace {

constexpr const char* divisionText = "Division durch 0!\n'Run'-Zustand wird beendet!";
constexpr const char* unknownText = "Unbekannter Operator!";
constexpr const char* divisionResult = "-9223372036854775808";

struct Report {
    std::string title, text;
};

struct Case {
    const char* text;
    EvalMode mode;
    int current;
    const char* expected;
    const char* message = nullptr; // the one error message, if any
};

constexpr EvalMode Abs = EvalMode::Absolute;
constexpr EvalMode Rel = EvalMode::Relative;

const Case cases[] = {
    // precedence, associativity, parentheses
    {"2+3*4", Abs, 0, "14"},
    {"(2+3)*4", Abs, 0, "20"},
    {"10-2-3", Abs, 0, "5"},
    {"8/2/2", Abs, 0, "2"},
    {"2*(3+4)*2", Abs, 0, "28"},
    {"((1+2)*(3+4))", Abs, 0, "21"},
    {"1-(2-3)", Abs, 0, "2"},
    // number input: decimal comma, blanks and tabs, a second point ends it
    {"1,5*2", Abs, 0, "3"},
    {" 2 \t+ 3 ", Abs, 0, "5"},
    {"1.2.3+0", Abs, 0, "1.2"},
    {".5+1", Abs, 0, "1.5"},
    // a leading "-" starts a negative number
    {"2*-3", Abs, 0, "-6"},
    {"2--3", Abs, 0, "5"},
    {"-5", Abs, 0, "-5"},
    {"-", Abs, 0, "0"},
    {"0*-1", Abs, 0, "0"},
    // no operator: rounded, halves to even
    {"7", Abs, 0, "7"},
    {"2.5", Abs, 0, "2"},
    {"3.5", Abs, 0, "4"},
    {"-2.5", Abs, 0, "-2"},
    {"(5.5)", Abs, 0, "6"},
    {"", Abs, 0, "0"},
    // number output
    {"1/3", Abs, 0, "0.3333333333"},
    {"2.5+0", Abs, 0, "2.5"},
    {"10/4", Abs, 0, "2.5"},
    // unbalanced parentheses shift priorities; below 0 the operators are
    // taken from the left
    {"(2+3", Abs, 0, "5"},
    {")2+3", Abs, 0, "5"},
    {"2+3)*4", Abs, 0, "20"},
    {"))2+3*4", Abs, 0, "20"},
    // relative: current value for a missing or zero left operand, 1 for a
    // missing right operand of + and -
    {"-1", Rel, 5, "4"},
    {"+1", Rel, 5, "6"},
    {"-", Rel, 5, "4"},
    {"+", Rel, 5, "6"},
    {"3", Rel, 5, "3"},
    {"0+1", Rel, 5, "6"},
    {"-2*2", Rel, 5, "1"},
    {"2*-2", Rel, 5, "8"},
    {"(1-1)+2", Rel, 5, "7"},
    {"*2", Rel, 5, "10"},
    {"-1", Rel, -3, "-4"},
    // errors end the evaluation at once
    {"7/0", Abs, 0, divisionResult, divisionText},
    {"1/(2-2)", Abs, 0, divisionResult, divisionText},
    {"1/0+2/0", Abs, 0, divisionResult, divisionText},
    {"2^3", Abs, 0, "0", unknownText},
    {"5a3", Abs, 0, "0", unknownText},
    {"2^3+1", Abs, 0, "0", unknownText},
    {"#LI*2", Abs, 0, "0", unknownText},
    {"x", Rel, 5, "0", unknownText},
};

TEST(Evaluate, ResultsAndErrors) {
    for (const Case& c : cases) {
        std::vector<Report> reports;
        auto record = [&](std::string_view title, std::string_view text) {
            reports.push_back({std::string(title), std::string(text)});
        };
        const std::string where =
            std::string("'") + c.text + "' " + (c.mode == Rel ? "relative" : "absolute");
        EXPECT_EQ(evaluate(c.text, c.mode, c.current, record), c.expected) << where;
        if (!c.message) {
            EXPECT_TRUE(reports.empty()) << where;
            continue;
        }
        ASSERT_EQ(reports.size(), 1u) << where;
        EXPECT_EQ(reports.front().text, c.message) << where;
        EXPECT_EQ(reports.front().title, c.message == divisionText ? "Parlotek-Parser:" : "ParlotekParser:")
            << where;
    }
}

// Random short texts from the characters that matter (digits, point, comma,
// the operators, parentheses, an unknown operator, a blank) in both modes:
// the evaluator gives what the literal reduction gives, failures included.
TEST(Evaluate, AgreesWithTheLiteralReduction) {
    const std::string alphabet = "0123456789.+-*/()(),x 00+-";
    GRand* rand = g_rand_new_with_seed(20261213);
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        int length = g_rand_int_range(rand, 0, 14);
        for (int i = 0; i < length; ++i) text += alphabet[g_rand_int_range(rand, 0, gint32(alphabet.size()))];
        EvalMode mode = g_rand_boolean(rand) ? EvalMode::Relative : EvalMode::Absolute;
        int current = g_rand_int_range(rand, -3, 8);
        std::vector<Report> reports;
        std::string got = evaluate(text, mode, current, [&](std::string_view title, std::string_view message) {
            reports.push_back({std::string(title), std::string(message)});
        });
        if (!reports.empty()) got = reports.front().text == unknownText ? "unknown" : "division";
        ASSERT_EQ(got, test::referenceEvaluate(text, mode, current))
            << "'" << text << "' " << (mode == Rel ? "relative " : "absolute ") << current;
        ++compared;
    }
    g_rand_free(rand);
    EXPECT_EQ(compared, 20000);
}

// Long and deeply nested texts: a chain of 200 000 operators and a million
// parentheses are evaluated without exhausting anything.
TEST(Evaluate, LongAndDeepTexts) {
    int reports = 0;
    auto count = [&](std::string_view, std::string_view) { ++reports; };
    std::string chain = "0";
    for (int i = 0; i < 100000; ++i) chain += "+3-1";
    EXPECT_EQ(evaluate(chain, Abs, 0, count), "200000");
    std::string products = "1";
    for (int i = 0; i < 100000; ++i) products += i % 2 ? "*2" : "/2";
    EXPECT_EQ(evaluate(products, Abs, 0, count), "1");
    const std::string deep = std::string(1000000, '(') + "2+3*4" + std::string(1000000, ')');
    EXPECT_EQ(evaluate(deep, Abs, 0, count), "14");
    const std::string mixed = std::string(500000, '(') + "1+" + std::string(500000, ')') + "2*3";
    EXPECT_EQ(evaluate(mixed, Abs, 0, count), "9");
    EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace pk
