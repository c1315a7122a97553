/*
 * Turns the GUI program's arguments into a GuiCommandLine, supplies the --help text, and sorts a
 * file given on the command line by its extension. parseGuiCommandLine skips the program name and
 * collects every word that is not an option as a file. The toolkit's options are accepted but not
 * recorded. The first unknown option, or a value-taking toolkit option with no value, stops
 * parsing and sets error.
 */
#include "start/command_line.h"

#include "base/text.h"

#include <array>
#include <string_view>

namespace pk {

namespace {

// The options GTK+ 2 takes from the command line in gtk_init; those in the
// first list take a value ("--display :1" or "--display=:1").
constexpr std::array<std::string_view, 8> toolkitOptionsWithValue{
    "--display", "--screen", "--name", "--class", "--gtk-module", "--gdk-debug", "--gdk-no-debug", "--gtk-debug"};
// These flags are matched against the whole argument, so "--sync=1" is not a flag; its name is not
// in the value list either, so it ends as an unknown option.
constexpr std::array<std::string_view, 3> toolkitFlags{"--sync", "--g-fatal-warnings", "--gtk-no-debug"};

// Linear search, which suits these short lists.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view name) {
    for (std::string_view o : list)
        if (o == name) return true;
    return false;
}

} // namespace

GuiCommandLine parseGuiCommandLine(const std::vector<std::string>& arguments) {
    GuiCommandLine c;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Empty words, words without a leading '-', and every word after "--" are files, kept in
        // their given order.
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            c.files.push_back(arg);
            continue;
        }
        // The option name is the part before '=', or the whole argument when there is none; for
        // example, "--display=:1" gives "--display".
        std::string name = arg.substr(0, arg.find('='));
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            c.help = true;
        } else if (arg == "--version") {
            c.version = true;
        } else if (arg == "--demo") {
            c.demo = true;
        } else if (among(toolkitFlags, arg)) {
        } else if (among(toolkitOptionsWithValue, name)) {
            // Without '=' (name equals arg), the next argument is the value and is skipped by
            // advancing i. For example, "--display :1 a.run" skips ":1" and keeps a.run as a file;
            // if the option comes last, that is an error.
            if (name == arg && ++i >= arguments.size()) {
                c.error = "option " + arg + " needs a value";
                // Flags and files read before the error stay set in c.
                return c;
            }
        } else {
            c.error = "unknown option " + arg;
            return c;
        }
    }
    return c;
}

const char* guiHelpText() {
    return "Usage: parlotek [OPTION]... [FILE.run | FILE.cml | FILE.set]...\n"
           "Composes, checks and runs command sequences for measuring instruments on\n"
           "serial ports (German user interface). A program (*.run) or command list\n"
           "(*.cml) given as FILE is loaded into its window; device settings (*.set)\n"
           "are loaded into the settings window for the current port.\n"
           "\n"
           "Options:\n"
           "  --demo      starts a simulated instrument (parlotek-sim) as the current\n"
           "              port and loads the sample command list and program\n"
           "  --help      shows this help and exits\n"
           "  --version   shows the version and exits\n"
           "\n"
           "The toolkit's options (--display and others) are accepted as well.\n"
           "Files: Parlotek.ini, Cmd/, Run/, Devices/ and Log/ beside the program when\n"
           "its directory can be written, otherwise $XDG_CONFIG_HOME/parlotek/ and\n"
           "$XDG_DATA_HOME/parlotek/ (see the manual, F1, and parlotek(1)).\n"
           "\n"
           "Exit status: 0, or 2 for a wrong option.\n";
}

FileKind fileKindOf(const std::string& path) {
    // Matching is done on a lowercased copy, so "A.RUN" is a Program. Only the final extension
    // counts, so "x.run.bak" is Unknown.
    std::string lower = toLower(path);
    if (lower.ends_with(".run")) return FileKind::Program;
    if (lower.ends_with(".cml")) return FileKind::CommandList;
    if (lower.ends_with(".set")) return FileKind::DeviceSettings;
    return FileKind::Unknown;
}

} // namespace pk
