// Redrawing the chart of a full table: 65535 rows x 4 series into a picture
// of 1200 x 700 pixels, as the chart window does on each (coalesced) update.
// The figures are medians: reading the series from the protocol's cells, and
// drawing them; beside them, the same drawing of 1000 rows as the baseline of
// this run (what a short measurement costs). The budget is 50 ms per frame.
//
//   bench_chart_redraw [FRAMES]     (default 15)
#include "bench/bench_common.h"
#include "chart/chart_render.h"
#include "protocol/protocol.h"

#include <cairo.h>
#include <glib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void fill(pk::Protocol& grid, int rows) {
    grid.buildTableLayout(4, 60);
    grid.appendDataRows(rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 4; ++c) {
            double v = std::sin(r * 0.0007 * c) * c + 0.05 * std::sin(r * 1.7 + c);
            char b[G_ASCII_DTOSTR_BUF_SIZE];
            g_ascii_formatd(b, sizeof b, "%.10f", v);
            grid.setCell(r, c, b);
        }
}

struct Figures {
    double extract, draw;
};

Figures measure(int rows, int frames) {
    pk::Protocol grid;
    fill(grid, rows);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 700);
    std::vector<double> extract, draw;
    pk::chart::ChartPicture picture;
    for (int f = 0; f < frames; ++f) {
        auto t0 = Clock::now();
        picture.series = pk::chart::extractSeries(grid, true, {});
        auto t1 = Clock::now();
        cairo_t* cr = cairo_create(surface);
        pk::chart::drawChart(cr, picture, 1200, 700);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        auto t2 = Clock::now();
        extract.push_back(ms(t1 - t0));
        draw.push_back(ms(t2 - t1));
    }
    cairo_surface_destroy(surface);
    if (picture.series.size() != 4) {
        std::fprintf(stderr, "expected 4 series, got %zu\n", picture.series.size());
        std::exit(1);
    }
    return {pk::bench::median(extract), pk::bench::median(draw)};
}

} // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    Figures small = measure(1000, frames);
    Figures full = measure(65535, frames);
    std::printf("rows   series  read ms  draw ms  frame ms\n");
    std::printf("%5d  %6d  %7.2f  %7.2f  %8.2f\n", 1000, 4, small.extract, small.draw, small.extract + small.draw);
    std::printf("%5d  %6d  %7.2f  %7.2f  %8.2f\n", 65535, 4, full.extract, full.draw, full.extract + full.draw);
    double frame = full.extract + full.draw;
    std::printf("frame of 65535 rows / frame of 1000 rows: %.2f\n", frame / (small.extract + small.draw));
    std::printf("budget 50 ms per frame: %s\n", frame <= 50 ? "kept" : "EXCEEDED");
    return frame <= 50 ? 0 : 1;
}
