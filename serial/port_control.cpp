/*
 * Carries out the port actions of the settings window, the program window and program lines:
 * initialising a slot from the device page, opening, closing, choosing the current port and
 * setting DTR or RTS. initialisePort checks the page, sets currentSlot, allocates the receive
 * buffer, closes the slot if open, fills it and calls openPort, which opens through app.serial and
 * marks the slot open; closePort clears that mark again. openPort and closePort act only while
 * currentSlot is not negative. Results reach the user as warnings, port labels and, with the
 * option ticked, rows of the list protocol.
 */
#include "serial/port_control.h"

#include "base/text.h"
#include "lists/command_kind.h"
#include "protocol/protocol_output.h"
#include "serial/device_settings_actions.h"
#include "serial/network_address.h"
#include "serial/stable_names.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace pk {

namespace {

// Receive buffers larger than this are refused as an incomplete page: a
// mistyped "In-Buffer:" must not make the program try to allocate gigabytes.
constexpr int maxBufferSize = 16 * 1024 * 1024;
// Smaller In- or Out-Buffer values also make the page incomplete.
constexpr int minBufferSize = 64;

// Counts only slots that lie below portSlotCount and also exist in the vector.
int slotCount(const AppState& s) {
    return std::min(s.portSlotCount, static_cast<int>(s.portSlots.size()));
}

// No range check here; each caller checks the index first.
PortSlot& slotAt(AppState& s, int index) {
    return s.portSlots[static_cast<std::size_t>(index)];
}

void warn(App& app, WindowId owner, const std::string& text) {
    app.ui.showMessage(owner, "Parlotek", text, IconWarning, ButtonsOk);
}

// A port row of the list protocol ("OpenPort", "#0 Ok"), while the option
// "Port-Steuerbefehle ausgeben?" is ticked.
void portRow(App& app, std::string_view keyword, int index, std::string_view status) {
    // Builds keyword, two empty lines, "#", index and status: ("OpenPort", 2, " Ok") gives
    // "OpenPort\n\n\n#2 Ok", written with kind -1.
    if (!app.settings.protocol.listPortCommands) return;
    std::string text(keyword);
    text += "\n\n\n#" + std::to_string(index);
    text += status;
    protocolOutput(app, text, -1);
}

bool programWindowExists(const App& app) {
    return app.ui.windowExists(WindowId::ProgramWindow);
}

// The program window's port display: its toggle and the label naming the
// current port.
void showPortState(App& app, bool pressed, std::string label) {
    ProgramControls& c = app.programControls;
    c.portPressed = pressed;
    c.namePort(std::move(label));
    c.notify();
}

std::string currentDeviceName(const App& app) {
    const AppState& s = app.state;
    // No current port, or one beyond the vector, gives an empty name.
    if (s.currentSlot < 0 || s.currentSlot >= static_cast<int>(s.portSlots.size())) return {};
    return portDisplayName(s.portSlots[static_cast<std::size_t>(s.currentSlot)].deviceName);
}

// The "Parameter:" text of the program line being executed.
std::string lineParameter(const App& app) {
    return app.program.cell(app.state.run.nextLine, Program::ColParameters);
}

// A parameter of blanks and tabs only counts as empty.
bool blank(std::string_view text) {
    // An empty text counts as blank too, since the search then finds nothing.
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// A negative or too large choice is not chosen, and entryText then gives an empty string.
bool chosen(int choice, const std::vector<std::string>& entries) {
    return choice >= 0 && choice < static_cast<int>(entries.size());
}

std::string entryText(int choice, const std::vector<std::string>& entries) {
    return chosen(choice, entries) ? entries[static_cast<std::size_t>(choice)] : std::string();
}

// Whether the device page holds everything a port needs.
bool devicePageComplete(const DevicePage& d) {
    // The number must lie between 64 and 16 MiB: "32" or "20000000" makes the page incomplete.
    auto bufferOk = [](const std::string& text) {
        const int size = parseInt(text);
        return size >= minBufferSize && size <= maxBufferSize;
    };
    // The sub terminator is the one terminator allowed to stay empty.
    return chosen(d.baudChoice, SettingsModel::baudRateEntries()) &&
           chosen(d.dataBitsChoice, SettingsModel::dataBitsEntries()) &&
           chosen(d.stopBitsChoice, SettingsModel::stopBitsEntries()) &&
           chosen(d.parityChoice, SettingsModel::parityEntries()) &&
           chosen(d.handshakeChoice, SettingsModel::handshakeEntries()) && bufferOk(d.inBuffer) &&
           bufferOk(d.outBuffer) && parseInt(d.inMaxChars) >= 1 && !d.inTerminator.empty() &&
           !d.outTerminator.empty();
}

DeviceSettings settingsFromPage(const DevicePage& d) {
    DeviceSettings s;
    s.settingsFile = d.settingsFile;
    s.deviceType = d.deviceType;
    s.baudRate = parseInt(entryText(d.baudChoice, SettingsModel::baudRateEntries()));
    s.dataBits = parseInt(entryText(d.dataBitsChoice, SettingsModel::dataBitsEntries()));
    // Stop bits are parsed as a number, so a fractional entry keeps its fraction.
    s.stopBits =
        static_cast<float>(parseNumber(entryText(d.stopBitsChoice, SettingsModel::stopBitsEntries())));
    // Parity and handshake take the choice index itself as the enum value, so the entry lists must
    // follow the enums' order.
    s.parity = Parity(d.parityChoice);
    s.handshake = Handshake(d.handshakeChoice);
    s.inBufferSize = parseInt(d.inBuffer);
    s.outBufferSize = parseInt(d.outBuffer);
    s.inMaxChars = parseInt(d.inMaxChars);
    s.inRetry = parseInt(d.inRetry);
    s.delayShort = parseInt(d.delayShort);
    s.delayLong = parseInt(d.delayLong);
    s.delayErr = parseInt(d.delayErr);
    s.subStrings = d.subStrings ? 1 : 0;
    s.errQuery = d.errQuery ? 1 : 0;
    s.outTerminator = codesToTerminator(d.outTerminator);
    s.inTerminator = codesToTerminator(d.inTerminator);
    s.subTerminator = codesToTerminator(d.subTerminator);
    s.esrQuery = d.esrQuery;
    s.errQueueQuery = d.errQueueQuery;
    s.errQueueClear = d.errQueueClear;
    return s;
}

} // namespace

void initialisePort(App& app) {
    AppState& s = app.state;
    // Changing the port under a running program is refused.
    if (s.run.running) {
        warn(app, WindowId::SettingsWindow, "Neue Initialsierung während Programm-Lauf nicht möglich!"_l9);
        return;
    }
    const DevicePage& page = app.settings.device;
    const int number = parseInt(page.portNumber);
    // The chosen number becomes current before the page is checked. A
    // number outside the port table would leave every later port action
    // pointing at nothing, so it counts as no port.
    const bool inTable = number >= 0 && number < slotCount(s);
    s.currentSlot = inTable ? number : -1;

    if (!devicePageComplete(page)) {
        warn(
            app, WindowId::SettingsWindow,
            "Die Geräte COM- oder Schnittstellen-\nEinstellungen sind nicht vollständig.\nBitte ausfüllen oder laden!"_l9);
        return;
    }
    // The page is checked before the number, so an incomplete page is reported even when the
    // number is also wrong.
    if (s.currentSlot < 0) {
        warn(app, WindowId::SettingsWindow,
             "Es ist kein gültiger Com-Port\n> "_l9 + std::to_string(number) + "\ngewählt"_l9);
        return;
    }

    // The receive buffer first: when it cannot be had, nothing is changed.
    std::vector<char> buffer;
    try {
        // The size is already in range here; a failed allocation shows the incomplete-page
        // message.
        buffer.assign(static_cast<std::size_t>(parseInt(page.inBuffer)), '\0');
    } catch (const std::bad_alloc&) {
        warn(
            app, WindowId::SettingsWindow,
            "Die Geräte COM- oder Schnittstellen-\nEinstellungen sind nicht vollständig.\nBitte ausfüllen oder laden!"_l9);
        return;
    }

    const int index = s.currentSlot;
    // An open slot is closed under its old port number, before that number is replaced below.
    if (slotAt(s, index).isOpen) closePort(app, slotAt(s, index).portNumber);

    PortSlot& slot = slotAt(s, index);
    slot.portNumber = number;
    const std::string chosenName = entryText(page.portChoice, page.portNames);
    // No valid port choice keeps the slot's device name.
    if (!chosenName.empty()) slot.deviceName = chosenName;
    slot.initialised = true;
    // Read back from the serial layer, so openPort reports "bereits geöffnet" for a number the
    // layer already has open instead of opening it twice.
    slot.isOpen = app.serial.serialIsOpen(slot.portNumber) != 0;
    slot.settings = settingsFromPage(page);
    slot.errStatus = 0;
    slot.errText.clear();
    slot.rxBuffer = std::move(buffer);

    // index and number are equal here, since currentSlot was set to the number.
    openPort(app, index);

    PortSlot& opened = slotAt(s, index);
    // Success is judged by the serial layer, not by the slot's flag.
    if (!app.serial.serialIsOpen(opened.portNumber)) {
        opened.initialised = false;
        // The reason the device gave comes last, so the user need not guess;
        // a network port's reason has been told by openPort already.
        const int error = app.serial.lastOpenError();
        const std::string reason = openErrorText(error);
        if (app.serial.lastOpenMessage().empty()) {
            warn(app, WindowId::SettingsWindow,
             opened.deviceName +
                 " konnte nicht initialisiert werden!\nBitte die Geräte-COM-Einstellungen prüfen.\n"
                 "Der Port könnte auch bereits von einem\nweiteren Programm geöffnet sein!"_l9 +
                 (reason.empty() ? std::string() : "\n\nGrund: " + reason));
            // A local device refused for lack of permission emits portAccessDenied with its path,
            // so the fixes can be offered.
            if ((error == EACCES || error == EPERM) && !isNetworkPortName(opened.deviceName))
                app.portAccessDenied.emit(devicePathFor(opened.deviceName));
        }
    } else if (programWindowExists(app)) {
        // Start becomes usable once the port is open.
        app.programControls.startEnabled = true;
        app.programControls.notify();
    }

    refreshPortLabels(app, false);
    // The protocol window is built on the first initialisation that finds it closed.
    if (!app.ui.windowExists(WindowId::ProtocolWindow)) {
        openWindow(app.ui, WindowId::ProtocolWindow);
        protocolWindowBuilt(app);
    }
}

void openPort(App& app, int index) {
    AppState& s = app.state;
    // Without a current port nothing opens, not even with -1; only the labels are refreshed.
    if (s.currentSlot < 0) {
        refreshPortLabels(app, false);
        return;
    }
    if (index == -1) {
        // -1 opens each slot below portSlotCount in turn, each reporting its own row.
        for (int i = 0; i < s.portSlotCount; ++i)
            openPort(app, i);
        refreshPortLabels(app, false);
        return;
    }
    if (index < 0 || index >= slotCount(s)) {
        // An index outside the table is reported; an uninitialised slot is skipped silently.
        portRow(app, "ComPort", index, " existiert nicht");
    } else if (!slotAt(s, index).initialised) {
        // nothing to open, and nothing to report
    } else if (slotAt(s, index).isOpen) {
        portRow(app, "ComPort", index, " bereits geöffnet"_l9);
    } else {
        PortSlot& slot = slotAt(s, index);
        const DeviceSettings& d = slot.settings;
        const int fd =
            app.serial.serialOpen(slot.portNumber, slotDevicePath(slot), d.baudRate, d.parity,
                                  d.dataBits, d.stopBits, d.handshake, d.inBufferSize, d.outBufferSize);
        // serialOpen returns 0 when the port could not be opened.
        if (fd == 0) {
            portRow(app, "OpenPort", index, " not Ok");
            // A network port says why: refused, no answer, a setting refused.
            if (!app.serial.lastOpenMessage().empty())
                warn(app, s.run.running ? WindowId::ProgramWindow : WindowId::SettingsWindow,
                     app.serial.lastOpenMessage());
        } else {
            portRow(app, "OpenPort", index, " Ok");
            slotAt(s, index).isOpen = true;
            if (programWindowExists(app)) showPortState(app, false, currentDeviceName(app));
            // With the option on, both modem lines are dropped right after opening; their results
            // are ignored.
            if (app.settings.application.dtrRtsLow) {
                // Devices without modem lines refuse this; that is no error.
                const int number = slotAt(s, index).portNumber;
                app.serial.serialSetLine(number, LineSignal::DTR, 0);
                app.serial.serialSetLine(number, LineSignal::RTS, 0);
            }
        }
    }
    refreshPortLabels(app, false);
}

void closePort(App& app, int number) {
    AppState& s = app.state;
    if (s.currentSlot < 0) {
        refreshPortLabels(app, false);
        return;
    }
    if (number == -1) {
        // -1 passes each index below portSlotCount as a port number.
        for (int i = 0; i < s.portSlotCount; ++i)
            closePort(app, i);
        refreshPortLabels(app, false);
        return;
    }
    // Every initialised slot with this number is visited: the first open one is closed and ends
    // the search, each closed one before it reports " not Ok".
    for (int i = 0; i < slotCount(s); ++i) {
        PortSlot& slot = slotAt(s, i);
        if (slot.portNumber != number || !slot.initialised) continue;
        if (slot.isOpen) {
            app.serial.serialClose(slot.portNumber);
            slot.isOpen = false;
            portRow(app, "CloseCom", i, " Ok");
            // After a close the toggle shows pressed with the label " - "; after an open it shows
            // released with the port's name.
            if (programWindowExists(app)) showPortState(app, true, " - ");
            break;
        }
        portRow(app, "CloseCom", i, " not Ok");
    }
    refreshPortLabels(app, false);
}

void changePort(App& app, int source) {
    AppState& s = app.state;
    std::string status = " Ok";
    if (source == -1) {
        if (!programWindowExists(app)) return;
        // A parameter from 0 to 255 is clamped into the table: with 3 slots, 7 gives slot 2 and a
        // warning; 300 gives " not Ok" and leaves currentSlot as it was.
        const int p = parseInt(lineParameter(app));
        if (p < 0 || p > 255) {
            status = " not Ok";
        } else {
            const int last = s.portSlotCount - 1;
            s.currentSlot = std::max(std::min(p, last), 0);
            if (p > last || p < 0) {
                warn(app, WindowId::ProgramWindow,
                     "Der angegebene Port " + std::to_string(p) + " liegt nicht zwischen 0 und " +
                         std::to_string(last) +
                         "!\nDie Portnummer wurde zur Sicherheit in den Gültigkeitsbereich geändert.\n"
                         "Das Programm könnte nicht funktionieren!"_l9);
            }
        }
    } else {
        // A click on a port index label chooses that port, whatever the
        // program line says; labels beyond the table are disabled anyway.
        if (source < 0 || source >= slotCount(s)) return;
        s.currentSlot = source;
    }
    // Labels and the port name change only on success; the row is written either way, with the
    // unchanged current port on failure.
    if (status == " Ok") {
        if (programWindowExists(app)) {
            app.programControls.namePort(currentDeviceName(app));
            app.programControls.notify();
        }
        refreshPortLabels(app, false);
    }
    portRow(app, "ChangeCom", s.currentSlot, status);
}

void togglePortButton(App& app, int number) {
    ProgramControls& c = app.programControls;
    // Without a current port the toggle is released again and nothing is opened.
    if (app.state.currentSlot < 0) {
        warn(app, WindowId::ProgramWindow, "Kein Port initialisiert!");
        if (programWindowExists(app)) {
            c.portPressed = false;
            c.notify();
        }
        return;
    }
    // A pressed toggle means the port is open: pressing closes it and disables Start.
    if (c.portPressed) {
        closePort(app, number);
        c.startEnabled = false;
    } else {
        openPort(app, number);
        c.startEnabled = true;
        // A device that refused for lack of permission (as after a replug
        // that forgot a chmod): the fixes are offered, as on assigning.
        AppState& s = app.state;
        const int error = app.serial.lastOpenError();
        // Only an initialised local slot that stayed closed with EACCES or EPERM triggers the
        // offer.
        if (number >= 0 && number < slotCount(s) && slotAt(s, number).initialised && !slotAt(s, number).isOpen &&
            (error == EACCES || error == EPERM) && !isNetworkPortName(slotAt(s, number).deviceName))
            app.portAccessDenied.emit(devicePathFor(slotAt(s, number).deviceName));
    }
    c.notify();
}

// A blank parameter gives -1, which openPort and closePort take as every slot; an invalid one
// warns and also gives -1.
int portCommandParameter(App& app) {
    const std::string text = lineParameter(app);
    if (blank(text)) return -1;
    const int p = parseInt(text);
    if (p >= 0 && p < 256) return p;
    warn(app, WindowId::ProgramWindow, "Ungültiger Parameter auf\nOpen-/CloseCom"_l9);
    return -1;
}

// Only 0 and 1 are levels; blank or invalid gives -1, which makes setLineCommand do nothing.
int lineLevelParameter(App& app) {
    const std::string text = lineParameter(app);
    if (blank(text)) return -1;
    const int p = parseInt(text);
    if (p == 0 || p == 1) return p;
    warn(app, WindowId::ProgramWindow, "Ungültiger Parameter auf\nSetDTR/SetRTS"_l9);
    return -1;
}

void setLineCommand(App& app, int slot, LineSignal line) {
    const int level = lineLevelParameter(app);
    if (level == -1) return;
    AppState& s = app.state;
    // The slot is checked against the vector's size, not portSlotCount.
    if (slot < 0 || slot >= static_cast<int>(s.portSlots.size())) return;
    // On a port that is not open, or one without modem lines, the serial
    // layer does nothing.
    app.serial.serialSetLine(slotAt(s, slot).portNumber, line, level);
    // The command is listed only with its option ticked and the protocol in list mode, as the
    // keyword followed by the parameter.
    if (app.settings.protocol.listControlCommands && s.protocolMode == ProtocolList) {
        const bool dtr = line == LineSignal::DTR;
        protocolOutput(app, (dtr ? "SetDTR\n" : "SetRTS\n") + lineParameter(app),
                       dtr ? KindSetDTR : KindSetRTS);
    }
}

} // namespace pk
