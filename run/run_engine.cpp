#include "run/run_engine.h"

#include "base/text.h"
#include "lists/command_kind.h"
#include "lists/list_routes.h"
#include "protocol/autosave.h"
#include "protocol/sheet_output.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_output.h"
#include "run/exchange.h"
#include "run/interactive.h"
#include "run/prepare.h"
#include "run/reconnect.h"
#include "serial/network_address.h"
#include "serial/port_control.h"

#include <algorithm>
#include <climits>

namespace pk {

namespace {

constexpr WindowId programWindow = WindowId::ProgramWindow;

void warn(App& app, std::string_view title, const std::string& text) {
    app.ui.showMessage(programWindow, title, text, IconWarning, ButtonsOk);
}

void startRunTimer(App& app, int periodMs) {
    app.loop.startTimer(programWindow, RunTimer, std::max(1, periodMs));
}
void stopRunTimer(App& app) {
    app.loop.stopTimer(programWindow, RunTimer);
}

// The pause of a program line (normalised by the preparation).
int linePause(const App& app, int line) {
    return parseInt(app.program.cell(line, Program::ColPause));
}

bool slotOpen(const App& app, int slot) {
    const std::vector<PortSlot>& slots = app.state.portSlots;
    return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<std::size_t>(slot)].isOpen;
}

// Lines that talk to the device of the current port.
bool exchangesWithDevice(int kind) {
    return kind == KindCommand || kind == KindQuery || kind == KindAnswer || kind == KindSetDTR ||
           kind == KindSetRTS;
}

// The error that shows the slot's device gone, 0 while it is reachable.
int lostDevice(const App& app, int slot) {
    if (!slotOpen(app, slot)) return 0;
    return app.serial.serialLost(app.state.portSlots[static_cast<std::size_t>(slot)].portNumber);
}

int answerDelay(const App& app, int slot) {
    const std::vector<PortSlot>& slots = app.state.portSlots;
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return 1;
    return slots[static_cast<std::size_t>(slot)].settings.delayLong;
}

void setBackground(Program& program, int first, int last, Colour colour) {
    for (int line = std::max(0, first); line <= last && line < program.rowCount(); ++line)
        program.setRowBackground(line, colour);
}

// Removes the execution mark: the cell gets the row's background again.
void unmark(Program& program, int line) {
    program.setCellBackground(line, Program::ColSendString,
                              program.cellStyle(line, Program::ColKind).background);
}

void postProgramClick(App& app, int item) {
    app.loop.post(Event{programWindow, EventKind::Menu, item});
}

// The lines of a single-entry run: the port command that opens the way
// above the selected line, the line itself, the last closing port command
// below it, then the end.
void advanceSingleEntry(App& app) {
    RunState& run = app.state.run;
    const Program& program = app.program;
    switch (run.selectionPhase) {
    case 0:
        for (int line = 0; line < run.startRow; ++line) {
            int kind = program.kind(line);
            if (kind == KindOpenPort || kind == KindChangePort) run.nextLine = line;
        }
        run.selectionPhase = 1;
        break;
    case 1:
        run.nextLine = run.startRow;
        run.selectionPhase = 2;
        break;
    case 2: {
        int found = -1;
        for (int line = run.nextLine + 1; line < program.rowCount(); ++line)
            if (program.kind(line) == KindClosePort) found = line;
        if (found >= 0) run.nextLine = found;
        run.selectionPhase = 3;
        break;
    }
    default:
        run.nextLine = program.rowCount();
        break;
    }
}

void endRun(App& app) {
    RunState& run = app.state.run;
    ProgramControls& c = app.programControls;
    const RunOutcome outcome = run.running ? RunOutcome::Completed : RunOutcome::EndedEarly;
    app.program.clearSelection();
    stopRunTimer(app);
    run.nextLine = 0;
    run.startRow = 0;
    run.selectionPhase = 0;
    run.running = false;
    run.replyPending = false; // an answer still awaited is not read
    run.begun = false;
    c.startEnabled = true;
    c.stopEnabled = false;
    c.notify();
    loopEnd(app, true);
    setRunControls(app, false);
    autosaveTick(app);
    autosaveStop(app);
    sheetRunEnds(app);
    app.runEnded.emit(outcome);
}

// The first step of a run: the program check. False when the run must not
// go on.
bool checkProgram(App& app, int lastIndex) {
    RunState& run = app.state.run;
    ProgramControls& c = app.programControls;
    if (!prepareLines(app.prepareContext(), false, -1)) {
        run.nextLine = lastIndex;
        run.running = false;
        run.abortRequested = false;
        stopRunTimer(app);
        setRunControls(app, false);
        app.runEnded.emit(RunOutcome::CheckFailed);
        return false;
    }
    app.program.clearSelection();
    run.running = true;
    run.begun = true;
    run.portErrors = 0;
    c.startEnabled = false;
    c.stopEnabled = true;
    c.notify();
    autosaveStart(app);
    sheetRunStarts(app);
    app.program.scrollTo(0);
    return true;
}

// A line that needs the port while the port is closed. The first two of a
// run are reported and skipped, the third one ends the run.
void refuseLine(App& app) {
    RunState& run = app.state.run;
    if (run.portErrors >= 2) {
        warn(app, "Parlotek", "Dauerhafter Portfehler!\nProgrammlauf wird abgebrochen!");
        run.running = false;
    } else {
        warn(app, "Parlotek", "Gewählter COM-Port ist nicht geöffnet!"_l9);
        ++run.portErrors;
    }
}

bool needsOpenPort(int kind) {
    return kind == KindCommand || kind == KindQuery || kind == KindSetDTR || kind == KindSetRTS;
}

// Prepares the line being executed once more (tokens, expressions, the
// table cursor of `CellPos`) and returns its new send string.
std::string prepareCurrentLine(App& app) {
    const int line = app.state.run.nextLine;
    prepareLines(app.prepareContext(), false, line);
    return app.program.cell(line, Program::ColSendString);
}

bool listMode(const App& app) {
    return app.state.protocolMode == ProtocolList;
}
bool controlRowsWanted(const App& app) {
    return listMode(app) && app.settings.protocol.listControlCommands;
}

} // namespace

