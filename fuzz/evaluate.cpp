// The cell arithmetic evaluator: any text is evaluated in both modes without
// harm and in time linear in its length; short texts give exactly what the
// literal reduction of the priority list gives, failures included.
#include "app/app.h"
#include "fuzz/fuzz_common.h"
#include "run/evaluate.h"
#include "tests/support/evaluate_reference.h"
#include "tests/support/fake_frontend.h"

namespace {

struct Harness {
    pk::test::FakeFrontend ui;
    pk::EventLoop loop;
    pk::App app{ui, loop};
};

std::string evaluated(std::string_view text, pk::EvalMode mode, int current) {
    static Harness* harness = new Harness; // one for the whole run
    pk::test::FakeFrontend& ui = harness->ui;
    pk::App& app = harness->app;
    ui.messages.clear();
    app.state.run.abortRequested = false;
    std::string result = pk::evaluate(app, text, mode, current);
    PK_FUZZ_CHECK(ui.messages.size() <= 1);
    PK_FUZZ_CHECK(app.state.run.abortRequested == !ui.messages.empty());
    if (!ui.messages.empty()) return ui.messages.front().text == "Unbekannter Operator!" ? "unknown" : "division";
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
