#include "cli/runner.h"

#include "app/app.h"
#include "base/files.h"
#include "base/glib_text.h"
#include "base/text.h"
#include "chart/chart_feed.h"
#include "chart/chart_render.h"
#include "cli/console_frontend.h"
#include "cli/row_printer.h"
#include "lists/list_files.h"
#include "lists/list_routes.h"
#include "protocol/protocol_actions.h"
#include "protocol/hex_trace.h"
#include "protocol/protocol_export.h"
#include "protocol/sheet_output.h"
#include "run/reconnect.h"
#include "run/run_engine.h"
#include "serial/network_address.h"
#include "serial/port_binding.h"
#include "serial/port_permission.h"
#include "serial/simulated_instrument.h"
#include "serial/stable_names.h"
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

// The device name the port table holds for a path: the path below "/dev/",
// or the absolute path of a device elsewhere (shown so in messages).
std::string deviceNameOf(const std::string& path) {
    std::string full = GlibText(g_canonicalize_filename(path.c_str(), nullptr)).str();
    if (full.starts_with("/dev/")) return full.substr(5);
    return full;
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

    // The user's places as the GUI has them: made and seeded at the first
    // run; their configuration file is read when no other one is named.
    std::string placesFailure = prepareUserPlaces(app.state.places);
    if (!placesFailure.empty()) complain(placesFailure);
    std::string configFile = options.configFile;
    if (configFile.empty() && g_file_test(app.state.places.configFile.c_str(), G_FILE_TEST_IS_REGULAR))
        configFile = app.state.places.configFile;
    if (!applyOptions(app, configFile)) return StatusUsageError;
    if (!options.xlsxFile.empty()) {
        // The spreadsheet output into the file named; the command line is
        // the agreement to replace it.
        ProtocolPage& page = app.settings.protocol;
        page.protocolOn = true;
        page.choice = ProtocolChoice::Excel;
        page.sheetNewWorkbook = false;
        page.sheetFile = options.xlsxFile;
        app.sheet.confirmedPath = workbookPath(options.xlsxFile);
        if (!applyProtocolPage(app)) return StatusUsageError;
    }
    app.protocol.setTimestamps(options.timestamps);
    if (options.trace)
        app.traceOutput = [](bool sent, std::string_view bytes) {
            std::fprintf(stderr, "%s %s\n", sent ? ">" : "<", hexTrace(bytes).c_str());
            std::fflush(stderr);
        };

    // A device the user may not open: what to do about it, with the
    // commands to type (the runner runs none of them).
    Connection denied = app.portAccessDenied.connect([](const std::string& path) {
        const std::string report = permissionReport(advisePermission(readPermissionFacts(path), false));
        std::fputs((toUtf8(report) + "\n").c_str(), stderr);
        std::fflush(stderr);
    });

    // The ports, slot 0 first, assigned and opened as in the settings window.
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments;
    for (const RunnerOptions::Port& port : options.ports) {
        std::string device;
        std::optional<StableName> stable;
        if (port.simulated) {
            instruments.push_back(std::make_unique<SimulatedInstrument>(app.state.programDir + "parlotek-sim"));
            if (!instruments.back()->running()) {
                complain("the simulated instrument (parlotek-sim) cannot be started");
                return StatusUsageError;
            }
            device = instruments.back()->deviceName();
        } else if (isNetworkPortName(port.device)) {
            device = port.device;
        } else if ((stable = findStableName(port.device))) {
            // Bound to the stable name: opened through it, named by the device it points to.
            device = deviceNameOfPath(stable->target);
        } else {
            device = deviceNameOf(port.device);
        }
        const std::string tag =
            port.simulated ? "Parlotek SIM-1" : isNetworkPortName(device) ? networkPortTag(device) : "serial";
        int slot = addPortSlot(app, device, tag);
        if (stable) {
            app.state.portSlots[static_cast<std::size_t>(slot)].stableLink = stable->link;
            setPortBound(app, slot, true);
        }
        setWaitOnLoss(app, slot, options.reconnectSeconds > 0);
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

    // Ctrl+C, SIGTERM and SIGHUP stop the run like the stop button; the
    // protocol so far is still written, and the exit status tells the signal.
    struct Stop {
        App* app;
        int signal;
        int* received;
    };
    int received = 0;
    Stop stops[] = {{&app, SIGINT, &received}, {&app, SIGTERM, &received}, {&app, SIGHUP, &received}};
    std::vector<guint> signalSources;
    for (Stop& s : stops) {
        signalSources.push_back(g_unix_signal_add(
            s.signal,
            [](gpointer data) -> gboolean {
                auto* stop = static_cast<Stop*>(data);
                if (*stop->received == 0) *stop->received = stop->signal;
                if (stop->app->state.run.running) stopRun(*stop->app);
                return G_SOURCE_CONTINUE;
            },
            &s));
    }

    // Follows the protocol from the start, for the arrival times of the
    // list protocol's answers.
    chart::ChartFeed chartFeed(app.protocol);

    // --reconnect: a lost device is waited for, at most that long.
    struct Deadline {
        App* app;
        int seconds;
        guint source = 0;
    } deadline{&app, options.reconnectSeconds};
    if (options.reconnectSeconds > 0) app.state.run.onDeviceLoss = DeviceLossAction::Wait;
    Connection waiting = app.deviceWaitChanged.connect([&deadline](bool began) {
        if (deadline.source) g_source_remove(deadline.source);
        deadline.source = 0;
        const DeviceWait& w = deadline.app->state.run.deviceWait;
        const std::vector<PortSlot>& slots = deadline.app->state.portSlots;
        if (!began) {
            // Back (its port open again), not given up.
            if (w.slot >= 0 && w.slot < static_cast<int>(slots.size()) && slots[static_cast<std::size_t>(w.slot)].isOpen)
                complain("the device is back at " + devicePathFor(slots[static_cast<std::size_t>(w.slot)].deviceName) +
                         "; the run goes on");
            return;
        }
        complain("the device at " + w.port + (w.adapter.empty() ? "" : " (" + w.adapter + ")") +
                 " is gone; waiting up to " + std::to_string(deadline.seconds) + " s for it to come back");
        deadline.source = g_timeout_add_full(
            G_PRIORITY_DEFAULT, guint(deadline.seconds) * 1000u,
            [](gpointer data) -> gboolean {
                auto* d = static_cast<Deadline*>(data);
                d->source = 0;
                complain("the device at " + d->app->state.run.deviceWait.port + " did not come back within " +
                         std::to_string(d->seconds) + " s");
                stopRun(*d->app);
                return G_SOURCE_REMOVE;
            },
            &deadline, nullptr);
    });

    Connection refused = app.deviceWaitUpdated.connect([&app] {
        const DeviceWait& w = app.state.run.deviceWait;
        if (!w.openFailure.empty())
            complain("the device at " + w.port + " is there again but cannot be opened: " +
                     toUtf8(w.openFailure) + "; still waiting");
    });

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
    for (guint source : signalSources) g_source_remove(source);
    if (deadline.source) g_source_remove(deadline.source);

    printer.finish();
    int status = received ? 128 + received : statusOf(*outcome);
    app.sheet.writer.finish();
    if (!options.xlsxFile.empty() && app.sheet.lastComplete != app.sheet.confirmedPath) {
        complain("cannot write the workbook " + app.sheet.confirmedPath);
        status = StatusUsageError;
    }
    if (!options.chartFile.empty()) {
        chart::ChartSelection selection;
        const bool table = app.protocol.tableLayout();
        selection.mode = table ? chart::ChartMode::Rows : chart::ChartMode::ListQuery;
        if (table) selection.columns = chart::splitChoice(options.chartColumns);
        else selection.query = options.chartColumns;
        chart::ChartPicture picture;
        picture.series = chart::extractSeries(app.protocol, table, selection, chartFeed.arrival());
        picture.xTitle = chart::chartXTitle(app.protocol, table, selection);
        picture.wholeX = table;
        chart::ImageFormat format = chart::ImageFormat::Png;
        chart::imageFormatFor(options.chartFile, format);
        std::string error =
            chart::exportChart(picture, options.chartFile, format, options.chartWidth, options.chartHeight);
        if (!error.empty()) {
            complain("cannot draw the chart to " + options.chartFile + ": " + error);
            status = StatusUsageError;
        }
    }
    if (!options.csvFile.empty()) {
        if (int error = replaceFile(options.csvFile,
                                    protocolCsvText(app, options.csvInternational ? CsvInternational : CsvGerman))) {
            complain("cannot write the protocol to " + options.csvFile + ": " + g_strerror(error));
            status = StatusUsageError;
        }
    }
    if (!options.logFile.empty()) {
        // On failure an older file of that name stays as it was.
        if (int error = replaceFile(options.logFile, protocolFileText(app))) {
            complain("cannot write the protocol to " + options.logFile + ": " + g_strerror(error));
            status = StatusUsageError;
        }
    }
    // Closing the ports at exit adds nothing to the protocol.
    app.state.quitRequested = 1;
    shutdown(app);
    return status;
}

} // namespace pk
