// The instrument parlotek-sim simulates: a small SCPI device with an
// identity, a voltage source and meter, the IEEE 488.2 event status
// register and an error queue.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace pk::sim {

class Instrument {
  public:
    // Executes one received command line. Several commands may be given
    // separated by ";". Returns the answer message: the answers of the
    // queries in the line joined by ";", empty when nothing is to be sent.
    std::string execute(std::string_view line);

    // Event status register bits.
    static constexpr int QueryError = 4;
    static constexpr int ExecutionError = 16;
    static constexpr int CommandError = 32;

    static constexpr int maxErrors = 10;

  private:
    // Executes one command; appends a query's answer to `answers`.
    void command(std::string_view text, std::string& answers);
    void pushError(int code, std::string_view text, int esrBit);
    std::string measureVoltage();

    std::deque<std::string> errors_;
    int esr_ = 0;
    double voltage_ = 5.0; // source setting, volts
    unsigned readings_ = 0;
};

// Whether a received program header matches a command pattern written in
// SCPI notation: nodes separated by ":", each node's upper-case letters
// its short form ("MEASure:VOLTage:DC?"); matching ignores letter case; a
// leading ":" of the header is allowed.
bool headerMatches(std::string_view header, std::string_view pattern);

} // namespace pk::sim
