// The pace of a run with the spreadsheet output against the same run
// without it, on the same machine in the same run.
//
// A program of 200 `Query` lines (10 ms pause, 10 ms answer delay) is run by
// parlotek-run against the simulated instrument, once plain and once with
// --xlsx (every answer also goes into the workbook, which is written at the
// start and at the end of the run in the background). The instrument logs
// the arrival time of every query, so both are timed at the same place: the
// span from the first query to the last. The two alternate, run by run; the
// figures are medians, and the ratio is with / without.
//
//   bench_sheet_pacing [RUNS]     (default 7, at least 3)
#include "app/app_state.h"
#include "bench/bench_common.h"
#include "serial/simulated_instrument.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using pk::bench::median;
using pk::bench::spawnProcess;

constexpr int lines = 200;

int runToEnd(const std::vector<std::string>& argv) {
    pid_t pid = spawnProcess(argv);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return status;
}

// The span of the queries logged since `offset`, in seconds.
double span(const std::string& log, std::streamoff& offset) {
    std::ifstream in(log);
    in.seekg(offset);
    std::vector<double> times;
    std::string line;
    while (std::getline(in, line))
        if (line.find("VOLT?") != std::string::npos) times.push_back(std::atof(line.c_str()));
    in.clear();
    in.seekg(0, std::ios::end);
    offset = in.tellg();
    if (times.size() != lines) {
        std::fprintf(stderr, "expected %d queries, the instrument logged %zu\n", lines, times.size());
        std::exit(1);
    }
    return times.back() - times.front();
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
    const std::string dir = pk::executableDirectory();
    char workTemplate[] = "/tmp/pk-bench-XXXXXX";
    const std::string work = mkdtemp(workTemplate);
    const std::string program = work + "/200-queries.run";
    {
        std::ofstream out(program);
        for (int i = 0; i < lines; ++i) out << "1\tVOLT?\t10\t\n";
    }
    // The instrument's settings with a short answer delay and no status queries.
    const std::string settings = work + "/fast.set";
    {
        std::ifstream in(dir + "Devices/Parlotek-SIM.set");
        std::ofstream out(settings);
        std::string line;
        while (std::getline(in, line)) {
            if (line.starts_with("DELAYLONG=")) line = "DELAYLONG=10";
            if (line.starts_with("ERRQUERY=")) line = "ERRQUERY=0";
            out << line << "\n";
        }
    }
    const std::string log = work + "/received.log";
    pk::SimulatedInstrument sim(dir + "parlotek-sim", {"--log=" + log, "--log-times"});
    if (!sim.running()) {
        std::fprintf(stderr, "cannot start %sparlotek-sim\n", dir.c_str());
        return 1;
    }
    const std::string device = sim.devicePath();
    const std::vector<std::string> plain{dir + "parlotek-run", "--port", device, "--settings", settings, program};
    std::vector<std::string> withSheet = plain;
    withSheet.insert(withSheet.end() - 1, {"--xlsx", work + "/series.xlsx"});

    std::streamoff offset = 0;
    std::vector<double> without, with, ratios;
    for (int r = 0; r < runs; ++r) {
        if (runToEnd(plain) != 0) return 1;
        usleep(50000);
        without.push_back(span(log, offset));
        if (runToEnd(withSheet) != 0) return 1;
        usleep(50000);
        with.push_back(span(log, offset));
        ratios.push_back(with.back() / without.back());
    }
    sim.stop();
    std::string cleanup = "rm -rf '" + work + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", work.c_str());

    const double ratio = median(ratios);
    std::printf("200 queries (10 ms pause, 10 ms answer delay) against parlotek-sim; medians of %d runs\n", runs);
    std::printf("  without spreadsheet output: %.3f s from the first query to the last\n", median(without));
    std::printf("  with --xlsx:                %.3f s\n", median(with));
    std::printf("  with / without: %.4f (limit 1.01: %s)\n", ratio, ratio <= 1.01 ? "met" : "MISSED");
    return 0;
}
