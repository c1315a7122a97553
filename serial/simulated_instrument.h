// A simulated instrument for trying Parlotek without hardware: starts
// `parlotek-sim` (next to the program), which answers on a pseudo-terminal,
// and stops it again when the object goes away. It also ends when the
// program ends in any other way (a crash, SIGKILL), and when it ends by
// itself the event loop reaps it.
#pragma once

#include "base/process.h"

#include <string>
#include <vector>

namespace pk {

class SimulatedInstrument {
public:
    // Starts `program` with `arguments` and waits (at most timeoutMs) for the
    // device path it prints on its first line.
    explicit SimulatedInstrument(const std::string& program, std::vector<std::string> arguments = {},
                                 int timeoutMs = 5000);
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    // False once it has ended, also when something else ended it.
    bool running() const { return child_.running() && !devicePath_.empty(); }
    // "/dev/pts/N"; empty when the instrument could not be started.
    const std::string& devicePath() const { return devicePath_; }
    // The device name as the port table holds it: the path without "/dev/".
    std::string deviceName() const;
    int pid() const { return child_.running() ? child_.pid() : -1; }
    // Stops the instrument (SIGTERM) and waits for it; returns its wait
    // status, -1 when it was not running.
    int stop();

private:
    ChildProcess child_;
    std::string devicePath_;
};

} // namespace pk
