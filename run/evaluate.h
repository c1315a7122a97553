// Cell arithmetic: the small expressions allowed in `CellPos` coordinates and
// in <f> parameters ("+", "-", "*", "/", parentheses, decimal numbers with
// "." or ",").
//
// The evaluator is a priority list: the text is cut into alternating numbers
// and operators, each operator weighted by its kind and by 100 per enclosing
// parenthesis, and the list is reduced one operator at a time, always the
// heaviest (the leftmost among equals), until one number remains.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pk {

// Told once when an expression cannot be evaluated: the message box title
// and text. The caller shows it and ends the run.
using EvalErrorReport = std::function<void(std::string_view title, std::string_view text)>;

enum class EvalMode {
    // A plain calculation; a leading "-" starts a negative number.
    Absolute,
    // A table coordinate relative to the current one: a missing or zero left
    // operand stands for the current value, a missing right operand of "+"
    // or "-" for 1 ('+' is current + 1, '-2' is current - 2, '3' is 3).
    Relative,
};

// Evaluates `text` and returns the result in the program's number form
// (formatNumber): '2+3*4' gives "14", '1/3' gives "0.3333333333". A text
// without any operator is rounded to an integer, halves to even ('2.5' gives
// "2"). `current` is the current coordinate in relative mode.
//
// Errors are told through `report` (which the run shows in the program
// window and which ends the run): an unknown operator (any character other
// than digits, ".", ",", blanks, tabs, parentheses and the four operators)
// returns "0"; a division by zero returns "-9223372036854775808".
// Unbalanced parentheses are accepted: '(2+3' and ')2+3' both give "5".
std::string evaluate(std::string_view text, EvalMode mode, int current, const EvalErrorReport& report);

} // namespace pk
