#include "run/evaluate.h"

#include "base/text.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace pk {

namespace {

enum OperationCode : int { OpUnknown = 0, OpAdd = 1, OpSubtract = 2, OpMultiply = 3, OpDivide = 4 };

// An operator of the priority list: its weight (its kind plus 100 per
// enclosing parenthesis; 0 for an unknown operator) and what it does.
// Weights are 64-bit, so no number of parentheses a text can hold overflows.
struct Operator {
    std::int64_t priority = 0;
    int code = OpUnknown;
};

constexpr std::int64_t levelStep = 100;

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

// The list as numbers and the operators between them: operators[i] stands
// between numbers[i] and numbers[i + 1].
struct TokenList {
    std::vector<double> numbers;
    std::vector<Operator> operators;
};

TokenList tokenise(const std::string& text, EvalMode mode, int current) {
    TokenList list;
    std::string number;
    std::int64_t level = 0;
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
        list.numbers.push_back(numberValue(number));
        number.clear();
        switch (c) {
        case '+': list.operators.push_back({level + 10, OpAdd}); break;
        case '-': list.operators.push_back({level + 10, OpSubtract}); break;
        case '*': list.operators.push_back({level + 11, OpMultiply}); break;
        case '/': list.operators.push_back({level + 11, OpDivide}); break;
        default: list.operators.push_back({0, OpUnknown}); break;
        }
    }
    list.numbers.push_back(numberValue(number));
    return list;
}

enum class Failure { None, DivisionByZero, UnknownOperator };

struct Outcome {
    double value = 0.0;
    bool single = false; // the text held no operator
    Failure failure = Failure::None;
};

// One reduction step: `left code right`, with the relative mode's stand-ins
// for missing operands.
struct Step {
    EvalMode mode;
    int current;
    Failure failure = Failure::None;

    double operator()(double left, int code, double right) {
        if (mode == EvalMode::Relative) {
            if (left == 0.0) left = current;
            if ((code == OpAdd || code == OpSubtract) && right == 0.0) right = 1.0;
        }
        switch (code) {
        case OpAdd: return left + right;
        case OpSubtract: return left - right;
        case OpMultiply: return left * right;
        case OpDivide:
            if (right == 0.0) failure = Failure::DivisionByZero;
            return failure == Failure::None ? left / right : 0.0;
        default: failure = Failure::UnknownOperator; return 0.0;
        }
    }
};

// Reduces the list as the priority list does, heaviest operator first and
// the leftmost among equals, in time linear in the number of operators and
// without recursion.
//
// The operators weighing more than 0 are reduced first. In that phase the
// operators at or below 0 (unknown ones, and those pushed below 0 by surplus
// ")") are never chosen, so they cut the list into segments, each of which
// is reduced to one value by operator precedence (a stack per segment:
// every operator waits until one of lower or equal weight follows). The
// only failure that phase can meet is a division by zero; which division
// meets it first does not change the outcome.
//
// Then only operators at or below 0 remain, and each reduction takes the
// position of the previous one again: the operator right after the last
// result. The last reduction of the first phase was the rightmost of the
// lightest operators above 0, so its segment's value takes in the segments
// to its right one by one from the left, and when nothing is left on its
// right, the segments on its left one by one from the right. Without a
// first phase it starts at the first segment. That order decides which
// failure comes first.
Outcome calculate(const std::string& text, EvalMode mode, int current) {
    TokenList list = tokenise(text, mode, current);
    Outcome outcome;
    if (list.operators.empty()) {
        outcome.single = true;
        outcome.value = list.numbers.front();
        return outcome;
    }

    Step step{mode, current};
    std::vector<double> segments; // the value of each segment
    std::vector<int> separators;  // separators[j] stands between segments j and j + 1
    std::vector<double> values;
    std::vector<Operator> pending;
    auto reduceTop = [&] {
        double right = values.back();
        values.pop_back();
        values.back() = step(values.back(), pending.back().code, right);
        pending.pop_back();
    };

    std::int64_t lightest = std::numeric_limits<std::int64_t>::max();
    std::size_t lastSegment = 0;
    values.push_back(list.numbers.front());
    for (std::size_t i = 0; i < list.operators.size(); ++i) {
        const Operator op = list.operators[i];
        if (op.priority > 0) {
            while (!pending.empty() && pending.back().priority >= op.priority) reduceTop();
            pending.push_back(op);
            if (op.priority <= lightest) {
                lightest = op.priority;
                lastSegment = segments.size();
            }
        } else {
            while (!pending.empty()) reduceTop();
            segments.push_back(values.back());
            values.clear();
            separators.push_back(op.code);
        }
        values.push_back(list.numbers[i + 1]);
        if (step.failure != Failure::None) break;
    }
    while (step.failure == Failure::None && !pending.empty()) reduceTop();
    if (step.failure != Failure::None) {
        outcome.failure = step.failure;
        return outcome;
    }
    segments.push_back(values.back());

    double result = segments[lastSegment];
    for (std::size_t j = lastSegment + 1; j < segments.size() && step.failure == Failure::None; ++j)
        result = step(result, separators[j - 1], segments[j]);
    for (std::size_t j = lastSegment; j > 0 && step.failure == Failure::None; --j)
        result = step(segments[j - 1], separators[j - 1], result);
    outcome.failure = step.failure;
    outcome.value = result;
    return outcome;
}

} // namespace

std::string evaluate(std::string_view text, EvalMode mode, int current, const EvalErrorReport& report) {
    const Outcome outcome = calculate(prepared(text), mode, current);
    switch (outcome.failure) {
    case Failure::DivisionByZero:
        report("Parlotek-Parser:", "Division durch 0!\n'Run'-Zustand wird beendet!");
        // The run is ended anyway; callers only insert this text and
        // take its integer value. It is what converting not-a-number
        // to a 64-bit integer gives.
        return std::to_string(std::numeric_limits<std::int64_t>::min());
    case Failure::UnknownOperator:
        report("ParlotekParser:", "Unbekannter Operator!");
        return "0";
    case Failure::None: break;
    }
    if (outcome.single) return integerText(outcome.value);
    return formatNumber(outcome.value + 0.0);
}

} // namespace pk
