// A small stand-in for opening, closing and changing ports, linked into the
// test programs only as long as the core has no serial/port_control.cpp of
// its own. It writes the same protocol rows and control states the port
// commands do, so tests of their callers read the same either way.
#include "serial/port_control.h"

#include "app/text.h"
#include "lists/command_kind.h"
#include "protocol/protocol_output.h"

namespace pk {

namespace {

// Writes a status row only when listing port commands is switched on. The label "OpenPort", index
// 2 and status " Ok" give "OpenPort\n\n\n#2 Ok".
void portRow(App& app, const std::string& label, int index, const std::string& status) {
    if (app.settings.protocol.listPortCommands)
        protocolOutput(app, label + "\n\n\n#" + std::to_string(index) + status, KindStatus);
}

// Reads the parameter column of the program row at nextLine, which is the command being run.
std::string lineParameter(App& app) {
    return app.program.cell(app.state.run.nextLine, Program::ColParameters);
}

// The port label is set only when currentSlot lies inside portSlots, but notify is sent either
// way.
void showCurrentPort(App& app) {
    const AppState& s = app.state;
    if (s.currentSlot >= 0 && s.currentSlot < int(s.portSlots.size()))
        app.programControls.portLabel = s.portSlots[std::size_t(s.currentSlot)].deviceName;
    app.programControls.notify();
}

} // namespace

void initialisePort(App&) {}

// An index of -1 opens every slot from 0 to portSlotCount - 1 in turn. A negative currentSlot
// returns before any row is written.
void openPort(App& app, int index) {
    AppState& s = app.state;
    if (s.currentSlot < 0) return;
    if (index == -1) {
        for (int i = 0; i < s.portSlotCount; ++i)
            openPort(app, i);
        return;
    }
    // The bound is portSlotCount, not portSlots.size().
    if (index < 0 || index >= s.portSlotCount) {
        portRow(app, "ComPort", index, " existiert nicht");
        return;
    }
    PortSlot& slot = s.portSlots[std::size_t(index)];
    // A slot that is not initialised is skipped without a row.
    if (!slot.initialised) return;
    if (slot.isOpen) {
        portRow(app, "ComPort", index,
                " bereits ge\xf6"
                "ffnet");
        return;
    }
    const DeviceSettings& d = slot.settings;
    // The device path is built by putting "/dev/" in front of the slot's deviceName.
    if (!app.serial.serialOpen(slot.portNumber, "/dev/" + slot.deviceName, d.baudRate, d.parity, d.dataBits,
                               d.stopBits, d.handshake, d.inBufferSize, d.outBufferSize)) {
        portRow(app, "OpenPort", index, " not Ok");
        return;
    }
    portRow(app, "OpenPort", index, " Ok");
    slot.isOpen = 1;
    // portPressed is false after an open and set back to true by a close.
    app.programControls.portPressed = false;
    showCurrentPort(app);
}

// number is compared with each slot's portNumber, not with its index. The first open match is
// closed, and the loop then stops.
void closePort(App& app, int number) {
    AppState& s = app.state;
    if (s.currentSlot < 0) return;
    if (number == -1) {
        for (int i = 0; i < s.portSlotCount; ++i)
            closePort(app, i);
        return;
    }
    for (int i = 0; i < s.portSlotCount && i < int(s.portSlots.size()); ++i) {
        PortSlot& slot = s.portSlots[std::size_t(i)];
        if (slot.portNumber != number || !slot.initialised) continue;
        // A matching slot that is not open reports " not Ok", and the search goes on.
        if (!slot.isOpen) {
            portRow(app, "CloseCom", i, " not Ok");
            continue;
        }
        app.serial.serialClose(slot.portNumber);
        slot.isOpen = 0;
        portRow(app, "CloseCom", i, " Ok");
        app.programControls.portPressed = true;
        app.programControls.portLabel = " - ";
        app.programControls.notify();
        return;
    }
}

// The line parameter must lie in 0 to 255. For a source of -1 it is clamped to the slots: p = 7
// with 3 slots gives slot 2, and with 0 slots max(0, -1) gives 0.
void changePort(App& app, int source) {
    AppState& s = app.state;
    int p = parseInt(lineParameter(app));
    std::string status = " not Ok";
    if (p >= 0 && p <= 255) {
        if (source == -1)
            s.currentSlot = std::max(0, std::min(p, s.portSlotCount - 1));
        else if (source < s.portSlotCount)
            s.currentSlot = source;
        showCurrentPort(app);
        status = " Ok";
    }
    // The row is always written, using whatever slot is current, with " Ok" or " not Ok".
    portRow(app, "ChangeCom", s.currentSlot, status);
}

void togglePortButton(App&, int) {}

// An empty parameter gives -1 with no message. A value outside 0 to 255 warns and also gives -1.
int portCommandParameter(App& app) {
    std::string text = lineParameter(app);
    if (text.empty()) return -1;
    int p = parseInt(text);
    if (p >= 0 && p < 256) return p;
    app.ui.showMessage(WindowId::ProgramWindow, "Parlotek", "Ung\xfcltiger Parameter auf\nOpen-/CloseCom",
                       IconWarning, ButtonsOk);
    return -1;
}

// Only 0 and 1 are levels; anything else warns and gives -1.
int lineLevelParameter(App& app) {
    std::string text = lineParameter(app);
    if (text.empty()) return -1;
    int p = parseInt(text);
    if (p == 0 || p == 1) return p;
    app.ui.showMessage(WindowId::ProgramWindow, "Parlotek", "Ung\xfcltiger Parameter auf\nSetDTR/SetRTS",
                       IconWarning, ButtonsOk);
    return -1;
}

void setLineCommand(App& app, int slot, LineSignal line) {
    int level = lineLevelParameter(app);
    // A bad level or an out-of-range slot returns before any line is set or any row is written.
    if (level < 0 || slot < 0 || slot >= int(app.state.portSlots.size())) return;
    app.serial.serialSetLine(app.state.portSlots[std::size_t(slot)].portNumber, line, level);
    // The row repeats the command name and its parameter text, but only in list mode with control
    // commands listed.
    if (app.settings.protocol.listControlCommands && app.state.protocolMode == ProtocolList)
        protocolOutput(app,
                       std::string(line == LineSignal::DTR ? "SetDTR\n" : "SetRTS\n") + lineParameter(app),
                       line == LineSignal::DTR ? KindSetDTR : KindSetRTS);
}

} // namespace pk
