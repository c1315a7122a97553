// parlotek-sim: a simulated SCPI instrument on a pseudo-terminal.
//
// Creates a pseudo-terminal pair, prints the device path of its slave side
// as the first line of standard output and answers commands arriving there
// until SIGTERM, SIGINT or SIGHUP.

#include "serial/device_settings_file.h"
#include "sim/instrument.h"

#include <cerrno>
#include <ctime>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Printed unchanged by --help or -h, which then exits with status 0.
const char* helpText = "Usage: parlotek-sim [OPTION]...\n"
                       "A simulated measuring instrument with a SCPI-like command set on a\n"
                       "pseudo-terminal. Prints the device path (e.g. /dev/pts/3) as the first line\n"
                       "of standard output, then answers until it gets SIGTERM or SIGINT (Ctrl+C).\n"
                       "Open that path in Parlotek like a serial port (any baud rate, 8 data bits,\n"
                       "no parity). Clients may close and re-open the device at any time.\n"
                       "\n"
                       "Options:\n"
                       "  --input-terminator=CODES   what ends a received command, as decimal\n"
                       "                             character codes separated by \";\" (default 13,\n"
                       "                             carriage return; \"13;10\" for CR LF). Blanks,\n"
                       "                             tabs, CR and LF around a command are ignored,\n"
                       "                             so with CR a following LF does no harm.\n"
                       "  --output-terminator=CODES  appended to every answer (default 13)\n"
                       "  --delay=MS                 wait MS milliseconds before each answer\n"
                       "                             (default 0)\n"
                       "  --log=FILE                 write every received command line to FILE,\n"
                       "                             one per line\n"
                       "  --log-times                put the time of arrival in front of each\n"
                       "                             logged line: seconds of the monotonic clock\n"
                       "                             with microseconds and a blank (for timing)\n"
                       "  --link=PATH                also make PATH a symbolic link to the device\n"
                       "                             (removed at exit)\n"
                       "  --help                     show this help and exit\n"
                       "  --version                  show the version and exit\n"
                       "\n"
                       "Commands (letter case does not matter; long or short forms, e.g. MEAS or\n"
                       "MEASURE; several commands in one line separated by \";\", their answers\n"
                       "then joined by \";\"):\n"
                       "  *IDN?              identity: Parlotek,SIM-1,0,1.0\n"
                       "  *RST               reset: source voltage 0\n"
                       "  *CLS               clear the error queue and the event status register\n"
                       "  *ESR?              event status register (decimal); reading clears it.\n"
                       "                     Bit 32 command error, 16 execution error\n"
                       "  *OPC?              1\n"
                       "  *TST?              0 (self test passed)\n"
                       "  SYSTem:ERRor[:NEXT]?  next error-queue entry, 0,\"No error\" when empty\n"
                       "  SYSTem:CLEar       clear the error queue\n"
                       "  SYSTem:VERSion?    1999.0\n"
                       "  MEASure:VOLTage[:DC]?  a reading close to the source voltage that\n"
                       "                     changes with every reading, e.g. 5.0003\n"
                       "  MEASure:ALL?       three values separated by commas: 1.234,5.678,9.012\n"
                       "  [SOURce:]VOLTage <v>   set the source voltage (-1000 to 1000)\n"
                       "  [SOURce:]VOLTage?  the source voltage, e.g. 5.0000 (5 at start)\n"
                       "\n"
                       "Errors go into the error queue (at most 10 entries; then the last one\n"
                       "reads -350,\"Queue overflow\"):\n"
                       "  -113,\"Undefined header\"   unknown command (ESR bit 32)\n"
                       "  -109,\"Missing parameter\"  VOLT without a value (ESR bit 32)\n"
                       "  -104,\"Data type error\"    VOLT with a value that is not a number (bit 32)\n"
                       "  -222,\"Data out of range\"  VOLT beyond +-1000 (ESR bit 16)\n"
                       "\n"
                       "Exit status: 0 after a signal, 1 when the pseudo-terminal cannot be made,\n"
                       "2 for a wrong option.\n";

