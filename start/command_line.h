// The command line of the GUI program `parlotek`.
#pragma once

#include <string>
#include <vector>

namespace pk {

struct GuiCommandLine {
    bool help = false;
    bool version = false;
    bool demo = false;
    std::vector<std::string> files; // *.run, *.cml, *.set to open, in order
    std::string error;              // a usage error, e.g. "unknown option --x"
};

// Reads the arguments (the program name first). The toolkit's own options
// (--display, --sync, --name, --class, --gtk-module, the debug options) are
// accepted and left to the toolkit.
GuiCommandLine parseGuiCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
const char* guiHelpText();

// Which list a file given on the command line goes to, by its extension
// (letter case does not matter).
enum class FileKind { CommandList, Program, DeviceSettings, Unknown };
FileKind fileKindOf(const std::string& path);

} // namespace pk
