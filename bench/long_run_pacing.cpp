// The pace of a long run against a short one, in the same benchmark run:
// whether each line costs more the more protocol rows there are.
//
// A program of 1 000 `Command` lines and one of 60 000, each with the same
// pause, run by parlotek-run (and with --gui also in the GUI, program and
// protocol windows open) against the simulated instrument, which logs the
// arrival of every command. Printed per setting: the time per line of the
// short run, of the long run as a whole and of its last 1 000 lines, and the
// long run's pace over the short one's (1.00 = no cost per row; the aim is
// within 1 %).
//
// 60 000 lines of 10 ms (the shortest pause a program line can have) take
// ten minutes per run; fewer lines show a growth sooner, if less of it.
// The GUI setting needs a display and xdotool; without DISPLAY the program
// runs itself again under `xvfb-run -a`.
//
//   bench_long_run_pacing [LINES [PAUSE_MS [--gui]]]     (default 60000, 10)
#include "app/app_state.h"
#include "bench/gui_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Seconds per line over the last `count` lines.
double tailPace(const std::vector<double>& t, std::size_t count) {
    count = std::min(count, t.size() - 1);
    return (t.back() - t[t.size() - 1 - count]) / double(count);
}

} // namespace

int main(int argc, char** argv) {
    const bool gui = argc > 3 && std::strcmp(argv[3], "--gui") == 0;
    const char* display = std::getenv("DISPLAY");
    if (gui && (!display || !*display)) return pk::bench::rerunUnderXvfb(argc, argv);
    const int lines = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 60000;
    const int pauseMs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    constexpr int shortLines = 1000;

    pk::bench::RunBench bench(pk::executableDirectory());
    if (!bench.ok()) {
        std::fprintf(stderr, "cannot prepare the program directory\n");
        return 1;
    }
    const std::string shortProgram = bench.program(shortLines, pauseMs);
    const std::string longProgram = bench.program(lines, pauseMs);
    std::printf("%d and %d lines of %d ms against parlotek-sim\n", shortLines, lines, pauseMs);
    std::fflush(stdout);
    for (bool inGui : {false, true}) {
        if (inGui && !gui) break;
        pk::bench::Pacing a, b;
        bool ok = inGui ? bench.gui(shortProgram, shortLines, pauseMs, a) && bench.gui(longProgram, lines, pauseMs, b)
                        : bench.headless(shortProgram, shortLines, a) && bench.headless(longProgram, lines, b);
        if (!ok) return 1;
        const double last = tailPace(b.arrivals, shortLines);
        std::printf("  %-13s %d lines: %.4f ms per line; %d lines: %.4f ms per line, the last %d: %.4f ms\n",
                    inGui ? "GUI:" : "parlotek-run:", shortLines, a.perLine * 1e3, lines, b.perLine * 1e3,
                    shortLines, last * 1e3);
        std::printf("  %-13s long / short: %.4f (last %d lines: %.4f); CPU %.1f %% / %.1f %% of a core\n", "",
                    b.perLine / a.perLine, shortLines, last / a.perLine, a.cpuShare * 100, b.cpuShare * 100);
        std::fflush(stdout);
    }
    return 0;
}
