// Starting external programs (terminal, PDF viewer, beep, xdg-mime, groups).
//
// Programs are found on PATH. Arguments are passed as they are (no shell),
// so a caller that wants a shell command line hands it to a program that runs
// one (xterm -e "...") and quotes paths inside it with shellQuote.
// Children that are not waited for are reaped in the background; reaping
// touches nothing but the child's own handle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pk {

struct ProcessResult {
    bool started = false; // false: the program could not be started
    int exitStatus = -1;  // exit status when it ended normally
    std::string output;   // standard output, when collected
};

// Runs argv[0] with the other arguments, waits for it to end and collects
// its standard output. Standard error is discarded.
ProcessResult runAndWait(const std::vector<std::string>& argv);

// A started child that is not waited for.
class ChildProcess {
public:
    ChildProcess() = default;
    bool valid() const { return state_ != nullptr; }
    bool running() const;
    int pid() const;
    void kill(); // SIGTERM, if still running
    void release() { state_.reset(); }

private:
    struct State;
    std::shared_ptr<State> state_;
    friend ChildProcess startProcess(const std::vector<std::string>& argv);
};

// Starts argv[0] without waiting; an invalid handle when it cannot be started.
ChildProcess startProcess(const std::vector<std::string>& argv);

// Runs argv[0] without blocking the event loop and calls `ended` from the
// loop once it has ended, or once the loop runs again when it could not be
// started (the caller learns which from the argument). Output is discarded.
void runInBackground(const std::vector<std::string>& argv, std::function<void(bool started)> ended);

} // namespace pk
