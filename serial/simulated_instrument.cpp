#include "serial/simulated_instrument.h"

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pk {

SimulatedInstrument::SimulatedInstrument(const std::string& program, std::vector<std::string> arguments,
                                         int timeoutMs) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    GPid pid = 0;
    int out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                  nullptr, &out, nullptr, &error)) {
        g_clear_error(&error);
        return;
    }
    pid_ = pid;
    // The first line is the device path.
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) break;
        char c;
        ssize_t n = read(out, &c, 1);
        if (n <= 0) break;
        if (c == '\n') {
            devicePath_ = line;
            break;
        }
        line += c;
    }
    close(out);
    if (devicePath_.empty()) stop();
}

SimulatedInstrument::~SimulatedInstrument() { stop(); }

std::string SimulatedInstrument::deviceName() const {
    const std::string prefix = "/dev/";
    return devicePath_.starts_with(prefix) ? devicePath_.substr(prefix.size()) : devicePath_;
}

int SimulatedInstrument::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

} // namespace pk
