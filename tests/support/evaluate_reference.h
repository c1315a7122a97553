// The evaluator's priority list reduced literally, one scan of the whole
// list per operator (quadratic, for short texts only): the reference the
// evaluator's own reduction must agree with, in tests and fuzzing.
#pragma once

#include "base/text.h"
#include "run/evaluate.h"

#include <glib.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace pk::test {

// Returns the result text, or "division" / "unknown" for the failures.
inline std::string referenceEvaluate(std::string_view input, EvalMode mode, int current) {
    // Priority -1 marks a number; each operator gets its nesting level plus 10 (+, -) or 11 (*,
    // /), and any other character gets priority 0 and code 0. Codes 1 to 4 select +, -, *, / in
    // the reduction below.
    struct Element {
        long long priority = -1;
        double value = 0.0;
        int code = 0;
    };
    std::string text;
    for (char c : input) {
        if (c == ' ' || c == '\t') continue;
        // Commas become decimal points and letters are lowercased, so "1,5" and "1.5" give the
        // same number.
        text += c == ',' ? '.' : static_cast<char>(g_ascii_tolower(c));
    }
    std::vector<Element> list;
    std::string number;
    long long level = 0;
    for (char c : text) {
        // Each open parenthesis adds 100, so inner operators outrank outer ones: in "(1+2)*3" the
        // + has 110 and the * has 11.
        if (c == '(') { level += 100; continue; }
        if (c == ')') { level -= 100; continue; }
        // A minus with no digits before it starts a negative number in absolute mode. In the other
        // mode it pushes the current value as the left operand, so with current 5, "-3" gives
        // 5-3=2.
        if (c == '-' && number.empty()) {
            if (mode == EvalMode::Absolute) { number = "-"; continue; }
            number = std::to_string(current);
        }
        if ((c >= '0' && c <= '9') || c == '.') { number += c; continue; }
        list.push_back({-1, parseNumber(number), 0});
        number.clear();
        switch (c) {
        case '+': list.push_back({level + 10, 0, 1}); break;
        case '-': list.push_back({level + 10, 0, 2}); break;
        case '*': list.push_back({level + 11, 0, 3}); break;
        case '/': list.push_back({level + 11, 0, 4}); break;
        default: list.push_back({0, 0, 0});
        }
    }
    list.push_back({-1, parseNumber(number), 0});
    // A single number is rounded half to even: 2.5 gives 2*round(1.25)=2, and -2.5 gives -2.
    // Adding 0.0 turns -0 into 0, and 9.2e18 keeps the cast within long long.
    if (list.size() == 1) {
        double v = list[0].value;
        double r = std::round(v);
        if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
        r += 0.0;
        if (std::isfinite(r) && std::fabs(r) < 9.2e18) return std::to_string(static_cast<long long>(r));
        return formatNumber(r);
    }
    std::size_t chosen = 1;
    while (list.size() > 1) {
        long long best = 0;
        bool found = false;
        // The strict > picks the leftmost of equal priorities, so "8-2-1" becomes 6-1=5.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].priority > best) { best = list[i].priority; chosen = i; found = true; }
        // When no priority is above zero, the index from the previous step stays, clamped to
        // size-2. The list alternates number, operator, number, so that index is always an
        // operator position.
        if (!found && chosen > list.size() - 2) chosen = list.size() - 2;
        double left = list[chosen - 1].value, right = list[chosen + 1].value, result = 0;
        int code = list[chosen].code;
        // In relative mode a left operand of zero means the current value, and a zero right
        // operand of + or - means 1.
        if (mode == EvalMode::Relative) {
            if (left == 0.0) left = current;
            if ((code == 1 || code == 2) && right == 0.0) right = 1.0;
        }
        switch (code) {
        case 1: result = left + right; break;
        case 2: result = left - right; break;
        case 3: result = left * right; break;
        case 4:
            if (right == 0.0) return "division";
            result = left / right;
            break;
        default: return "unknown";
        }
        // The operator slot takes the result. The right operand is erased before the left one so
        // that chosen-1 still points at it.
        list[chosen] = {-1, result, 0};
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(chosen) + 1);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(chosen) - 1);
    }
    return formatNumber(list.front().value + 0.0);
}

} // namespace pk::test
