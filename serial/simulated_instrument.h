// A simulated instrument for trying Parlotek without hardware: starts
// `parlotek-sim` (next to the program), which answers on a pseudo-terminal,
// and stops it again when the object goes away.
#pragma once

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

    bool running() const { return pid_ > 0 && !devicePath_.empty(); }
    // "/dev/pts/N"; empty when the instrument could not be started.
    const std::string& devicePath() const { return devicePath_; }
    // The device name as the port table holds it: the path without "/dev/".
    std::string deviceName() const;
    int pid() const { return pid_; }
    // Stops the instrument (SIGTERM) and waits for it; returns its wait
    // status, -1 when it was not running.
    int stop();

private:
    int pid_ = -1;
    std::string devicePath_;
};

} // namespace pk
