// The run engine's overhead beside the physical limit, on the same machine
// in the same run.
//
// A program of 200 `Command` lines with a pause of 10 ms each is run by
// parlotek-run against the simulated instrument; a plain C loop writes the
// same 200 commands to the same instrument with a 10 ms nanosleep after each.
// The instrument logs the arrival time of every command, so both are timed
// at the same place: the span from the first command to the last, scaled to
// 200 lines, divided by the prescribed 2 s. CPU time is the user + system
// time of the process that sent the commands. The two alternate, run by run;
// the figures are medians.
//
//   bench_run_engine_overhead [RUNS]     (default 7, at least 5)
#include "app/app_state.h"
#include "bench/bench_common.h"
#include "serial/simulated_instrument.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using pk::bench::median;
using pk::bench::spawnProcess;
using pk::bench::waitCpu;

constexpr int lines = 200;
constexpr int pauseMs = 10;

struct Sample {
    double ratio; // span scaled to 200 lines / 2 s
    double cpu;   // seconds
};

double ratioOf(const std::vector<double>& t) {
    if (t.size() != lines) {
        std::fprintf(stderr, "expected %d commands, the instrument logged %zu\n", lines, t.size());
        std::exit(1);
    }
    double span = t.back() - t.front();
    return span * lines / (lines - 1) / (lines * pauseMs / 1000.0);
}

// The plain loop, in a process of its own so its CPU time can be read.
pid_t plainLoop(const std::string& device) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) _exit(1);
    termios t{};
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &t);
    const char command[] = "*CLS\r";
    for (int i = 0; i < lines; ++i) {
        if (write(fd, command, sizeof command - 1) < 0) _exit(1);
        timespec pause{0, pauseMs * 1000000L};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }
    close(fd);
    _exit(0);
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    const std::string dir = pk::executableDirectory();
    char workTemplate[] = "/tmp/pk-bench-XXXXXX";
    const std::string work = mkdtemp(workTemplate);
    const std::string program = work + "/200-commands.run";
    pk::bench::writeClsProgram(program, lines, pauseMs);
    const std::string log = work + "/received.log";
    pk::SimulatedInstrument sim(dir + "parlotek-sim", {"--log=" + log, "--log-times"});
    const std::string device = sim.devicePath();
    if (!sim.running()) {
        std::fprintf(stderr, "cannot start %sparlotek-sim\n", dir.c_str());
        return 1;
    }

    std::streamoff offset = 0;
    std::vector<double> engineRatio, engineCpu, loopRatio, loopCpu;
    for (int r = 0; r < runs; ++r) {
        pid_t runner = spawnProcess({dir + "parlotek-run", "--port", device, program});
        engineCpu.push_back(waitCpu(runner));
        usleep(50000); // the instrument logs the last command
        engineRatio.push_back(ratioOf(pk::bench::arrivals(log, offset)));

        loopCpu.push_back(waitCpu(plainLoop(device)));
        usleep(50000);
        loopRatio.push_back(ratioOf(pk::bench::arrivals(log, offset)));
    }
    sim.stop();
    std::string cleanup = "rm -rf '" + work + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", work.c_str());

    std::printf("200 commands, 10 ms pause each, against parlotek-sim; medians of %d runs\n", runs);
    std::printf("  %-28s wall / prescribed 2 s: %.4f   CPU: %.3f s\n", "parlotek-run (run engine)", median(engineRatio),
                median(engineCpu));
    std::printf("  %-28s wall / prescribed 2 s: %.4f   CPU: %.3f s\n", "plain C loop (nanosleep)", median(loopRatio),
                median(loopCpu));
    std::printf("  engine / loop: wall %.4f, CPU %.2f\n", median(engineRatio) / median(loopRatio),
                median(engineCpu) / std::max(median(loopCpu), 1e-6));
    return 0;
}
