#include "cli/runner.h"

#include "app/app.h"
#include "base/files.h"
#include "base/text.h"
#include "cli/console_frontend.h"
#include "cli/row_printer.h"
#include "lists/list_files.h"
#include "lists/list_routes.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"
#include "run/run_engine.h"
#include "serial/network_address.h"
#include "serial/simulated_instrument.h"
#include "settings/device_page.h"
#include "settings/protocol_page.h"
#include "start/config.h"
#include "start/port_setup.h"
#include "start/startup.h"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace pk {

namespace {

void complain(const std::string& text) {
    std::fprintf(stderr, "parlotek-run: %s\n", text.c_str());
    std::fflush(stderr);
}

// The device name the port table holds for a path: the path below "/dev/".
std::string deviceNameOf(const std::string& path) {
    gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
    std::string full = absolute;
    g_free(absolute);
    if (full.starts_with("/dev/")) return full.substr(5);
    return ".." + full; // "/dev/" + "../tmp/x" is /tmp/x
}

// The protocol and application options: a configuration file's, or the
// settings window's values at creation; then put into effect.
bool applyOptions(App& app, const std::string& configFile) {
    if (!configFile.empty()) {
        std::optional<PreferenceFile> file = PreferenceFile::open(configFile);
        if (!file) {
            complain("cannot read the configuration file " + configFile);
            return false;
        }
        AppConfig config = readConfig(*file, AppConfig::defaults(app.state.screenHeight(), app.state.aboutAuto));
        file->close();
        applyOptionSections(app.settings, config);
    }
    if (!applyProtocolPage(app)) {
        complain("the protocol options cannot be applied");
        return false;
    }
    return true;
}

// A run held by a pause (a PauseOn line, or a pause key) goes on: after
// Enter when standard input is a terminal, at once otherwise.
void resumeAfterPause(App& app) {
    if (isatty(STDIN_FILENO)) {
        std::fputs("Pause - weiter mit [Enter] ...\n", stderr);
        std::fflush(stderr);
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
    }
    if (app.ui.windowExists(WindowId::PauseInfoWindow)) {
        app.loop.dispatch(Event{WindowId::PauseInfoWindow, EventKind::CloseRequest});
    } else {
        app.programControls.pausePressed = false;
        app.programControls.notify();
        app.loop.post(Event{WindowId::ProgramWindow, EventKind::Menu, PrgToolPause});
    }
}

int statusOf(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Completed: return StatusCompleted;
    case RunOutcome::CheckFailed: return StatusCheckFailed;
    default: return StatusEndedEarly;
    }
}

} // namespace

int runHeadless(const RunnerOptions& options, const std::vector<std::string>& arguments) {
    EventLoop loop;
    ConsoleFrontend ui(stderr, options.answerYes);
    App app(ui, loop);
    initialiseState(app, arguments, executableDirectory(), homeDirectory());
    app.state.tempDir = "/tmp/";
    app.settings.tempDirKnown = true;
    installRoutes(app);
    RowPrinter printer(app, stdout);

    if (!applyOptions(app, options.configFile)) return StatusUsageError;

    // The ports, slot 0 first, assigned and opened as in the settings window.
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments;
    for (const RunnerOptions::Port& port : options.ports) {
        std::string device;
        if (port.simulated) {
            instruments.push_back(std::make_unique<SimulatedInstrument>(app.state.programDir + "parlotek-sim"));
            if (!instruments.back()->running()) {
                complain("the simulated instrument (parlotek-sim) cannot be started");
                return StatusUsageError;
            }
            device = instruments.back()->deviceName();
        } else if (isNetworkPortName(port.device)) {
            device = port.device;
        } else {
            device = deviceNameOf(port.device);
        }
        const std::string tag =
            port.simulated ? "Parlotek SIM-1" : isNetworkPortName(device) ? networkPortTag(device) : "serial";
        int slot = addPortSlot(app, device, tag);
        if (!assignPort(app, slot, port.settingsFile)) {
            if (!port.settingsFile.empty() && !g_file_test(port.settingsFile.c_str(), G_FILE_TEST_IS_REGULAR))
                complain("cannot read the settings file " + port.settingsFile);
            return StatusUsageError;
        }
    }
    app.state.currentSlot = 0;
    showPortSettings(app, 0);

    // Messages of loading (such as corrected port commands) go to standard error.
    if (!g_file_test(options.program.c_str(), G_FILE_TEST_IS_REGULAR) || !loadProgramFile(app, options.program)) {
        complain("cannot read the program " + options.program);
        return StatusUsageError;
    }

    // Ctrl+C and SIGTERM stop the run like the stop button.
    auto stop = [](gpointer data) -> gboolean {
        App& a = *static_cast<App*>(data);
        if (a.state.run.running) stopRun(a);
        return G_SOURCE_CONTINUE;
    };
    guint interrupt = g_unix_signal_add(SIGINT, stop, &app);
    guint terminate = g_unix_signal_add(SIGTERM, stop, &app);

    std::optional<RunOutcome> outcome;
    Connection ended = app.runEnded.connect([&outcome](RunOutcome o) { outcome = o; });
    bool resuming = false;
    startRun(app);
    loop.runUntil([&] {
        if (!app.state.run.paused) resuming = false;
        else if (!resuming) {
            resuming = true;
            resumeAfterPause(app);
        }
        return outcome.has_value();
    });
    g_source_remove(interrupt);
    g_source_remove(terminate);

    printer.finish();
    int status = statusOf(*outcome);
    if (!options.logFile.empty() && !writeWholeFile(options.logFile, protocolFileText(app))) {
        complain("cannot write the protocol to " + options.logFile);
        status = StatusUsageError;
    }
    // Closing the ports at exit adds nothing to the protocol.
    app.state.quitRequested = 1;
    shutdown(app);
    return status;
}

} // namespace pk
