// The pacing of a run with the chart open beside the pacing without it, in
// the same process and the same run.
//
// A run is imitated as the run engine paces it: a one-shot timer, re-armed
// with the line's pause after each step, writes one measured value per step
// into a table of 4 columns (600 steps of 5 ms). Once the chart panel
// follows the table in a shown window, once there is no chart. The two
// alternate; the figure is the median span of each, and their ratio
// (1.00 = the chart costs the run nothing; the aim is within 1 %).
//
// Needs a display. Without DISPLAY the program runs itself again under
// `xvfb-run -a`.
//
//   bench_chart_pacing [RUNS [PAUSE_MS]]     (default 5 runs, 5 ms)
#include "bench/bench_common.h"
#include "chart/view/chart_panel.h"
#include "protocol/protocol.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int steps = 600;
int pauseMs = 5;

struct Run {
    pk::Protocol* grid;
    int step = 0;
    bool done = false;
};

gboolean runStep(gpointer data) {
    auto* run = static_cast<Run*>(data);
    ++run->step;
    int row = (run->step - 1) / 4 + 1;
    int column = (run->step - 1) % 4 + 1;
    if (row >= run->grid->rowCount()) run->grid->appendDataRows(row);
    char b[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_formatd(b, sizeof b, "%.10f", std::sin(run->step * 0.01) * column + 0.01 * (run->step % 7));
    run->grid->setCell(row, column, b);
    if (run->step >= steps) {
        run->done = true;
        return FALSE;
    }
    g_timeout_add(pauseMs, runStep, run);
    return FALSE;
}

double measure(bool withChart, int& redraws) {
    pk::Protocol grid;
    grid.buildTableLayout(4, 60);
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
    Run run{&grid};
    auto start = std::chrono::steady_clock::now();
    g_timeout_add(pauseMs, runStep, &run);
    while (!run.done) gtk_main_iteration();
    double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (panel) {
        redraws = panel->redraws();
        panel.reset();
        gtk_widget_destroy(window);
    }
    while (gtk_events_pending()) gtk_main_iteration();
    return span;
}

} // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return pk::bench::rerunUnderXvfb(argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "cannot open the display %s\n", display);
        return 1;
    }
    int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    if (argc > 2) pauseMs = std::max(1, std::atoi(argv[2]));
    std::vector<double> without, with;
    int redraws = 0;
    for (int i = 0; i < runs; ++i) {
        without.push_back(measure(false, redraws));
        with.push_back(measure(true, redraws));
    }
    double a = pk::bench::median(without), b = pk::bench::median(with);
    std::printf("%d steps of %d ms, median of %d runs each\n", steps, pauseMs, runs);
    std::printf("without chart: %.3f s\n", a);
    std::printf("with chart:    %.3f s  (%d redraws in the last run)\n", b, redraws);
    std::printf("with / without: %.4f\n", b / a);
    return 0;
}