// These defaults apply when an option is not given; both terminators are byte strings and may be
// longer than one character, e.g. CR LF.
struct Options {
    std::string inputTerminator = "\r";
    std::string outputTerminator = "\r";
    int delayMs = 0;
    std::string logFile;
    bool logTimes = false;
    std::string link;
};

// Value of "--name=value" or of "--name value" (then advances i).
bool optionValue(int argc, char** argv, int& i, const char* name, std::string& value) {
    std::string arg = argv[i];
    std::string prefix = std::string("--") + name;
    if (arg == prefix) {
        // A bare "--name" as the last argument has no value; the false result makes main report
        // the argument as unknown or missing its value.
        if (i + 1 >= argc) return false;
        value = argv[++i];
        return true;
    }
    // Starts-with test: rfind at position 0 only finds the prefix at the very start, so
    // "--delay=5" gives "5".
    if (arg.rfind(prefix + "=", 0) == 0) {
        value = arg.substr(prefix.size() + 1);
        return true;
    }
    return false;
}

int usageError(const std::string& what) {
    std::fprintf(stderr, "parlotek-sim: %s\nTry 'parlotek-sim --help'.\n", what.c_str());
    return 2;
}

// Writes all bytes to the non-blocking master, waiting a little when the
// other side does not read; gives up (drops the rest) after a second.
void writeAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the pseudo-terminal's buffer is full because the client does not read. Each
        // wait lasts up to a second, so a reader that drains slowly keeps the write going; only a
        // full second without room drops the rest.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0) return;
            continue;
        }
        // A zero result or any other error also drops the rest of the answer without a report.
        return;
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        if (arg == "--help" || arg == "-h") {
            std::fputs(helpText, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("parlotek-sim %s\n", PARLOTEK_VERSION);
            return 0;
        } else if (optionValue(argc, argv, i, "input-terminator", value)) {
            options.inputTerminator = pk::codesToTerminator(value);
            // With an empty terminator pending.find would return position 0 every time, and the
            // line loop below would never consume input.
            if (options.inputTerminator.empty()) return usageError("the input terminator must not be empty");
        } else if (optionValue(argc, argv, i, "output-terminator", value)) {
            // Unlike the input terminator, this one is not checked for emptiness.
            options.outputTerminator = pk::codesToTerminator(value);
        } else if (optionValue(argc, argv, i, "delay", value)) {
            char* end = nullptr;
            // "-5", "5ms", an empty value and values over 600000 are refused; a value too large
            // for long comes back as LONG_MAX and fails the range check.
            long ms = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || ms < 0 || ms > 600000)
                return usageError("--delay needs milliseconds from 0 to 600000");
            options.delayMs = static_cast<int>(ms);
        } else if (optionValue(argc, argv, i, "log", value)) {
            options.logFile = value;
        } else if (std::string(argv[i]) == "--log-times") {
            options.logTimes = true;
        } else if (optionValue(argc, argv, i, "link", value)) {
            options.link = value;
        } else {
            return usageError("unknown option or missing value: " + arg);
        }
    }

    // With SIGPIPE ignored, a write to a closed peer returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    // The stop signals are blocked so they are not delivered asynchronously; they stay pending and
    // make the signalfd readable, which the main loop polls beside the master.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);

    // Non-blocking, so read and write never stall the loop; writeAll relies on EAGAIN to notice a
    // full buffer.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128] = {};
    // The checks run in order and stop at the first failure; signalfd's result is only tested
    // here, after the pseudo-terminal was opened.
    if (master < 0 || signals < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        std::fprintf(stderr, "parlotek-sim: cannot create a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // The simulator keeps the slave open itself, so the device stays usable
    // while no client has it open and a client can close and re-open it.
    int keeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keeper < 0) {
        std::fprintf(stderr, "parlotek-sim: cannot open %s: %s\n", name, std::strerror(errno));
        return 1;
    }
    // Raw mode turns off echo and line processing on the slave: with echo on, answers written to
    // the master would come back from it and be read as commands, and newline translation would
    // alter the bytes. If tcgetattr fails the settings are left as they are.
    termios raw{};
    if (tcgetattr(keeper, &raw) == 0) {
        cfmakeraw(&raw);
        cfsetispeed(&raw, B9600);
        cfsetospeed(&raw, B9600);
        tcsetattr(keeper, TCSANOW, &raw);
    }

    std::FILE* log = nullptr;
    if (!options.logFile.empty()) {
        // Mode "w" empties an existing log file.
        log = std::fopen(options.logFile.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "parlotek-sim: cannot write %s: %s\n", options.logFile.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    if (!options.link.empty()) {
        ::unlink(options.link.c_str());
        if (symlink(name, options.link.c_str()) != 0) {
            std::fprintf(stderr, "parlotek-sim: cannot link %s: %s\n", options.link.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    // The flush matters when standard output is a pipe: it is then fully buffered, and a program
    // waiting for the path on the first line would not get it until exit.
    std::printf("%s\n", name);
    std::fflush(stdout);

    pk::sim::Instrument instrument;
    std::string pending;
    // Upper bound for bytes kept without a terminator; beyond it they are discarded at the end of
    // a pass.
    constexpr std::size_t maxPending = 65536;
    bool running = true;
    while (running) {
        pollfd p[2] = {{master, POLLIN, 0}, {signals, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The signal is tested before the master, so a stop wins even when input is waiting; it is
        // not read from the signalfd because the loop ends anyway.
        if (p[1].revents & POLLIN) break;
        if (!(p[0].revents & POLLIN)) continue;
        char buf[512];
        ssize_t n = ::read(master, buf, sizeof buf);
        // With no data or a read error the loop just polls again.
        if (n <= 0) continue;
        pending.append(buf, static_cast<std::size_t>(n));

        std::size_t end;
        // Every complete line in the buffer is handled before the next read. With terminator "\r",
        // "*IDN?\r\nVOLT 3\r" yields "*IDN?" and "\nVOLT 3", the latter trimmed to "VOLT 3" below;
        // an unterminated rest stays in pending.
        while (running && (end = pending.find(options.inputTerminator)) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + options.inputTerminator.size());
            // Surrounding blanks and line ends are no part of the command.
            auto first = line.find_first_not_of(" \t\r\n");
            // A line of only blanks and line ends is neither logged nor executed.
            if (first == std::string::npos) continue;
            line = line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
            if (log) {
                if (options.logTimes) {
                    timespec now{};
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    // E.g. 12 s and 345000 ns print as "12.000345 ".
                    std::fprintf(log, "%ld.%06ld ", long(now.tv_sec), now.tv_nsec / 1000);
                }
                std::fprintf(log, "%s\n", line.c_str());
                std::fflush(log);
            }
            std::string answer = instrument.execute(line);
            // Commands without an answer send nothing, not even the output terminator.
            if (answer.empty()) continue;
            if (options.delayMs > 0) {
                // The delay waits on the signalfd, so a stop signal during it ends the program at
                // once without sending the answer; clearing running also stops this line loop.
                pollfd s{signals, POLLIN, 0};
                if (poll(&s, 1, options.delayMs) > 0) running = false;
            }
            if (running) writeAll(master, answer + options.outputTerminator);
        }
        // Checked only after all complete lines are taken out, so only an unterminated rest over
        // 64 KiB is discarded.
        if (pending.size() > maxPending) pending.clear(); // garbage without terminator
    }

    // Cleanup runs when the loop ends through a stop signal or a poll error; the exit status is 0
    // in both cases.
    if (!options.link.empty()) ::unlink(options.link.c_str());
    if (log) std::fclose(log);
    ::close(keeper);
    ::close(master);
    return 0;
}
