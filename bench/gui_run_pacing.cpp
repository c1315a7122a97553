// A run in the GUI against the same run in parlotek-run, in the same
// benchmark run.
//
// A program of 2 000 `Command` lines with a pause of 10 ms each runs once in
// the real GUI (program and protocol windows open, started with F11) and
// once in parlotek-run, each against the simulated instrument, which logs
// the arrival time of every command. The two alternate, run by run. Printed:
// the time per line from the first command to the last (medians), the
// ratio GUI / parlotek-run (1.00 = the windows cost the run nothing; the aim
// is within 1 %), and the share of a core the GUI process used during its
// run (the aim is at most 15 %; the X server's own work is not counted).
//
// Needs a display and xdotool; without DISPLAY the program runs itself again
// under `xvfb-run -a`.
//
//   bench_gui_run_pacing [RUNS [LINES [PAUSE_MS]]]     (default 3, 2000, 10)
#include "app/app_state.h"
#include "bench/gui_run.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return pk::bench::rerunUnderXvfb(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int lines = argc > 2 ? std::max(10, std::atoi(argv[2])) : 2000;
    const int pauseMs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

    pk::bench::RunBench bench(pk::executableDirectory());
    if (!bench.ok()) {
        std::fprintf(stderr, "cannot prepare the program directory\n");
        return 1;
    }
    const std::string program = bench.program(lines, pauseMs);
    std::vector<double> guiLine, guiCpu, guiShare, runLine, runCpu, runShare;
    for (int r = 0; r < runs; ++r) {
        pk::bench::Pacing headless, gui;
        if (!bench.headless(program, lines, headless) || !bench.gui(program, lines, pauseMs, gui)) return 1;
        runLine.push_back(headless.perLine);
        runCpu.push_back(headless.cpu);
        runShare.push_back(headless.cpuShare);
        guiLine.push_back(gui.perLine);
        guiCpu.push_back(gui.cpu);
        guiShare.push_back(gui.cpuShare);
        std::fprintf(stderr, "run %d: parlotek-run %.3f ms/line, GUI %.3f ms/line, GUI CPU %.1f %%\n", r + 1,
                     headless.perLine * 1e3, gui.perLine * 1e3, gui.cpuShare * 100);
    }
    using pk::bench::median;
    std::printf("%d lines of %d ms against parlotek-sim, medians of %d runs\n", lines, pauseMs, runs);
    std::printf("  parlotek-run: %.3f ms per line (%.4fx the pause)  CPU %.2f s, %.1f %% of a core\n",
                median(runLine) * 1e3, median(runLine) * 1e3 / pauseMs, median(runCpu), median(runShare) * 100);
    std::printf("  GUI:          %.3f ms per line (%.4fx the pause)  CPU %.2f s, %.1f %% of a core\n",
                median(guiLine) * 1e3, median(guiLine) * 1e3 / pauseMs, median(guiCpu), median(guiShare) * 100);
    std::printf("  GUI / parlotek-run pacing: %.4f\n", median(guiLine) / median(runLine));
    return 0;
}
