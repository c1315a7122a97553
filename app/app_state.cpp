/*
 * Derives the data paths from the places found for the program directory, and reads the
 * executable's directory and HOME, each ending in "/".
 */
#include "app/app_state.h"

#include "base/glib_text.h"
#include "base/text.h"

#include <glib.h>

namespace pk {

namespace {
// An empty string becomes "/", so with HOME unset the port list file is "/tty.txt".
std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}
} // namespace

void setPaths(AppState& state, const std::string& programDir, const std::string& homeDir) {
    state.places = findPlaces(programDir);
    state.programDir = state.places.programDir;
    state.devicesDir = state.places.dataDir + "Devices/";
    state.cmdDir = state.places.dataDir + "Cmd/";
    state.runDir = state.places.dataDir + "Run/";
    state.logDir = state.places.dataDir + "Log/";
    state.portListFile = withSlash(homeDir) + "tty.txt";
    state.tempDir = "/tmp/";
}

std::string executableDirectory() {
    // g_file_read_link returns null when /proc/self/exe cannot be read; then, as for an empty
    // directory, "./" is used.
    GlibText target(g_file_read_link("/proc/self/exe", nullptr));
    if (!target) return "./";
    std::string dir = directoryOf(target.get());
    return dir.empty() ? "./" : dir;
}

std::string homeDirectory() {
    const char* home = g_getenv("HOME");
    return withSlash(home ? home : "");
}

} // namespace pk
