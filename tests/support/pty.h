// Pseudo-terminals as serial devices for tests, and the simulated
// instrument parlotek-sim on one.
#pragma once

#include "serial/simulated_instrument.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace pk::test {

// A pseudo-terminal pair. The test holds the master side (the "device");
// the code under test opens slavePath() like a serial device file. The
// slave is put into raw mode (no echo, no LF to CR LF mapping) at once.
class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    // Writes to the master: the bytes arrive at the slave as input.
    bool send(std::string_view bytes);
    // Reads what the slave side wrote: up to `count` bytes, waiting at most
    // timeoutMs for them (less when they arrive earlier).
    std::string receive(std::size_t count, int timeoutMs = 2000);
    // Reads until `terminator` was received (included in the result) or the
    // time is up.
    std::string receiveUntil(std::string_view terminator, int timeoutMs = 2000);
    // Everything that arrives within timeoutMs.
    std::string drain(int timeoutMs = 100);

    // The terminal attributes the slave has now (what the code under test set).
    termios slaveAttributes() const;

    // Closes the master: the device is gone, as when an adapter is pulled out.
    void unplug();

  private:
    int master_ = -1;
    std::string slavePath_;
};

// Reads from a descriptor until `terminator` was received (included) or
// timeoutMs passed.
std::string readUntil(int fd, std::string_view terminator, int timeoutMs = 2000);

// parlotek-sim in its own process, started with `arguments` (besides the
// binary's path). The constructor waits for the device path it prints;
// the destructor stops it (SIGTERM) and waits for it.
// parlotek-sim from the build directory, stopped when the object goes away.
class SimProcess : public SimulatedInstrument {
  public:
    explicit SimProcess(std::vector<std::string> arguments = {}) : SimulatedInstrument(binary(), std::move(arguments)) {}
    bool ok() const { return running(); }
    // The binary's path in the build directory.
    static std::string binary();
};

// Runs a program with arguments, waits for it; returns its exit status and
// fills `output` with its standard output. -1 when it could not start.
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr, int timeoutMs = 10000);

} // namespace pk::test