void installRunEngine(App& app) {
    App* a = &app;
    ProgramRunHooks& h = app.runHooks;
    h.start = [a] { startRun(*a); };
    h.startSingle = [a] { startSingleEntry(*a); };
    h.pauseToggled = [a](bool pressed) {
        if (pressed)
            pauseRun(*a);
        else
            resumeRun(*a);
    };
    h.stop = [a] { stopRun(*a); };
    h.runStep = [a] { runStep(*a); };
    if (!h.prepare) h.prepare = [a] { prepareLines(a->prepareContext(), false, -1); };
    app.serial.portLost = [a](int port) { portConnectionLost(*a, port); };
    installInteractiveRoutes(app);
    installDeviceWaitRoutes(app);
}

void portConnectionLost(App& app, int portNumber) {
    const std::string text = app.serial.lostMessage(portNumber);
    if (text.empty()) return;
    AppState& s = app.state;
    const bool current = s.currentSlot >= 0 && s.currentSlot < static_cast<int>(s.portSlots.size()) &&
                         s.portSlots[static_cast<std::size_t>(s.currentSlot)].portNumber == portNumber;
    // A run on it ends as for a local device that is gone; the protocol
    // keeps its rows.
    if (current && s.run.running) {
        deviceLost(app, DeviceLoss{s.currentSlot, s.run.nextLine, EIO});
        // A run that waits for the connection has closed the port itself.
        if (!s.run.deviceWait.active) closePort(app, portNumber);
        return;
    }
    closePort(app, portNumber);
    warn(app, "Parlotek", text);
}

namespace {

// What Start and the single-entry start share.
void beginRun(App& app) {
    RunState& run = app.state.run;
    unmark(app.program, run.lastLine); // when a run is restarted while it runs
    startRunTimer(app, runStartPeriodMs);
    app.program.requestFocus();
    setRunControls(app, true);
    run.nextLine = 0;
    run.running = true;
    run.begun = false;
    run.replyPending = false;
    run.abortRequested = false; // left over from an earlier run that ended on it
    run.portErrors = 0;
}

} // namespace

void startRun(App& app) {
    RunState& run = app.state.run;
    // A normal run, also when the start button is used during a
    // single-entry run (the program check has not disabled it there).
    run.startRow = 0;
    run.selectionPhase = 0;
    run.paused = false;
    app.programControls.pausePressed = false;
    beginRun(app);
}

void startSingleEntry(App& app) {
    const int line = app.program.current();
    if (line < 0) return;
    RunState& run = app.state.run;
    run.startRow = line;
    run.selectionPhase = 0;
    beginRun(app);
}

