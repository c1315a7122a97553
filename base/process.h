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
// its standard output. Standard error is discarded. The program runs with
// LC_ALL=C, so what it prints can be parsed whatever the user's language.
ProcessResult runAndWait(const std::vector<std::string>& argv);

struct StartOptions {
    bool searchPath = true;      // argv[0] without "/" is looked up on PATH
    bool captureOutput = false;  // standard output through a pipe (see startProcess)
    bool endWithParent = false;  // the child gets SIGTERM when this process ends, however it ends
    bool discardErrors = true;   // standard error to /dev/null; otherwise this process's
};

// A started child that is not waited for. It is reaped by the event loop as
// soon as it ends (no zombie stays behind), whether or not a handle to it
// still exists.
class ChildProcess {
public:
    ChildProcess() = default;
    bool valid() const { return state_ != nullptr; }
    bool running() const;
    int pid() const;
    void kill(); // SIGTERM, if still running
    // Ends the child (SIGTERM) and waits for it, without the event loop.
    // Returns its wait status; -1 for an invalid handle. For a child that
    // has already ended and been reaped, its wait status then.
    int stop();
    void release() { state_.reset(); }

private:
    struct State;
    std::shared_ptr<State> state_;
    friend ChildProcess startProcess(const std::vector<std::string>&, const StartOptions&, int*);
};

// Starts argv[0] without waiting; an invalid handle when it cannot be
// started. Standard output goes to /dev/null, unless
// options.captureOutput: then *output receives the reading end of a pipe
// from the child's standard output, which the caller closes.
ChildProcess startProcess(const std::vector<std::string>& argv, const StartOptions& options = {},
                          int* output = nullptr);

// Runs argv[0] without blocking the event loop and calls `ended` from the
// loop once it has ended, or once the loop runs again when it could not be
// started (the caller learns which from the argument). Output is discarded.
// With cLocale the program runs with LC_ALL=C (what it writes for the
// program to read does not depend on the user's language); otherwise in the
// user's language (a terminal in which the user answers a password prompt).
void runInBackground(const std::vector<std::string>& argv, std::function<void(bool started)> ended,
                     bool cLocale = true);

} // namespace pk
