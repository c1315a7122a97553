// Small helpers shared by the benchmark programs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pk::bench {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
inline long statusKiB(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The arrival times (first field of each line, seconds) of the "*CLS"
// commands the simulated instrument logged (--log-times) since `offset`,
// which moves to the log's end.
inline std::vector<double> arrivals(const std::string& log, std::streamoff& offset) {
    std::ifstream in(log);
    in.seekg(offset);
    std::vector<double> times;
    std::string line;
    while (std::getline(in, line))
        if (line.find("*CLS") != std::string::npos) times.push_back(std::atof(line.c_str()));
    in.clear();
    in.seekg(0, std::ios::end);
    offset = in.tellg();
    return times;
}

// A program of `lines` "*CLS" commands with `pauseMs` after each.
inline void writeClsProgram(const std::string& path, int lines, int pauseMs) {
    std::ofstream out(path);
    for (int i = 0; i < lines; ++i) out << "0\t*CLS\t" << pauseMs << "\t\n";
}

// Starts argv (argv[0] a path, or a name looked up on PATH). Its standard
// output goes to outputFile ("" leaves it where it is), its standard error
// too when withErrors. -1 when it could not be started.
inline pid_t spawnProcess(const std::vector<std::string>& argv, const std::string& outputFile = "/dev/null",
                          bool withErrors = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (withErrors)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, outputFile.c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the end of pid and returns the processor time it used, in
// seconds (user and system).
inline double waitCpu(pid_t pid) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// For a benchmark that needs a display and has none: runs the same program
// with the same arguments again under its own virtual X server (xvfb-run -a).
// Returns only when that cannot be done.
inline int rerunUnderXvfb(int argc, char** argv) {
    if (std::getenv("PK_BENCH_UNDER_XVFB")) {
        std::fprintf(stderr, "no display, even under xvfb-run\n");
        return 1;
    }
    setenv("PK_BENCH_UNDER_XVFB", "1", 1);
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                            const_cast<char*>("-screen 0 1280x1024x24"), self};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
}

} // namespace pk::bench
