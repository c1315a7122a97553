// How long a `CellPos` jump to the last table row and a write there take in
// the core, and how much memory the grid then holds.
//
// Each repetition builds a fresh table (24 columns, limits 65535 rows and 24
// columns), moves the cursor to row 65535, column 24, and writes one value:
// all 65535 rows are created by that write. Prints the median time and the
// growth of the peak resident memory during the first repetition.
//
// Usage: bench_table_jump [repetitions]   (default 9)
#include "app/app.h"
#include "protocol/protocol_output.h"
#include "protocol/table_protocol.h"
#include "tests/support/fake_frontend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"

namespace {

using pk::bench::statusKiB;

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<double> times;
    long rssBefore = statusKiB("VmRSS");
    long peakGrowth = 0;

    for (int i = 0; i < repetitions; ++i) {
        pk::test::FakeFrontend ui;
        pk::EventLoop loop;
        pk::App app(ui, loop);
        ui.openAll();
        app.state.currentSlot = 0;
        app.state.protocolMode = pk::ProtocolTable;
        pk::TableProtocol& t = app.state.table;
        t.columnCount = 24;
        t.maxColumns = 24;
        t.maxRows = 65535;
        pk::setTableLayout(app);

        auto start = std::chrono::steady_clock::now();
        t.cursorRow = 65535;
        t.cursorColumn = 24;
        pk::writeCell(app, "1.2345678901");
        auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());

        if (app.protocol.rowCount() != 65536 || app.protocol.cell(65535, 24) != "1.2345678901") {
            std::fprintf(stderr, "the write did not land in row 65535, column 24\n");
            return 1;
        }
        if (i == 0) peakGrowth = statusKiB("VmHWM") - rssBefore;
    }

    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    std::printf("table jump to row 65535 (24 columns) and write: median %.2f ms over %d runs (min %.2f, max %.2f)\n",
                median, repetitions, times.front(), times.back());
    std::printf("peak memory growth: %.1f MiB\n", static_cast<double>(peakGrowth) / 1024.0);
    return 0;
}
