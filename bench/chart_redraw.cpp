// Redrawing the chart of a full table: 65535 rows x 4 series into a picture
// of 1200 x 700 pixels, as the chart window does on each (coalesced) update.
// The figures are medians of the processor time the drawing thread used
// (the machine is shared, so wall time says more about the neighbours):
// reading all series from the protocol's cells (when the choice changes),
// reading the rows a run wrote since the last frame (one row here), and
// drawing. Beside them the same for 1000 rows, the baseline of this run,
// and for 65535 rows of noisy values, whose lines run up and down inside
// every pixel column. The budget is 50 ms per frame: reading the written
// rows plus drawing. With DIR the last frame of each is written there as
// PNG, to look at.
//
//   bench_chart_redraw [FRAMES [DIR]]     (default 15)
#include "bench/bench_common.h"
#include "chart/chart_render.h"
#include "protocol/protocol.h"

#include <cairo.h>
#include <glib.h>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void fill(pk::Protocol& grid, int rows, double noise) {
    grid.buildTableLayout(4, 60);
    grid.appendDataRows(rows);
    std::minstd_rand random(7);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 4; ++c) {
            double v = std::sin(r * 0.0007 * c) * c + 0.05 * std::sin(r * 1.7 + c) + noise * jitter(random);
            char b[G_ASCII_DTOSTR_BUF_SIZE];
            g_ascii_formatd(b, sizeof b, "%.10f", v);
            grid.setCell(r, c, b);
        }
}

struct Figures {
    double extract, update, draw;
};

Figures measure(int rows, int frames, double noise = 0, const std::string& png = {}) {
    pk::Protocol grid;
    fill(grid, rows, noise);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 700);
    std::vector<double> extract, update, draw;
    pk::chart::ChartPicture picture;
    for (int f = 0; f < frames; ++f) {
        double t0 = cpuMs();
        picture.series = pk::chart::extractSeries(grid, true, {});
        double t1 = cpuMs();
        int row = 1 + f * 997 % rows;
        grid.setCell(row, 2, f % 2 ? "0.25" : "-0.25");
        double t2 = cpuMs();
        if (!pk::chart::updateSeries(picture.series, grid, {}, row, row)) std::exit(1);
        double t3 = cpuMs();
        cairo_t* cr = cairo_create(surface);
        pk::chart::drawChart(cr, picture, 1200, 700);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        double t4 = cpuMs();
        extract.push_back(t1 - t0);
        update.push_back(t3 - t2);
        draw.push_back(t4 - t3);
    }
    if (!png.empty()) cairo_surface_write_to_png(surface, png.c_str());
    cairo_surface_destroy(surface);
    if (picture.series.size() != 4) {
        std::fprintf(stderr, "expected 4 series, got %zu\n", picture.series.size());
        std::exit(1);
    }
    return {pk::bench::median(extract), pk::bench::median(update), pk::bench::median(draw)};
}

} // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    std::string dir = argc > 2 ? std::string(argv[2]) + "/" : "";
    Figures small = measure(1000, frames, 0, dir.empty() ? "" : dir + "chart_1000.png");
    Figures full = measure(65535, frames, 0, dir.empty() ? "" : dir + "chart_65535.png");
    Figures noisy = measure(65535, frames, 0.5, dir.empty() ? "" : dir + "chart_65535_noisy.png");
    std::printf("processor time, ms (median of %d frames)\n", frames);
    std::printf(" rows         series  read all  read written  draw  frame\n");
    for (auto [name, f] : {std::pair{"1000", small}, std::pair{"65535", full}, std::pair{"65535 noisy", noisy}})
        std::printf("%-11s  %6d  %8.2f  %12.3f  %4.1f  %5.1f\n", name, 4, f.extract, f.update, f.draw,
                    f.update + f.draw);
    double frame = std::max(full.update + full.draw, noisy.update + noisy.draw);
    std::printf("frame of 65535 rows / frame of 1000 rows: %.2f\n",
                (full.update + full.draw) / (small.update + small.draw));
    std::printf("budget 50 ms per frame: %s\n", frame <= 50 ? "kept" : "EXCEEDED");
    return frame <= 50 ? 0 : 1;
}