void pauseRun(App& app) {
    RunState& run = app.state.run;
    if (run.paused) return;
    ProgramControls& c = app.programControls;
    run.paused = true;
    stopRunTimer(app);
    c.pausePressed = true;
    c.stopEnabled = false;
    c.notify();
}

void resumeRun(App& app) {
    RunState& run = app.state.run;
    if (!run.paused) return;
    ProgramControls& c = app.programControls;
    run.paused = false;
    startRunTimer(app, run.underWay() ? linePause(app, run.lastLine) : runStartPeriodMs);
    // A run held by `PauseOn` goes on after it (the line did not advance).
    if (app.program.kind(run.lastLine) == KindPauseOn && run.nextLine == run.lastLine) ++run.nextLine;
    c.pausePressed = false;
    c.stopEnabled = true;
    c.notify();
    if (app.ui.windowExists(WindowId::PauseInfoWindow))
        app.loop.post(Event{WindowId::PauseInfoWindow, EventKind::CloseRequest});
}

void endRunNow(App& app) {
    RunState& run = app.state.run;
    abandonDeviceWait(app);
    if (!run.running && !run.paused && !app.loop.timerRunning(programWindow, RunTimer)) return;
    run.running = false;
    run.paused = false;
    app.programControls.pausePressed = false;
    endRun(app);
}

void stopRun(App& app) {
    RunState& run = app.state.run;
    if (!run.running) return;
    // A run waiting for its device gives up waiting.
    abandonDeviceWait(app);
    run.running = false;
    // A paused run is released, or its timer ticks would never reach the
    // step that winds it down while the pause toggle is disabled.
    if (run.paused) {
        run.paused = false;
        app.programControls.pausePressed = false;
        if (app.ui.windowExists(WindowId::PauseInfoWindow))
            app.loop.post(Event{WindowId::PauseInfoWindow, EventKind::CloseRequest});
    }
    startRunTimer(app, runStartPeriodMs);
    setRunControls(app, false);
}

void runStep(App& app) {
    AppState& s = app.state;
    RunState& run = s.run;
    Program& program = app.program;
    const int lastIndex = program.rowCount() - 1;

    // A port must be assigned, and opened once since the window was built.
    if (s.currentSlot == -1 || !app.programControls.portNamed) {
        if (run.running) {
            warn(app, "Parlotek",
                 s.currentSlot == -1 ? "In Einstellungen-Portauswahl sind keine ComPorts zugewiesen!"
                                     : "Es ist kein ComPort geöffnet!"_l9);
            setRunControls(app, false);
            run.running = false;
            stopRunTimer(app);
            app.runEnded.emit(RunOutcome::EndedEarly);
            return;
        }
        stopRunTimer(app);
        return;
    }

    // The single-entry run picks its next line (not while an answer is
    // awaited: the answer is read first, on the query's own line).
    if (run.startRow != 0 && !run.replyPending) advanceSingleEntry(app);

    // Past the last line, or stopped: the run ends.
    if (run.nextLine > lastIndex || !run.running) {
        endRun(app);
        return;
    }

    // The previous line loses its mark.
    if (run.underWay()) {
        unmark(program, run.lastLine);
        if (run.abortRequested) run.running = false; // this line still runs, the next step ends
    }

    // The first step checks and prepares the whole program.
    if (run.nextLine == 0 && !run.begun && !checkProgram(app, lastIndex)) return;

    // Mark the line and keep it in sight.
    const int line = run.nextLine;
    program.setCellBackground(line, Program::ColSendString, executionMarkColour);
    if (line > program.lastVisibleRow()) program.scrollTo(std::min(line + 1, lastIndex));

    // Execute it (or read the answer of the query it sent).
    const int kind = program.kind(line);
    run.lastLine = line;
    run.begun = true;
    const int period = kind == KindComment ? 1 : linePause(app, line);
    const int slot = s.currentSlot;
    bool held = false;
    const int executedKind = run.replyPending ? int(KindAnswer) : kind;
    // A device found gone (before the line, or by its exchange) ends the
    // run instead of filling the protocol with failed exchanges.
    if (exchangesWithDevice(executedKind)) {
        if (int error = lostDevice(app, slot)) {
            deviceLost(app, DeviceLoss{slot, line, error});
            return;
        }
    }
    if (run.replyPending) {
        executeLine(app, slot, KindAnswer, "");
    } else {
        bool pauseHeld = executeLine(app, slot, kind, program.cell(line, Program::ColSendString));
        held = kind == KindPauseOn && pauseHeld;
    }
    if (exchangesWithDevice(executedKind)) {
        if (int error = lostDevice(app, slot)) {
            deviceLost(app, DeviceLoss{slot, line, error});
            return;
        }
    }

    // A query waits for its answer on the same line; a `PauseOn` that
    // holds the run waits for the pause toggle; everything else advances
    // after its pause.
    if (run.replyPending) {
        startRunTimer(app, answerDelay(app, slot));
    } else if (!held) {
        startRunTimer(app, period);
        ++run.nextLine;
    }
}

