#include "app/app_state.h"

#include "base/glib_text.h"
#include "base/text.h"

#include <glib.h>

namespace pk {

namespace {
std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}
} // namespace

void setPaths(AppState& state, const std::string& programDir, const std::string& homeDir) {
    state.programDir = withSlash(programDir);
    state.devicesDir = state.programDir + "Devices/";
    state.cmdDir = state.programDir + "Cmd/";
    state.runDir = state.programDir + "Run/";
    state.logDir = state.programDir + "Log/";
    state.portListFile = withSlash(homeDir) + "tty.txt";
    state.tempDir = "/tmp/";
}

std::string executableDirectory() {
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
