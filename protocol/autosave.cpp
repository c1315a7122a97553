#include "protocol/autosave.h"

#include "base/files.h"
#include "base/text.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"
#include "protocol/protocol_routes.h"
#include "protocol/sheet_output.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace pk {

namespace {

// Rewrites a file from its start and cuts it to the new length. The file
// is never empty in between, so a crash mid-way keeps the older content.
bool rewriteFile(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const off_t length = static_cast<off_t>(text.size());
    bool ok = true;
    while (ok && !text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else text.remove_prefix(static_cast<std::size_t>(n));
    }
    if (ok && ::ftruncate(fd, length) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok;
}

} // namespace

void initProtocol(App& app) {
    installProtocolWindowRoutes(app);
    app.loop.routes(WindowId::ProtocolWindow).on(EventKind::Timer, AutosaveTimer, [&app](const Event&) {
        autosaveTick(app);
    });
}

std::string autosaveFileName(const LocalTime& time) { return "PK" + formatFileStamp(time) + ".log"; }

int autosaveIntervalMs(std::string_view minutes) {
    long long m = parseInteger64(minutes);
    if (m <= 0) m = 1;
    long long ms = m > INT_MAX / 60000 ? INT_MAX : m * 60000;
    return static_cast<int>(ms);
}

void autosaveStart(App& app) {
    AutosaveState& a = app.state.autosave;
    if (a.active) autosaveStop(app);
    if (!app.ui.windowExists(WindowId::ProtocolWindow) || !app.settings.protocol.autosaveOn) return;

    const bool toTemp = app.settings.autosaveToTempEnabled() && app.settings.protocol.autosaveToTemp;
    std::string directory = toTemp ? (app.state.tempDir.empty() ? std::string("/tmp/") : app.state.tempDir)
                                   : app.state.logDir;
    std::string path = directory + autosaveFileName(app.now());
    if (!writeWholeFile(path, "")) return;

    a.active = true;
    a.intervalMs = autosaveIntervalMs(app.settings.protocol.autosaveInterval);
    a.fileName = path;
    app.loop.startTimer(WindowId::ProtocolWindow, AutosaveTimer, a.intervalMs);
    app.protocol.setFileField(fileNameOf(path));
}

void autosaveTick(App& app) {
    AutosaveState& a = app.state.autosave;
    if (!a.active) return;
    app.protocol.setFileField("Autosave now");
    rewriteFile(a.fileName, autosaveText(app));
    saveSheet(app); // the workbook too, in the background
    app.protocol.setFileField(fileNameOf(a.fileName));
}

void autosaveStop(App& app) {
    AutosaveState& a = app.state.autosave;
    if (!a.active) return;
    autosaveTick(app);
    app.loop.stopTimer(WindowId::ProtocolWindow, AutosaveTimer);
    a.active = false;
    a.intervalMs = 0;
    a.fileName.clear();
}

} // namespace pk
