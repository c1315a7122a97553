// The cell arithmetic evaluator: any text is evaluated in both modes without
// harm and in time linear in its length; short texts give exactly what the
// literal reduction of the priority list gives, failures included.
#include "fuzz/fuzz_common.h"
#include "run/evaluate.h"
#include "tests/support/evaluate_reference.h"

namespace {

std::string evaluated(std::string_view text, pk::EvalMode mode, int current) {
    int reports = 0;
    std::string first;
    std::string result = pk::evaluate(text, mode, current, [&](std::string_view, std::string_view message) {
        if (reports++ == 0) first = message;
    });
    PK_FUZZ_CHECK(reports <= 1);
    if (reports) return first == "Unbekannter Operator!" ? "unknown" : "division";
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = pk::fuzz::textOf(data, size);
    int current = input.empty() ? 0 : static_cast<signed char>(input.front());
    for (pk::EvalMode mode : {pk::EvalMode::Absolute, pk::EvalMode::Relative}) {
        std::string result = evaluated(input, mode, current);
        if (input.size() <= 200) PK_FUZZ_CHECK(result == pk::test::referenceEvaluate(input, mode, current));
    }
    return 0;
}