void deviceLost(App& app, const DeviceLoss& loss) {
    app.deviceLost.emit(loss);
    const DeviceLossAction action = waitsForDevice(app, loss.slot) ? DeviceLossAction::Wait : DeviceLossAction::Stop;
    switch (action) {
    case DeviceLossAction::Wait:
        beginDeviceWait(app, loss);
        break;
    case DeviceLossAction::Stop: {
        const std::vector<PortSlot>& slots = app.state.portSlots;
        std::string device = loss.slot >= 0 && loss.slot < static_cast<int>(slots.size())
                                 ? devicePathFor(slots[static_cast<std::size_t>(loss.slot)].deviceName)
                                 : std::string("?");
        protocolOutput(app,
                       "ComPort\n\n\n#" + std::to_string(loss.slot) + " " + device +
                           " nicht mehr erreichbar - Lauf beendet",
                       KindStatus);
        // A network port says what happened to its connection.
        const int portNumber = loss.slot >= 0 && loss.slot < static_cast<int>(slots.size())
                                   ? slots[static_cast<std::size_t>(loss.slot)].portNumber
                                   : -1;
        const std::string connection = app.serial.lostMessage(portNumber);
        warn(app, "Parlotek",
             connection.empty() ? "Das Gerät an "_l9 + device + " ist nicht mehr erreichbar!\n" +
                                      "(Kabel oder Adapter getrennt, Gerät ausgeschaltet?)\n'Run'-Zustand wird beendet!"_l9
                                : connection + "\n'Run'-Zustand wird beendet!");
        stopRun(app);
        break;
    }
    }
}

bool executeLine(App& app, int slot, int kind, std::string_view sendString) {
    RunState& run = app.state.run;
    const int line = run.nextLine;
    const std::string upper = toUpper(sendString);
    auto has = [&upper](std::string_view keyword) { return contains(upper, keyword); };
    bool held = true;

    // Port commands first, so a program may open its own port.
    if (kind == KindOpenPort) {
        if (has("OPENPORT")) openPort(app, portCommandParameter(app));
    } else if (kind == KindClosePort) {
        if (has("CLOSEPORT")) closePort(app, portCommandParameter(app));
    } else if (kind == KindChangePort) {
        if (has("CHANGEPORT ")) changePort(app, -1);
    } else if (needsOpenPort(kind) && !slotOpen(app, slot)) {
        refuseLine(app);
        return true;
    }

    switch (kind) {
    case KindCommand:
        sendCommand(app, slot, sendString);
        break;
    case KindQuery:
        sendQuery(app, slot, sendString);
        break;
    case KindAnswer:
        readAnswer(app, slot);
        break;
    case KindLoop:
        if (has("LOOP ")) loopStart(app);
        break;
    case KindLoopEnd:
        if (has("LOOPEND")) loopEnd(app, false);
        break;
    case KindCellPos:
        if (has("CELLPOS ")) {
            std::string send = prepareCurrentLine(app);
            if (controlRowsWanted(app)) protocolOutput(app, "CellPos\n\n\n" + send, KindStatus);
        }
        break;
    case KindWrite:
        if (has("WRITE ")) {
            std::string send = prepareCurrentLine(app);
            std::string value = send.size() > 6 ? send.substr(6) : std::string();
            const TableProtocol& t = app.state.table;
            const int row = t.cursorRow, column = t.cursorColumn;
            const bool table = app.state.protocolMode == ProtocolTable;
            if (controlRowsWanted(app))
                protocolOutput(app, "Write\n\n\n" + value, KindWrite);
            else if (table)
                protocolOutput(app, value, KindWrite);
            // The spreadsheet output takes every written value, where the
            // table put it (a value the table dropped is dropped there too).
            if (app.state.sheetOutput && !(table && (t.columnOutOfRange || t.rowOutOfRange)))
                sheetOutput(app, SheetEvent::Kind::Write, value, row, column);
        }
        break;
    case KindSetDTR:
    case KindSetRTS:
        if (has(kind == KindSetDTR ? "SETDTR " : "SETRTS ")) {
            prepareCurrentLine(app);
            setLineCommand(app, slot, kind == KindSetDTR ? LineSignal::DTR : LineSignal::RTS);
        }
        break;
    case KindMsgBox:
        if (has("MSGBOX ")) {
            prepareCurrentLine(app);
            if (messageBoxCommand(app) == ResultNo) postProgramClick(app, PrgToolStop);
        }
        break;
    case KindPauseOn:
        held = false;
        if (has("PAUSEON") && app.ui.windowExists(WindowId::ProtocolWindow)) {
            prepareCurrentLine(app);
            ProgramControls& c = app.programControls;
            c.pausePressed = true;
            c.notify();
            postProgramClick(app, PrgToolPause);
            std::string text = app.program.cell(line, Program::ColParameters);
            if (!text.empty()) showPauseInfo(app, text, pauseInfoButtonText());
            held = true;
        }
        break;
    case KindClearProt:
        if (has("CLEARPROT") && app.ui.windowExists(WindowId::ProtocolWindow)) clearProtocol(app, false);
        break;
    case KindBeep:
        if (upper == "BEEP") beepCommand(app);
        break;
    default:
        break; // `Comment` and anything unknown
    }

    // In a loop the next line is prepared again, so "#LI" and the time
    // tokens are those of this pass.
    if (app.state.loop.active && line + 1 < app.program.rowCount())
        prepareLines(app.prepareContext(), true, line + 1);
    return held;
}

