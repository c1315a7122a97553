/*
 * Parses the headless runner's command line into RunnerOptions and supplies its help text.
 * parseRunnerOptions walks the arguments once, in order. Flags set booleans, and value options
 * take an inline "=value" or else the next argument. Each --port or --demo appends a port slot,
 * and a --settings that follows applies to that slot; the single bare argument names the program.
 * The function returns -1 when the run may go ahead, or a status for main to exit with after help,
 * version or a usage error printed to stderr.
 */
#include "cli/runner.h"

#include "chart/chart_render.h"

#include "serial/stable_names.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace pk {

// The user-facing contract of parseRunnerOptions: option names, value forms, ranges and exit
// statuses. The option list needs changing together with the parser.
const char* runnerHelpText() {
    return "Usage: parlotek-run [OPTION]... PROGRAM.run\n"
           "Runs a Parlotek program (*.run) against serial devices without a display:\n"
           "the same checks, timing, device exchange and protocol as the program\n"
           "window's start button [F11].\n"
           "\n"
           "Options:\n"
           "  --port DEVICE        adds the next port slot (slot 0 first); a name without\n"
           "                       \"/\" gets \"/dev/\" in front (ttyUSB0 is /dev/ttyUSB0);\n"
           "                       rfc2217://HOST:PORT and tcp://HOST:PORT reach a port of\n"
           "                       a network serial server (ser2net, RS-232/Ethernet);\n"
           "                       a stable name of /dev/serial/by-id (or by-path), as a\n"
           "                       path or by its name alone, binds the slot to the\n"
           "                       adapter: it opens what the name points to now\n"
           "  --settings FILE.set  the device settings of the port before it (without one:\n"
           "                       9600 baud, 8 data bits, 1 stop bit, no parity, no\n"
           "                       handshake, the other values of an empty device page)\n"
           "  --demo               adds a port slot connected to a simulated instrument\n"
           "                       (parlotek-sim), started and stopped by the runner\n"
           "  --config FILE        takes the protocol and application options (sections\n"
           "                       [PROTOKOLL] and [APPLIKATION]) from a file in the form of\n"
           "                       Parlotek.ini (default: the user's Parlotek.ini when\n"
           "                       there is one, as the GUI keeps it: beside a portable\n"
           "                       program, else $XDG_CONFIG_HOME/parlotek/; otherwise the\n"
           "                       options as the settings window starts with them: list\n"
           "                       protocol)\n"
           "  --log FILE           writes the protocol at the end to FILE (replaced), in the\n"
           "                       protocol-file form of the layout in effect (ISO-8859-15)\n"
           "  --xlsx FILE          spreadsheet output: every query, answer and Write value\n"
           "                       also goes into the workbook FILE (replaced; \".xlsx\"\n"
           "                       appended when missing), laid out as the configuration's\n"
           "                       spreadsheet frame says (default: the answers as text,\n"
           "                       one per row, from A1); written at the start, at every\n"
           "                       autosave and at the end, each time whole\n"
           "  --csv FILE           writes the protocol at the end to FILE as CSV (UTF-8):\n"
           "                       \";\" between fields and \",\" as decimal mark\n"
           "  --csv-international  CSV with \",\" between fields and \".\" as decimal mark\n"
           "  --timestamps         list rows get the local time (with milliseconds) in a\n"
           "                       first column\n"
           "  --trace              writes every byte sent (\"> \") and received (\"< \") in\n"
           "                       hexadecimal to standard error, control bytes named\n"
           "  --answer yes|no      how every MsgBox question is answered (default yes)\n"
           "  --reconnect SECONDS  when a device is lost during the run, waits at most\n"
           "                       SECONDS for it to come back (its file or its stable\n"
           "                       name reappears, a network port connects again), opens\n"
           "                       it with the same settings, repeats the line that found\n"
           "                       it gone and goes on; otherwise the run ends (status 2)\n"
           "  --chart FILE         draws the chart of the protocol at the end to FILE, a\n"
           "                       PNG, SVG or PDF picture by its extension: the table's\n"
           "                       columns over the row number, or in the list protocol\n"
           "                       the answers of the first query over their arrival time\n"
           "  --chart-size WxH     the chart's size in pixels (default 1200x800)\n"
           "  --chart-columns LIST the table columns to draw, header texts or numbers\n"
           "                       separated by \";\" (default: every column with numbers);\n"
           "                       in the list protocol the query to draw\n"
           "  --help               shows this help\n"
           "  --version            shows the version\n"
           "\n"
           "Slot 0 is the current port. Every port is assigned and opened as\n"
           "\"Porteinstell. \u00fcbernehmen\" does; then the program is checked and run.\n"
           "\n"
           "Standard output: each row of the list protocol, its columns joined by tabs,\n"
           "once it is complete (nothing in table mode or with the protocol off).\n"
           "Standard error: every message box as title, \": \", text, and an empty line.\n"
           "A PauseOn line waits for Enter when standard input is a terminal and goes on\n"
           "at once otherwise. Ctrl+C (and SIGTERM, SIGHUP) stops the run like the stop\n"
           "button [F12]; the protocol so far is still written.\n"
           "\n"
           "Exit status:\n"
           "  0  the run reached its end\n"
           "  1  the program check failed (nothing was sent)\n"
           "  2  the run ended early (a MsgBox answered No, a permanent port error, a\n"
           "     device no longer reachable, a lost network connection, a loop or\n"
           "     expression error, stopped)\n"
           "  3  a usage or file error (an unreadable program, settings or configuration\n"
           "     file, a port that cannot be opened, a protocol file that cannot be\n"
           "     written)\n"
           "  128+N  stopped by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP)\n";
}

