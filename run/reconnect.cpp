#include "run/reconnect.h"

#include "base/glib_text.h"
#include "base/text.h"
#include "lists/command_kind.h"
#include "protocol/protocol_output.h"
#include "run/run_engine.h"
#include "serial/device_settings_actions.h"
#include "serial/network_address.h"
#include "serial/stable_names.h"

#include <glib.h>

#include <algorithm>

namespace pk {

namespace {

// How often the return of a device is tried besides what notification
// reports: a local device rarely needs it, a network port has nothing else.
constexpr int localRetryMs = 5000;
constexpr int networkRetryMs = 2000;

bool validSlot(const App& app, int slot) {
    return slot >= 0 && slot < static_cast<int>(app.state.portSlots.size());
}

void waitRow(App& app, const DeviceWait& wait, const std::string& text) {
    protocolOutput(app, "ComPort\n\n\n#" + std::to_string(wait.slot) + " " + text, KindStatus);
}

std::string directoryOf(const std::string& path) {
    return GlibText(g_path_get_dirname(path.c_str())).str();
}

// Where the device file (or its stable link) of a slot reappears.
std::vector<std::string> watchedDirectories(const PortSlot& slot) {
    std::vector<std::string> dirs{directoryOf(slotDevicePath(slot)), "/dev", serialByIdDirectory()};
    std::sort(dirs.begin(), dirs.end());
    dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
    return dirs;
}

void endWait(App& app) {
    app.state.run.deviceWait.active = false;
    app.deviceWatch.reset();
    app.ui.hideWindow(WindowId::DeviceWaitWindow);
    app.deviceWaitChanged.emit(false);
}

bool attempting = false; // a network port is connecting (the loop runs meanwhile)

} // namespace

bool waitsForDevice(const App& app, int slot) {
    if (app.state.run.onDeviceLoss == DeviceLossAction::Wait) return true;
    return validSlot(app, slot) && app.state.portSlots[static_cast<std::size_t>(slot)].waitOnLoss;
}

std::string deviceWaitText(const DeviceWait& wait) {
    std::string text = "Das Gerät an "_l9 + wait.port;
    if (!wait.adapter.empty()) text += "\n(" + wait.adapter + ")";
    text += "\nist seit " + wait.lostAt + " nicht mehr erreichbar.\n\n" +
            "Der Lauf wartet, bis es wieder angeschlossen ist,\n"
            "und wiederholt dann die unterbrochene Zeile."_l9;
    if (!wait.openFailure.empty())
        text += "\n\nDas Gerät ist wieder da, lässt sich aber nicht öffnen: "_l9 + wait.openFailure;
    return text;
}

void beginDeviceWait(App& app, const DeviceLoss& loss) {
    AppState& s = app.state;
    RunState& run = s.run;
    if (!validSlot(app, loss.slot)) return;
    PortSlot& slot = s.portSlots[static_cast<std::size_t>(loss.slot)];

    DeviceWait& wait = run.deviceWait;
    wait = DeviceWait{};
    wait.active = true;
    wait.slot = loss.slot;
    wait.line = loss.line;
    wait.port = devicePathFor(slot.deviceName);
    wait.adapter = slotAdapterName(slot);
    wait.lostAt = formatTime(app.now());

    // The line is repeated from its start: a query is sent again.
    app.loop.stopTimer(WindowId::ProgramWindow, RunTimer);
    run.replyPending = false;
    run.nextLine = loss.line;
    // A single-entry run picks the same line again at its next step.
    if (run.startRow != 0 && run.selectionPhase > 0) --run.selectionPhase;

    // The old descriptor goes, so the kernel can give the adapter its name again.
    app.serial.serialClose(slot.portNumber);
    slot.isOpen = false;
    refreshPortLabels(app, false);
    waitRow(app, wait, wait.port + " nicht mehr erreichbar um " + wait.lostAt + " - Lauf wartet auf das Gerät"_l9);

    ProgramControls& c = app.programControls;
    c.pauseEnabled = false;
    c.notify();

    const bool network = isNetworkPortName(slot.deviceName);
    App* a = &app;
    app.deviceWatch = std::make_unique<DeviceWatch>(
        network ? std::vector<std::string>{} : watchedDirectories(slot), network ? networkRetryMs : localRetryMs,
        [a] { retryDeviceWait(*a); });
    app.deviceWaitChanged.emit(true);
    openWindow(app.ui, WindowId::DeviceWaitWindow);
}

bool retryDeviceWait(App& app) {
    AppState& s = app.state;
    DeviceWait& wait = s.run.deviceWait;
    if (!wait.active || attempting || !validSlot(app, wait.slot)) return false;
    PortSlot& slot = s.portSlots[static_cast<std::size_t>(wait.slot)];
    const std::string path = slotDevicePath(slot);
    const bool network = isNetworkPortName(path);
    if (!network && !g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        if (!wait.openFailure.empty()) { // away again
            wait.openFailure.clear();
            app.deviceWaitUpdated.emit();
        }
        return false;
    }

    const DeviceSettings& d = slot.settings;
    attempting = true;
    const int fd = app.serial.serialOpen(slot.portNumber, path, d.baudRate, d.parity, d.dataBits, d.stopBits,
                                         d.handshake, d.inBufferSize, d.outBufferSize);
    attempting = false;
    if (fd == 0) {
        // There, but not to be opened: the user should know why it still waits.
        const std::string failure = network ? std::string() : openErrorText(app.serial.lastOpenError());
        if (wait.active && failure != wait.openFailure) {
            wait.openFailure = failure;
            app.deviceWaitUpdated.emit();
        }
        return false;
    }
    if (!wait.active) { // given up while a network port connected
        app.serial.serialClose(slot.portNumber);
        return false;
    }

    slot.isOpen = true;
    // A bound port may have come back under another device name.
    if (slot.bound)
        if (std::optional<StableName> name = findStableName(slot.stableLink))
            slot.deviceName = deviceNameOfPath(name->target);
    if (app.settings.application.dtrRtsLow) {
        app.serial.serialSetLine(slot.portNumber, LineSignal::DTR, 0);
        app.serial.serialSetLine(slot.portNumber, LineSignal::RTS, 0);
    }
    const std::string back = formatTime(app.now());
    waitRow(app, wait,
            devicePathFor(slot.deviceName) + " wieder erreichbar um " + back + " (getrennt seit " + wait.lostAt +
                ") - Lauf geht weiter");

    ProgramControls& c = app.programControls;
    c.pauseEnabled = true;
    if (s.currentSlot == wait.slot) c.namePort(portDisplayName(slot.deviceName));
    c.notify();
    refreshPortLabels(app, false);
    endWait(app);
    app.loop.startTimer(WindowId::ProgramWindow, RunTimer, runStartPeriodMs);
    return true;
}

void abandonDeviceWait(App& app) {
    DeviceWait& wait = app.state.run.deviceWait;
    if (!wait.active) return;
    waitRow(app, wait, wait.port + " nicht wieder erreichbar - Lauf beendet");
    endWait(app);
}

void installDeviceWaitRoutes(App& app) {
    App* a = &app;
    app.loop.routes(WindowId::DeviceWaitWindow).on(EventKind::Gadget, DeviceWaitCancel, [a](const Event&) {
        stopRun(*a);
    });
}

} // namespace pk
