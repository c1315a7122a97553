#include "run/evaluate.h"

#include "base/text.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace pk {

namespace {

enum OperationCode : int { OpUnknown = 0, OpAdd = 1, OpSubtract = 2, OpMultiply = 3, OpDivide = 4 };

// One element of the priority list: a number (priority -1) or an operator
// (its weight; 0 for an unknown operator, which the scan never picks).
struct Element {
    int priority = -1;
    double value = 0.0;
    int code = OpUnknown;
};

constexpr int numberPriority = -1;
constexpr int levelStep = 100;

// The value of a number text (digits and "." with an optional leading "-"):
// reading stops where the text stops being a number ('1.2.3' is 1.2); "",
// "-" and "." are 0.
double numberValue(const std::string& text) { return parseNumber(text); }

// Rounds halves to the even neighbour, whatever rounding mode is in force.
double roundHalfEven(double v) {
    double r = std::round(v); // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    return r;
}

std::string integerText(double v) {
    v = roundHalfEven(v) + 0.0; // + 0.0 turns -0 into 0
    if (std::isfinite(v) && std::fabs(v) < 9.2e18) return std::to_string(static_cast<std::int64_t>(v));
    return formatNumber(v);
}

std::string prepared(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : toLower(text)) {
        if (c == ' ' || c == '\t') continue;
        out += c == ',' ? '.' : c;
    }
    return out;
}

std::vector<Element> tokenise(const std::string& text, EvalMode mode, int current) {
    std::vector<Element> list;
    std::string number;
    int level = 0;
    for (char c : text) {
        if (c == '(') {
            level += levelStep;
            continue;
        }
        if (c == ')') {
            level -= levelStep;
            continue;
        }
        if (c == '-' && number.empty()) {
            if (mode == EvalMode::Absolute) {
                number.push_back('-'); // a negative number starts
                continue;
            }
            // Relative: "-" with nothing before it means current minus ...
            number = std::to_string(current);
        }
        if ((c >= '0' && c <= '9') || c == '.') {
            number += c;
            continue;
        }
        list.push_back({numberPriority, numberValue(number), OpUnknown});
        number.clear();
        switch (c) {
        case '+': list.push_back({level + 10, 0.0, OpAdd}); break;
        case '-': list.push_back({level + 10, 0.0, OpSubtract}); break;
        case '*': list.push_back({level + 11, 0.0, OpMultiply}); break;
        case '/': list.push_back({level + 11, 0.0, OpDivide}); break;
        default: list.push_back({0, 0.0, OpUnknown}); break;
        }
    }
    list.push_back({numberPriority, numberValue(number), OpUnknown});
    return list;
}

} // namespace

std::string evaluate(std::string_view text, EvalMode mode, int current, const EvalErrorReport& report) {
    std::vector<Element> list = tokenise(prepared(text), mode, current);

    if (list.size() == 1) return integerText(list.front().value);

    // The list alternates number, operator, ..., number, so operators sit at
    // odd positions. When no operator weighs more than 0 (unknown operators,
    // or operators pushed below 0 by surplus ")"), the position of the
    // previous reduction is taken again, which is the operator right after
    // the previous result; in the first reduction the first operator.
    std::size_t chosen = 1;
    while (list.size() > 1) {
        int best = 0;
        bool found = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].priority > best) {
                best = list[i].priority;
                chosen = i;
                found = true;
            }
        }
        if (!found && chosen > list.size() - 2) chosen = list.size() - 2;

        double left = list[chosen - 1].value;
        double right = list[chosen + 1].value;
        int code = list[chosen].code;
        if (mode == EvalMode::Relative) {
            if (left == 0.0) left = current;
            if ((code == OpAdd || code == OpSubtract) && right == 0.0) right = 1.0;
        }

        double result = 0.0;
        switch (code) {
        case OpAdd: result = left + right; break;
        case OpSubtract: result = left - right; break;
        case OpMultiply: result = left * right; break;
        case OpDivide:
            if (right == 0.0) {
                report("Parlotek-Parser:", "Division durch 0!\n'Run'-Zustand wird beendet!");
                // The run is ended anyway; callers only insert this text and
                // take its integer value. It is what converting not-a-number
                // to a 64-bit integer gives.
                return std::to_string(std::numeric_limits<std::int64_t>::min());
            }
            result = left / right;
            break;
        default:
            report("ParlotekParser:", "Unbekannter Operator!");
            return "0";
        }

        list[chosen] = {numberPriority, result, OpUnknown};
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(chosen) + 1);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(chosen) - 1);
    }
    return formatNumber(list.front().value + 0.0);
}

} // namespace pk
