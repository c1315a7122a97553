// Where Parlotek keeps its files.
//
// A program directory that can be written and is not part of an installed
// tree (a build directory, a copy on a USB stick) is "portable": the
// configuration file, Cmd/, Run/, Devices/, Log/ and the help document sit
// beside the executable. An installed program (a share/parlotek/ directory
// beside its bin/ directory) or one in a directory that cannot be written
// uses the user's places instead: $XDG_CONFIG_HOME/parlotek/Parlotek.ini and
// $XDG_DATA_HOME/parlotek/{Cmd,Run,Devices,Log}/, seeded with the samples at
// the first start; the help document and the samples come from
// share/parlotek/.
#pragma once

#include <string>

namespace pk {

struct Places {
    bool portable = true;
    std::string programDir;  // the executable's directory, with a slash
    std::string configFile;  // Parlotek.ini
    std::string dataDir;     // holds Cmd/, Run/, Devices/, Log/; with a slash
    std::string sharedDir;   // the help document and the samples; with a slash
    std::string helpDocument() const { return sharedDir + "Parlotek.pdf"; }
};

// Decides the places for an executable in `programDir`; `configHome` and
// `dataHome` are the user's XDG base directories. Looks at the file system
// (is the directory writable, is there an installed share/parlotek/) but
// changes nothing.
Places findPlaces(const std::string& programDir, const std::string& configHome, const std::string& dataHome);

// The same with the user's XDG base directories from the environment.
Places findPlaces(const std::string& programDir);

// In the user's places: creates the configuration directory and the four
// data directories; a data directory made now receives the sample files of
// the same name from the shared directory (so samples the user deleted do
// not come back). Nothing to do for a portable directory. Returns an empty
// text on success, otherwise what failed (in German, for a message box).
std::string prepareUserPlaces(const Places& places);

} // namespace pk
