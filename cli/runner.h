// The headless runner: runs a program against the devices with the same
// core as the GUI, for test stands and automation.
#pragma once

#include <string>
#include <vector>

namespace pk {

// Exit statuses of parlotek-run.
enum RunnerStatus : int {
    StatusCompleted = 0,   // the run reached its end
    StatusCheckFailed = 1, // the program check failed; nothing was sent
    StatusEndedEarly = 2,  // MsgBox answered No, permanent port error, loop or expression error, stopped
    StatusUsageError = 3,  // wrong options, unreadable files, a port that cannot be opened
};

struct RunnerOptions {
    struct Port {
        std::string device;       // a path, or "/dev/" + a name without "/" (or the link of a stable
                                  // name); empty for the simulated instrument
        std::string settingsFile; // *.set for this port; empty: 9600 8N1, no handshake
        bool simulated = false;   // --demo
    };
    std::vector<Port> ports;
    std::string program;    // PROGRAM.run
    std::string configFile; // --config
    std::string logFile;    // --log
    std::string xlsxFile;   // --xlsx: the spreadsheet output into this workbook
    std::string csvFile;    // --csv
    bool csvInternational = false; // --csv-international
    bool timestamps = false; // --timestamps
    bool trace = false;      // --trace
    std::string chartFile;  // --chart: FILE.png, .svg or .pdf
    int chartWidth = 1200, chartHeight = 800; // --chart-size WxH
    std::string chartColumns; // --chart-columns: header texts or numbers, ";"-separated
    bool answerYes = true;  // --answer
    int reconnectSeconds = 0; // --reconnect: how long a run waits for a lost device; 0 it ends at once
};

// Reads the command line. Returns -1 to go on, otherwise the exit status
// (after printing the help, the version or the error).
int parseRunnerOptions(const std::vector<std::string>& arguments, RunnerOptions& options);

// Runs the program; returns the exit status.
int runHeadless(const RunnerOptions& options, const std::vector<std::string>& arguments);

// The usage text of --help.
const char* runnerHelpText();

} // namespace pk