void loopStart(App& app) {
    RunState& run = app.state.run;
    LoopState& loop = app.state.loop;
    const std::string title = "Parlotek - Kommandocheck";
    if (!loop.active) {
        std::vector<std::string> fields = split(app.program.cell(run.nextLine, Program::ColParameters), ";");
        if (fields.size() != 3) {
            warn(app, title, "Schleifenparameter nicht korrekt!");
            return;
        }
        loop.active = true;
        loop.startLine = run.nextLine;
        loop.from = parseInt(replaceAll(fields[0], " ", ""));
        loop.to = parseInt(replaceAll(fields[1], " ", ""));
        loop.step = parseInt(replaceAll(fields[2], " ", ""));
        loop.index = loop.from;
        if (loop.to >= 65535) warn(app, title, "Schleifenende >= 65535 ist außerhalb des Bereiches!"_l9);
    } else if (run.nextLine != loop.startLine) {
        warn(app, title,
             "Es sind keine verschachtelten Schleifen oder\nfreien Schleifenteile erlaubt!\nProgrammabbruch");
        run.running = false;
    }
}

void loopEnd(App& app, bool endOfRun) {
    RunState& run = app.state.run;
    LoopState& loop = app.state.loop;
    Program& program = app.program;
    if (!endOfRun && !loop.active) {
        warn(app, "Parlotek - Kommandocheck",
             "Es sind keine doppelten oder freien Schleifenenden erlaubt!\nProgrammabbruch");
        run.running = false;
        return;
    }
    const long long next = static_cast<long long>(loop.index) + loop.step;
    const bool overflow = next > INT_MAX || next < INT_MIN;
    loop.index = static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX));
    loop.endLine = run.nextLine;
    const bool finished =
        overflow || (loop.step > 0 && loop.index > loop.to) || (loop.step < 0 && loop.index < loop.to);

    if (finished || endOfRun) {
        if (endOfRun)
            setBackground(program, 0, program.rowCount() - 1, DefaultColour);
        else
            setBackground(program, loop.startLine, loop.endLine, DefaultColour);
        loop = LoopState{};
        return;
    }
    // Another pass: the loop's lines are highlighted once, when the first
    // pass ends.
    if (static_cast<long long>(loop.index) - loop.step == loop.from)
        setBackground(program, loop.startLine, loop.endLine, loopHighlightColour);
    run.nextLine = loop.startLine - 1;
}

void setRunControls(App& app, bool running) {
    ProgramControls& c = app.programControls;
    app.program.setEnabled(!running);
    c.newEnabled = c.openEnabled = c.saveEnabled = c.prepareEnabled = c.portEnabled = !running;
    c.pauseEnabled = running;
    c.notify();
    app.settings.authoriseEnabled = !running;
    app.settings.notify();
    if (app.ui.windowVisible(WindowId::PortAccessWindow)) app.ui.hideWindow(WindowId::PortAccessWindow);
}

} // namespace pk
