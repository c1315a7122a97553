/*
 * Keeps a protocol file rewritten on a timer while a run lasts. autosaveStart picks the directory
 * and file name, empties the file and starts the protocol window's AutosaveTimer, whose route
 * (installed by initProtocol) calls autosaveTick. autosaveStop writes once more and then forgets
 * the file. They all share AutosaveState: active gates ticks and stops, while failing and
 * failureTold track write errors across a run.
 */
#include "protocol/autosave.h"

#include "base/files.h"
#include "base/text.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"
#include "protocol/protocol_routes.h"
#include "protocol/sheet_output.h"

#include <climits>

namespace pk {

namespace {

// A failed autosave write: the file field says so while it lasts, and the
// user is told once per run (a message box; the runner prints it).
void autosaveFailed(App& app, const std::string& path, int error) {
    // failing stays set until a later tick writes successfully. failureTold is cleared only by
    // autosaveStart, so the box appears at most once per run.
    AutosaveState& a = app.state.autosave;
    a.failing = true;
    app.protocol.setFileField("Autosave fehlgeschlagen!");
    if (a.failureTold) return;
    a.failureTold = true;
    app.ui.showMessage(WindowId::ProtocolWindow, "Parlotek",
                       "Das Protokoll konnte nicht automatisch gesichert werden:\n" + path + "\n" +
                           fileErrorText(error),
                       IconWarning, ButtonsOk);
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
    // Minutes above INT_MAX / 60000 (35791) are clamped instead of overflowing the int period: 5
    // gives 300000, 40000 gives INT_MAX.
    long long ms = m > INT_MAX / 60000 ? INT_MAX : m * 60000;
    return static_cast<int>(ms);
}

void autosaveStart(App& app) {
    AutosaveState& a = app.state.autosave;
    // A second start first stops the running autosave, which writes the old file once more before
    // a new file is chosen.
    if (a.active) autosaveStop(app);
    if (!app.ui.windowExists(WindowId::ProtocolWindow) || !app.settings.protocol.autosaveOn) return;

    const bool toTemp = app.settings.autosaveToTempEnabled() && app.settings.protocol.autosaveToTemp;
    std::string directory = toTemp ? (app.state.tempDir.empty() ? std::string("/tmp/") : app.state.tempDir)
                                   : app.state.logDir;
    std::string path = directory + autosaveFileName(app.now());
    // Reset before the first write, so a failure to create the new file is reported even if an
    // earlier run already told the user.
    a.failureTold = false;
    a.failing = false;
    if (int error = replaceFile(path, "")) {
        autosaveFailed(app, path, error);
        return;
    }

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
    // Replaced whole: a crash or a full disk mid-way keeps the older content.
    if (int error = replaceFile(a.fileName, autosaveText(app))) {
        autosaveFailed(app, a.fileName, error);
        return;
    }
    a.failing = false;
    // Reached only on success: a failed write leaves the failure text in the file field and skips
    // the workbook.
    saveSheet(app); // the workbook too, in the background
    app.protocol.setFileField(fileNameOf(a.fileName));
}

void autosaveStop(App& app) {
    AutosaveState& a = app.state.autosave;
    if (!a.active) return;
    // The final tick must run while active is still true; clearing it first would make the tick
    // return without writing.
    autosaveTick(app);
    app.loop.stopTimer(WindowId::ProtocolWindow, AutosaveTimer);
    a.active = false;
    a.intervalMs = 0;
    a.fileName.clear();
}

} // namespace pk
