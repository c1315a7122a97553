// How long writing the workbook of a full measurement table takes, and how
// much memory the program needs for it.
//
// The sheet holds 65535 rows of 24 values, the largest table the table
// protocol keeps: number cells as "als Wert" writes them, readings with
// four decimals as instruments give them (5.0003), and one text column
// (answers kept as text). Each repetition writes the workbook to a
// temporary directory. Prints the median wall-clock and processor time of
// a write (the machine may be shared: the processor time is what the write
// costs), the time to fill the sheet, and the peak resident memory of the
// whole process (sheet and writing) against the memory before the sheet
// existed.
//
// Usage: bench_workbook_write [repetitions]   (default 5)
#include "bench/bench_common.h"
#include "protocol/workbook.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <chrono>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Processor time of this process so far, user and system.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const long rssBefore = pk::bench::statusKiB("VmRSS");

    auto fillStart = Clock::now();
    pk::Sheet sheet;
    for (int r = 0; r < 65535; ++r)
        for (int c = 0; c < 24; ++c) {
            if (c == 23)
                sheet.setText(r, c, "OVLD " + std::to_string(r % 100));
            else
                sheet.setNumber(r, c, c + (r % 10000) * 0.0001);
        }
    const double fillMs = std::chrono::duration<double, std::milli>(Clock::now() - fillStart).count();

    gchar* dir = g_dir_make_tmp("parlotek-bench-XXXXXX", nullptr);
    const std::string path = std::string(dir) + "/Tabelle.xlsx";
    std::vector<double> times, cpuTimes;
    for (int i = 0; i < repetitions; ++i) {
        auto start = Clock::now();
        const double cpuStart = cpuMs();
        pk::XlsxResult result = pk::writeXlsx(path, sheet);
        cpuTimes.push_back(cpuMs() - cpuStart);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!result.ok) {
            std::fprintf(stderr, "writing failed: %s\n", result.error.c_str());
            return 1;
        }
    }
    const long peak = pk::bench::statusKiB("VmHWM");
    std::string size;
    {
        gchar* contents = nullptr;
        gsize length = 0;
        if (g_file_get_contents(path.c_str(), &contents, &length, nullptr)) size = std::to_string(length / 1024);
        g_free(contents);
    }
    g_remove(path.c_str());
    g_rmdir(dir);
    g_free(dir);

    const double median = pk::bench::median(times);
    const double cpuMedian = pk::bench::median(cpuTimes);
    const double peakMiB = (peak - rssBefore) / 1024.0;
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    std::printf("workbook 65535 x 24 cells: write median %.0f ms wall, %.0f ms processor, over %d writes "
                "(fill %.0f ms), file %s KiB, load average %.1f\n",
                median, cpuMedian, repetitions, fillMs, size.c_str(), load);
    std::printf("peak memory growth: %.1f MiB (peak resident %.1f MiB)\n", peakMiB, peak / 1024.0);
    std::printf("limits: write <= 1000 ms (processor): %s; peak growth <= 100 MiB: %s\n",
                cpuMedian <= 1000 ? "met" : "MISSED", peakMiB <= 100 ? "met" : "MISSED");
    return 0;
}