namespace {

// Prints the message and a hint to stderr and returns the usage status, which parseRunnerOptions
// passes straight back to main as the exit status.
int usageError(const std::string& message) {
    std::fprintf(stderr, "parlotek-run: %s\nTry 'parlotek-run --help'.\n", message.c_str());
    return StatusUsageError;
}

} // namespace

int parseRunnerOptions(const std::vector<std::string>& arguments, RunnerOptions& options) {
    // Index 0 is the program's own name and is skipped.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string arg = arguments[i];
        std::string value;
        bool inlineValue = false;
        // Splits "--name=value" at the first '=', so "--port=ttyS0" gives arg "--port" and value
        // "ttyS0". A value given to a flag, as in "--trace=x", is dropped and the flag still takes
        // effect.
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            inlineValue = true;
        }
        // An inline value takes precedence. Otherwise the next argument is consumed by advancing
        // i, so in "--log out.txt" the name "out.txt" is not read as the program. It fails only
        // when no argument follows.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= arguments.size()) return false;
            value = arguments[++i];
            return true;
        };
        // Help and version return at once, so the arguments after them go unchecked.
        if (arg == "--help") {
            std::fputs(runnerHelpText(), stdout);
            return StatusCompleted;
        }
        if (arg == "--version") {
            std::printf("parlotek-run %s\n", PARLOTEK_VERSION);
            return StatusCompleted;
        }
        if (arg == "--demo") {
            // A simulated slot has an empty device and an empty settings file; a later --settings
            // fills in the settings file.
            options.ports.push_back({"", "", true});
        } else if (arg == "--timestamps") {
            options.timestamps = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--csv-international") {
            options.csvInternational = true;
        } else if (arg == "--port" || arg == "--settings" || arg == "--config" || arg == "--log" ||
                   arg == "--answer" || arg == "--xlsx" || arg == "--csv" || arg == "--chart" ||
                   arg == "--chart-size" || arg == "--chart-columns" || arg == "--reconnect") {
            // An empty value is refused, as in "--log=". A following option is not: "--log
            // --trace" makes "--trace" the log file name.
            if (!takeValue() || value.empty()) return usageError("option " + arg + " needs a value");
            if (arg == "--port") {
                std::string device = value.find('/') == std::string::npos ? "/dev/" + value : value;
                // A name alone that is no device of /dev but a stable name.
                if (value.find('/') == std::string::npos && !g_file_test(device.c_str(), G_FILE_TEST_EXISTS))
                    if (std::optional<StableName> name = findStableName(value)) device = name->link;
                options.ports.push_back({device, "", false});
            } else if (arg == "--settings") {
                // Settings belong to the most recently added slot, so order matters. In "--port a
                // --settings x.set --port b" only a gets x.set, and a second --settings for the
                // same slot replaces the first.
                if (options.ports.empty()) return usageError("--settings belongs after a --port or --demo");
                options.ports.back().settingsFile = value;
            } else if (arg == "--config") {
                // These options can be repeated; the last value wins.
                options.configFile = value;
            } else if (arg == "--log") {
                options.logFile = value;
            } else if (arg == "--xlsx") {
                options.xlsxFile = value;
            } else if (arg == "--csv") {
                options.csvFile = value;
            } else if (arg == "--chart") {
                chart::ImageFormat format;
                // Only the extension is checked here; the file name is kept, and the format is
                // derived from it again when the chart is drawn.
                if (!chart::imageFormatFor(value, format)) return usageError("--chart takes a .png, .svg or .pdf file");
                options.chartFile = value;
            } else if (arg == "--chart-size") {
                int w = 0, h = 0;
                char rest = 0;
                // A return of exactly 2 means two numbers matched and nothing followed them.
                // "1200x800" passes, "1200x800px" returns 3 and "1200" returns 1, and both are
                // refused.
                if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 50 || h < 50 || w > 20000 ||
                    h > 20000)
                    return usageError("--chart-size takes WIDTHxHEIGHT, each 50 to 20000");
                options.chartWidth = w;
                options.chartHeight = h;
            } else if (arg == "--chart-columns") {
                options.chartColumns = value;
            } else if (arg == "--reconnect") {
                char* end = nullptr;
                const long seconds = std::strtol(value.c_str(), &end, 10);
                // The whole value must be a decimal number from 1 to 31 days (2678400 s). "90"
                // passes; "90s" stops at 's' and is refused, and "0" or "-5" fall below 1.
                if (*end != '\0' || seconds < 1 || seconds > 31 * 24 * 3600)
                    return usageError("--reconnect takes a number of seconds, at least 1");
                options.reconnectSeconds = static_cast<int>(seconds);
            } else if (value == "yes" || value == "no") {
                options.answerYes = value == "yes";
            } else {
                return usageError("--answer takes yes or no");
            }
        } else if (arg.starts_with("-") && arg.size() > 1) {
            return usageError("unknown option " + arg);
        } else if (options.program.empty()) {
            options.program = arg;
        } else {
            return usageError("only one program can be run");
        }
    }
    // Runs after every argument is read, so a program and at least one port slot are required in
    // any order. -1 tells main that parsing succeeded.
    if (options.program.empty()) return usageError("no program given");
    if (options.ports.empty()) return usageError("no port given (--port DEVICE or --demo)");
    return -1;
}

} // namespace pk
