// Runs a program in the real GUI and with parlotek-run against the simulated
// instrument, for the pacing benchmarks.
//
// The GUI runs from a program directory of its own (a copy of the binary, so
// it finds neither the build's configuration file nor leaves one there),
// with --demo: the simulated instrument it starts is a small script that
// runs parlotek-sim with an arrival log, the device settings are the bench's
// (no error queries), and the program is named on the command line, so the
// program and protocol windows are open. F11 goes to the program window
// through xdotool, as a user's key would. The time of each line is where the
// instrument received it; the CPU time is read from /proc while the program
// runs.
#pragma once

#include "bench/bench_common.h"
#include "serial/simulated_instrument.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pk::bench {

struct Pacing {
    double span = 0;      // first to last command at the instrument, s
    double perLine = 0;   // span / (lines - 1), s
    double cpu = 0;       // CPU time of the sending process during the run, s
    double cpuShare = 0;  // cpu / wall time of the run
    double wall = 0;      // from the start (exec or F11) to the last command, s
    std::vector<double> arrivals;
};

inline double monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

inline void writeExecutable(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

// Device settings of the simulated instrument without error queries.
inline void writeSimSettings(const std::string& path) {
    std::ofstream(path) << "VER=3\nDEVICE=Bench\nBAUD=9600\nDATA=8\nSTOP=1\nPARITY=0\nHANDSHAKE=0\n"
                           "INBUFFER=1024\nOUTBUFFER=1024\nINMAXSIGNS=60\nINTERM=13\nINRETRY=5\nOUTTERM=13\n"
                           "DELAYSHORT=15\nDELAYLONG=100\nDELAYERR=30\nERRQUERY=0\nERRQUERAS=*CLS\n"
                           "ERRGETCMD=SYST:ERR?\nERRGETSESR=*ESR?\nINSUBSTRINGS=0\nINSUBTERM=44\n";
}

// User + system CPU time of a running process, s (clock ticks of /proc).
inline double processCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // Fields after the name start with the state (field 3); utime is 14, stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
inline long processStatusKiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

inline std::vector<double> allArrivals(const std::string& log) {
    std::streamoff offset = 0;
    return arrivals(log, offset);
}

// Waits until the instrument has logged `count` commands, at most `timeout`
// seconds; the arrival times, empty on time-out.
inline std::vector<double> waitForArrivals(const std::string& log, std::size_t count, double timeout) {
    double end = monotonicNow() + timeout;
    std::streamoff offset = 0;
    std::vector<double> times;
    while (monotonicNow() < end) {
        std::vector<double> more = arrivals(log, offset);
        times.insert(times.end(), more.begin(), more.end());
        if (times.size() >= count) return times;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

inline bool fillPacing(Pacing& p, std::vector<double> times, std::size_t lines) {
    if (times.size() != lines || lines < 2) {
        std::fprintf(stderr, "expected %zu commands, the instrument logged %zu\n", lines, times.size());
        return false;
    }
    p.arrivals = std::move(times);
    p.span = p.arrivals.back() - p.arrivals.front();
    p.perLine = p.span / double(lines - 1);
    return true;
}

// The work place of a benchmark: a temporary directory with the programs,
// the stubs of the system commands and a program directory for the GUI.
class RunBench {
public:
    // `buildDir` holds parlotek, parlotek-run and parlotek-sim (with "/").
    explicit RunBench(std::string buildDir) : build_(std::move(buildDir)) {
        char tmpl[] = "/tmp/pk-bench-run-XXXXXX";
        work_ = mkdtemp(tmpl);
        mkdir((work_ + "/home").c_str(), 0755);
        mkdir((work_ + "/stubs").c_str(), 0755);
        mkdir((work_ + "/gui").c_str(), 0755);
        mkdir((work_ + "/gui/Devices").c_str(), 0755);
        // Port discovery's system commands: a terminal that runs the command,
        // an empty kernel log.
        writeExecutable(work_ + "/stubs/xterm", "[ \"$1\" = \"-e\" ] && shift\nexec sh -c \"$*\"");
        writeExecutable(work_ + "/stubs/dmesg", "true");
        writeExecutable(work_ + "/stubs/groups", "echo tester dialout");
        writeExecutable(work_ + "/stubs/sudo", "true");
        std::string copy = "cp '" + build_ + "parlotek' '" + work_ + "/gui/parlotek'";
        ok_ = std::system(copy.c_str()) == 0;
        // The instrument the demo starts, with its arrival log.
        writeExecutable(work_ + "/gui/parlotek-sim",
                        "exec '" + build_ + "parlotek-sim' --log=\"$PK_BENCH_SIM_LOG\" --log-times \"$@\"");
        writeSimSettings(work_ + "/gui/Devices/Parlotek-SIM.set");
        writeSimSettings(work_ + "/bench.set");
    }
    ~RunBench() { std::system(("rm -rf '" + work_ + "'").c_str()); }
    RunBench(const RunBench&) = delete;
    RunBench& operator=(const RunBench&) = delete;

    bool ok() const { return ok_; }
    const std::string& work() const { return work_; }

    // Writes the program of `lines` commands; returns its path.
    std::string program(int lines, int pauseMs) {
        std::string path = work_ + "/" + std::to_string(lines) + "x" + std::to_string(pauseMs) + ".run";
        writeClsProgram(path, lines, pauseMs);
        return path;
    }

    // parlotek-run on its own instrument.
    bool headless(const std::string& program, int lines, Pacing& p) {
        std::string log = work_ + "/headless.log";
        SimulatedInstrument sim(build_ + "parlotek-sim", {"--log=" + log, "--log-times"});
        if (!sim.running()) return false;
        double start = monotonicNow();
        pid_t runner = spawnProcess(
            {build_ + "parlotek-run", "--port", sim.devicePath(), "--settings", work_ + "/bench.set", program});
        if (runner < 0) return false;
        p.cpu = waitCpu(runner);
        std::vector<double> times = waitForArrivals(log, lines, 5);
        sim.stop();
        if (!fillPacing(p, times, lines)) return false;
        p.wall = p.arrivals.back() - start;
        p.cpuShare = p.cpu / p.wall;
        return true;
    }

    // The GUI with the program and protocol windows open; F11 starts it.
    bool gui(const std::string& program, int lines, int pauseMs, Pacing& p) {
        std::string log = work_ + "/gui.log";
        unlink(log.c_str());
        // Every run starts as the first: no configuration of an earlier one.
        unlink((work_ + "/gui/Parlotek.ini").c_str());
        pid_t pid = fork();
        if (pid == 0) {
            setenv("PATH", (work_ + "/stubs:" + std::getenv("PATH")).c_str(), 1);
            setenv("HOME", (work_ + "/home").c_str(), 1);
            setenv("PK_BENCH_SIM_LOG", log.c_str(), 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::string self = work_ + "/gui/parlotek";
            execl(self.c_str(), self.c_str(), "--demo", program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        bool done = false;
        std::string window = commandOutput("timeout 30 xdotool search --sync --onlyvisible --name "
                                           "'^Parlotek - Programm$' 2>/dev/null | head -n1");
        if (!window.empty()) {
            // The deferred start-up (400 ms after the windows) has passed.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            double cpu0 = processCpu(pid);
            double start = monotonicNow();
            std::system(("xdotool key --window " + window + " F11").c_str());
            double timeout = 30 + lines * pauseMs / 1000.0 * 3;
            std::vector<double> times = waitForArrivals(log, lines, timeout);
            double cpu1 = processCpu(pid);
            double end = monotonicNow();
            if (fillPacing(p, times, lines)) {
                p.cpu = cpu1 - cpu0;
                p.wall = p.arrivals.back() - start;
                p.cpuShare = p.cpu / (end - start);
                done = true;
            }
        } else {
            std::fprintf(stderr, "the program window did not appear\n");
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return done;
    }

private:
    std::string build_;
    std::string work_;
    bool ok_ = false;
};

} // namespace pk::bench
