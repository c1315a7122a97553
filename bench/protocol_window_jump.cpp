// How long the protocol window takes to show a `CellPos` jump to the last
// table row: the write, the grid growing to 65535 rows, and the window
// drawing it (events processed until the toolkit is idle).
//
// Two cases, each repeated: the grid already laid out with 24 columns, and
// a grid of 10 columns that the write grows to 24. Before each repetition
// the table is rebuilt (not timed). Prints the median time per case and the
// memory growth (resident and peak resident) over the first jump.
//
// Needs a display. Without DISPLAY the program runs itself again under
// `xvfb-run -a`.
//
// Usage: bench_protocol_window [repetitions]   (default 7)
#include "app/app.h"
#include "protocol/protocol_output.h"
#include "protocol/table_protocol.h"
#include "protocol/view/protocol_window.h"
#include "start/startup.h"
#include "ui/gtk_frontend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/gtk_bench.h"

namespace {

using pk::bench::statusKiB;

// Processes events until the toolkit has nothing left to do and the X
// server has caught up.
void settle() {
    for (;;) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        gdk_window_process_all_updates();
        gdk_display_sync(gdk_display_get_default());
        if (!gtk_events_pending()) return;
    }
}

struct Case {
    const char* name;
    int columnsBefore;
};

} // namespace

int main(int argc, char** argv) {
    if (int status = pk::bench::openDisplay(argc, argv); status >= 0) return status;
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    pk::EventLoop loop;
    pk::ui::GtkFrontend ui(loop);
    pk::App app(ui, loop);
    ui.registerWindow(pk::WindowId::ProtocolWindow, [&app] { return std::make_unique<pk::ProtocolWindow>(app); },
                      true);
    pk::installRoutes(app);
    app.state.currentSlot = 0;
    app.state.protocolMode = pk::ProtocolTable;
    pk::TableProtocol& t = app.state.table;
    t.maxColumns = 24;
    t.maxRows = 65535;
    t.columnCount = 24;
    ui.toggleWindow(pk::WindowId::ProtocolWindow);
    ui.placeWindow(pk::WindowId::ProtocolWindow, 100, 50, 1000, 600);
    pk::setTableLayout(app);
    settle();

    const Case cases[] = {{"24 columns laid out", 24}, {"10 columns grown to 24", 10}};
    long rssBefore = statusKiB("VmRSS"), peakBefore = statusKiB("VmHWM");
    long rssGrowth = -1, peakGrowth = -1;
    bool ok = true;
    for (const Case& c : cases) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            t.columnCount = c.columnsBefore;
            pk::setTableLayout(app);
            settle();

            auto start = std::chrono::steady_clock::now();
            t.cursorRow = 65535;
            t.cursorColumn = 24;
            pk::writeCell(app, "1.2345678901");
            settle();
            auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());

            GtkTreeView* tree = static_cast<pk::ProtocolWindow*>(ui.view(pk::WindowId::ProtocolWindow))->list().treeView();
            if (app.protocol.rowCount() != 65536 || app.protocol.cell(65535, 24) != "1.2345678901" ||
                gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tree), nullptr) != 65536 ||
                gtk_tree_view_get_columns(tree) == nullptr) {
                std::fprintf(stderr, "the window does not show the write in row 65535, column 24\n");
                ok = false;
            }
            if (rssGrowth < 0) {
                rssGrowth = statusKiB("VmRSS") - rssBefore;
                peakGrowth = statusKiB("VmHWM") - peakBefore;
            }
        }
        std::sort(times.begin(), times.end());
        std::printf("protocol window, jump to row 65535 and write (%s): median %.1f ms over %d runs "
                    "(min %.1f, max %.1f)\n",
                    c.name, times[times.size() / 2], repetitions, times.front(), times.back());
    }
    std::printf("memory growth over the first jump: resident %.1f MiB, peak resident %.1f MiB\n",
                static_cast<double>(rssGrowth) / 1024.0, static_cast<double>(peakGrowth) / 1024.0);
    ui.destroyAll();
    return ok ? 0 : 1;
}
