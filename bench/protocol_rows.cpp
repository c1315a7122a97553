// What one protocol row costs, with few and with many rows before it.
//
// The protocol is filled to 1 000, 10 000 and 65 000 rows; then rows are
// added one by one as a run adds them (text, icon, current row, scrolled
// into view) and the process CPU time per row is measured. The baseline in
// the same run is a plain C loop that formats the same line and writes it
// to /dev/null. Two settings:
//   core:   the protocol without a window (as in parlotek-run);
//   window: the protocol window shown, one row every 10 ms from a timer of
//           the toolkit's main loop, as a run adds them; the CPU time per
//           row then includes what the window does and draws for it.
// Prints the cost per row, the ratio of 65 000 to 1 000 rows (flat is 1.0)
// and the ratio to the C loop, and for the window the share of a core the
// process used; medians over several runs.
//
// The window part needs a display; without DISPLAY the program runs itself
// again under `xvfb-run -a`.
//
//   bench_protocol_rows [RUNS]     (default 5)
#include "app/app.h"
#include "protocol/protocol_output.h"
#include "protocol/view/protocol_window.h"
#include "start/startup.h"
#include "tests/support/fake_frontend.h"
#include "ui/gtk_frontend.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/gtk_bench.h"

namespace {

using pk::bench::median;

const int marks[] = {1000, 10000, 65000};

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string lineText(int i) { return "MEAS:VOLT:DC? " + std::to_string(i); }

// Microseconds per line of a C loop formatting and writing the line.
double cLoop(int count) {
    int fd = open("/dev/null", O_WRONLY);
    char buf[128];
    double start = cpuSeconds();
    for (int i = 0; i < count; ++i) {
        int n = std::snprintf(buf, sizeof buf, "!\tMEAS:VOLT:DC? %d\t10\t\n", i);
        if (write(fd, buf, n) < 0) break;
    }
    double end = cpuSeconds();
    close(fd);
    return (end - start) * 1e6 / count;
}

void settle() {
    for (;;) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        gdk_window_process_all_updates();
        gdk_display_sync(gdk_display_get_default());
        if (!gtk_events_pending()) return;
    }
}

// Fills the protocol to `before` rows in one go, then times `count` rows
// added one by one; `after` runs after each row. Microseconds per row.
void fillTo(pk::Protocol& p, int before) {
    p.clear();
    std::vector<std::vector<std::string>> rows(before, std::vector<std::string>{"", "FILL", "10", ""});
    p.appendRows(std::move(rows));
    p.setCurrent(p.rowCount() - 1);
}

void checkRows(const pk::Protocol& p, int expected) {
    if (p.rowCount() != expected || p.current() != expected - 1) {
        std::fprintf(stderr, "the rows did not arrive as expected\n");
        std::exit(1);
    }
}

double rowsAfter(pk::App& app, int before, int count) {
    fillTo(app.protocol, before);
    double start = cpuSeconds();
    for (int i = 0; i < count; ++i) pk::protocolOutput(app, lineText(i), 1, "");
    double end = cpuSeconds();
    checkRows(app.protocol, before + count);
    return (end - start) * 1e6 / count;
}

struct Paced {
    pk::App* app;
    int left;
    int next = 0;
};

// Rows every 10 ms from the main loop; returns microseconds of CPU per row
// and sets `share` to the CPU time over the wall time.
double pacedRowsAfter(pk::App& app, int before, int count, double& share) {
    fillTo(app.protocol, before);
    settle();
    Paced paced{&app, count};
    double start = cpuSeconds();
    timespec w0{}, w1{};
    clock_gettime(CLOCK_MONOTONIC, &w0);
    g_timeout_add(10, [](gpointer data) -> gboolean {
        auto* p = static_cast<Paced*>(data);
        pk::protocolOutput(*p->app, lineText(p->next++), 1, "");
        if (--p->left > 0) return TRUE;
        gtk_main_quit();
        return FALSE;
    }, &paced);
    gtk_main();
    settle();
    double end = cpuSeconds();
    clock_gettime(CLOCK_MONOTONIC, &w1);
    checkRows(app.protocol, before + count);
    double wall = (w1.tv_sec - w0.tv_sec) + (w1.tv_nsec - w0.tv_nsec) / 1e9;
    share = (end - start) / wall;
    return (end - start) * 1e6 / count;
}

void report(const char* name, const std::vector<std::vector<double>>& perMark, double cLoopUs,
            const std::vector<std::vector<double>>* shares = nullptr) {
    std::printf("%s:\n", name);
    double first = median(perMark[0]);
    for (size_t m = 0; m < std::size(marks); ++m) {
        double us = median(perMark[m]);
        std::printf("  after %6d rows: %8.2f us per row  (%.2fx the 1 000-row cost, %.2fx the C loop)", marks[m], us,
                    us / first, us / cLoopUs);
        if (shares) std::printf("  CPU %.1f %% of a core", 100 * median((*shares)[m]));
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (int status = pk::bench::openDisplay(argc, argv); status >= 0) return status;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int coreRows = 2000, windowRows = 200;

    std::vector<double> cLoopRuns;
    std::vector<std::vector<double>> core(std::size(marks)), window(std::size(marks)), shares(std::size(marks));
    {
        pk::test::FakeFrontend ui;
        pk::EventLoop loop;
        pk::App app(ui, loop);
        ui.openAll();
        app.state.currentSlot = 0;
        app.state.protocolMode = pk::ProtocolList;
        pk::setProtocolLayout(app, pk::ProtocolList);
        app.protocol.setLayoutPending(false);
        for (int r = 0; r < runs; ++r) {
            cLoopRuns.push_back(cLoop(200000));
            for (size_t m = 0; m < std::size(marks); ++m) core[m].push_back(rowsAfter(app, marks[m], coreRows));
        }
    }
    {
        pk::EventLoop loop;
        pk::ui::GtkFrontend ui(loop);
        pk::App app(ui, loop);
        ui.registerWindow(pk::WindowId::ProtocolWindow, [&app] { return std::make_unique<pk::ProtocolWindow>(app); },
                          true);
        pk::installRoutes(app);
        app.state.currentSlot = 0;
        app.state.protocolMode = pk::ProtocolList;
        ui.toggleWindow(pk::WindowId::ProtocolWindow);
        ui.placeWindow(pk::WindowId::ProtocolWindow, 100, 50, 800, 600);
        settle();
        for (int r = 0; r < runs; ++r)
            for (size_t m = 0; m < std::size(marks); ++m) {
                double share = 0;
                window[m].push_back(pacedRowsAfter(app, marks[m], windowRows, share));
                shares[m].push_back(share);
            }
        ui.destroyAll();
    }
    double cLoopUs = median(cLoopRuns);
    std::printf("C loop: %.3f us per line\n", cLoopUs);
    report("core (no window)", core, cLoopUs);
    report("protocol window, a row every 10 ms", window, cLoopUs, &shares);
    return 0;
}
