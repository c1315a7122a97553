/*
 * Starts a helper program and learns the pseudo-terminal path it serves from the first line it
 * prints. The output is read one byte at a time against a single deadline up to a newline, and the
 * pipe is then closed. Without a full line the child is stopped at once. stop() releases the
 * child, so later calls, the destructor's included, return -1.
 */
#include "serial/simulated_instrument.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace pk {

SimulatedInstrument::SimulatedInstrument(const std::string& program, std::vector<std::string> arguments,
                                         int timeoutMs) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int out = -1;
    StartOptions options;
    // The program is taken as given, not searched for in PATH.
    options.searchPath = false;
    options.captureOutput = true;
    options.endWithParent = true;
    options.discardErrors = false;
    child_ = startProcess(argv, options, &out);
    if (!child_.valid()) return;
    // The first line is the device path.
    std::string line;
    // One deadline covers the whole line: each poll waits only for the time that is left.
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
    if (!child_.valid()) return -1;
    int status = child_.stop();
    child_.release();
    return status;
}

} // namespace pk
