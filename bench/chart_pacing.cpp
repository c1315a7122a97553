// The pacing of a run with the chart open beside the pacing without it, in
// the same process and the same run.
//
// A run is imitated as the run engine paces it: the program window's run
// timer of the program's own event loop, re-armed with the line's pause
// after each step, writes one measured value per step into a table of 4
// columns (600 steps of 5 ms). Once the chart panel follows the table in a
// shown window, once there is no chart. The two alternate, pair by pair;
// the figures are the median spans of each, the ratio of the medians and
// the median of the pairs' ratios (1.00 = the chart costs the run nothing;
// the aim is within 1 %). A step's lateness is how much later than its
// pause after the previous step it began; the chart's share of it is what
// the redraws cost the run.
//
// With PREFILL the table holds that many rows of 4 values before the run
// writes below them, so that every picture draws a large table.
//
// Needs a display. Without DISPLAY the program runs itself again under
// `xvfb-run -a`.
//
//   bench_chart_pacing [RUNS [PAUSE_MS [PREFILL]]]     (default 7 runs, 5 ms, 0)
#include "base/event_loop.h"
#include "bench/gtk_bench.h"
#include "chart/view/chart_panel.h"
#include "protocol/protocol.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int steps = 600;
int pauseMs = 5;
int prefill = 0;

using pk::bench::median;

std::string valueText(double v) {
    char b[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_formatd(b, sizeof b, "%.10f", v);
    return b;
}

double value(int step, int column) { return std::sin(step * 0.01) * column + 0.01 * (step % 7); }

struct Run {
    pk::Protocol* grid = nullptr;
    int step = 0;
    bool done = false;
    std::int64_t due = 0;       // when the next step should begin (microseconds)
    std::int64_t lateness = 0;  // summed over the steps
};

Run* current = nullptr;

void runStep(pk::EventLoop& loop) {
    Run& run = *current;
    const std::int64_t now = g_get_monotonic_time();
    if (getenv("TRACE")) fprintf(stderr,"T %lld step late %lld\n",(long long)now,(long long)(now-run.due));
    if (run.due) run.lateness += std::max<std::int64_t>(0, now - run.due);
    ++run.step;
    int row = prefill + (run.step - 1) / 4 + 1;
    int column = (run.step - 1) % 4 + 1;
    if (row >= run.grid->rowCount()) run.grid->appendDataRows(row);
    run.grid->setCell(row, column, valueText(value(run.step, column)));
    if (run.step >= steps) {
        loop.stopTimer(pk::WindowId::ProgramWindow, pk::RunTimer);
        run.done = true;
        return;
    }
    loop.startTimer(pk::WindowId::ProgramWindow, pk::RunTimer, pauseMs);
    run.due = g_get_monotonic_time() + pauseMs * 1000;
}

struct Measurement {
    double span = 0;     // seconds from the first step to the last
    double lateness = 0; // mean per step, milliseconds
    int redraws = 0;
    double drawMs = 0;   // the panel's median picture time
};

Measurement measure(pk::EventLoop& loop, bool withChart) {
    pk::Protocol grid;
    grid.buildTableLayout(4, 60);
    if (prefill > 0) {
        grid.appendDataRows(prefill);
        for (int r = 1; r <= prefill; ++r)
            for (int c = 1; c <= 4; ++c) grid.setCell(r, c, valueText(value(r * 4 + c, c)));
    }
    GtkWidget* window = nullptr;
    std::unique_ptr<pk::chart::ChartPanel> panel;
    if (withChart) {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 900, 600);
        panel = std::make_unique<pk::chart::ChartPanel>(grid, [] { return true; });
        gtk_container_add(GTK_CONTAINER(window), panel->widget());
        gtk_widget_show_all(window);
        while (panel->redraws() == 0) gtk_main_iteration();
    }
    while (gtk_events_pending()) gtk_main_iteration();
    Run run;
    run.grid = &grid;
    current = &run;
    auto start = std::chrono::steady_clock::now();
    runStep(loop);
    while (!run.done) gtk_main_iteration();
    Measurement m;
    m.span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.lateness = run.lateness / 1000.0 / (steps - 1);
    current = nullptr;
    if (panel) {
        m.redraws = panel->redraws();
        m.drawMs = panel->drawMilliseconds();
        panel.reset();
        gtk_widget_destroy(window);
    }
    while (gtk_events_pending()) gtk_main_iteration();
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (int status = pk::bench::openDisplay(argc, argv); status >= 0) return status;
    int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
    if (argc > 2) pauseMs = std::max(1, std::atoi(argv[2]));
    if (argc > 3) prefill = std::clamp(std::atoi(argv[3]), 0, 65000);

    pk::EventLoop loop;
    loop.routes(pk::WindowId::ProgramWindow).on(pk::EventKind::Timer, pk::RunTimer, [&](const pk::Event&) {
        if (current) runStep(loop);
    });

    // One pair first, not counted: fonts, caches and the X server warm up.
    measure(loop, false);
    measure(loop, true);
    std::vector<double> without, with, ratios, lateWithout, lateWith, draw;
    std::vector<double> redraws;
    for (int i = 0; i < runs; ++i) {
        // Which of the pair goes first alternates as well.
        Measurement a, b;
        if (i % 2 == 0) {
            a = measure(loop, false);
            b = measure(loop, true);
        } else {
            b = measure(loop, true);
            a = measure(loop, false);
        }
        without.push_back(a.span);
        with.push_back(b.span);
        ratios.push_back(b.span / a.span);
        lateWithout.push_back(a.lateness);
        lateWith.push_back(b.lateness);
        draw.push_back(b.drawMs);
        redraws.push_back(b.redraws);
    }
    double spanA = median(without), spanB = median(with);
    std::printf("%d steps of %d ms below %d rows, %d pairs\n", steps, pauseMs, prefill, runs);
    std::printf("without chart: %.3f s  (a step %.3f ms late)\n", spanA, median(lateWithout));
    std::printf("with chart:    %.3f s  (a step %.3f ms late; %.0f pictures of %.2f ms)\n", spanB, median(lateWith),
                median(redraws), median(draw));
    std::printf("with / without: %.4f (medians), %.4f (median of the pairs)\n", spanB / spanA, median(ratios));
    return 0;
}
