// The run engine on the real event loop: one line per tick of the run timer,
// with short pauses. The tests assert which lines ran, in which order, and
// what reached the device and the protocol; never how long anything took.
#include "run/run_engine.h"

#include "lists/list_routes.h"
#include "protocol/protocol_output.h"
#include "protocol/table_protocol.h"
#include "run/interactive.h"
#include "run/prepare.h"
#include "tests/core/run_fixture.h"

#include <set>

namespace pk::test {
namespace {

// Fixture shared by every test. The program routes and the run engine are installed on the
// harness's app. The program table's row-change signal is watched so the tests can see, after a
// run, which lines the engine marked and which it highlighted as loop lines.
class RunEngine : public DeviceHarness, public ::testing::Test {
  protected:
    RunEngine() {
        installProgramRoutes(app);
        installRunEngine(app);
        // Every line the engine marks as executing, in order.
        marks_ = app.program.rowsChanged.connect([this](int first, int count) {
            for (int row = first; row < first + count; ++row) {
                bool marked =
                    app.program.cellStyle(row, Program::ColSendString).background == executionMarkColour;
                if (marked && !marked_.count(row)) executed.push_back(row);
                if (marked)
                    marked_.insert(row);
                else
                    marked_.erase(row);
                // highlighted only ever grows; a test that reuses the fixture for several cases
                // clears it by hand.
                if (app.program.cellStyle(row, Program::ColKind).background == loopHighlightColour)
                    highlighted.insert(row);
            }
        });
    }

    // Every test talks to the device end of the pty, so a test does not start unless the pty
    // opened and the app's port uses its slave path.
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(usePort(pty.slavePath()));
    }

    // The row text is built in the order kind, command, pause, parameters, each ending in a
    // newline. The pause comes before the parameters even though the arguments list it last. The
    // pause is in milliseconds; the default 10 is the timer period seen after a plain command.
    // Returns addRow's result, which the tests use as the new line's row index.
    int add(int kind, std::string_view command, std::string_view parameters = "",
            std::string_view pause = "10") {
        return app.program.addRow(std::to_string(kind) + "\n" + std::string(command) + "\n" +
                                  std::string(pause) + "\n" + std::string(parameters) + "\n");
    }

    // Toolbar buttons, menu entries and keys all arrive as one Menu event for the program window,
    // carrying the item id.
    void press(int item) { app.loop.dispatch(Event{WindowId::ProgramWindow, EventKind::Menu, item}); }
    void start() { press(PrgToolStart); }
    // Both conditions are required: a run whose running flag is already cleared but whose run
    // timer is still armed has not ended.
    bool ended() const {
        return !app.state.run.running && !app.loop.timerRunning(WindowId::ProgramWindow, RunTimer);
    }
    bool runToEnd() {
        return runUntil([this] { return ended(); });
    }
    bool paused() const { return app.state.run.paused; }
    // Dispatches what has been posted.
    void pump() { app.loop.processPending(); }

    // What the device received (waits a little for the last bytes).
    std::string sent() { return pty.drain(50); }

    // Answers are written into the device end before a run starts, so they are already queued when
    // a query reads; sent() drains what the app wrote.
    PtyPair pty;
    // Rows in the order they became marked, repeats included.
    std::vector<int> executed;
    std::set<int> highlighted;

  private:
    // Rows marked right now, kept to tell a new mark from a repaint of a row that is already
    // marked.
    std::set<int> marked_;
    // Holds the signal connection for as long as the fixture, because the connected lambda
    // captures this.
    Connection marks_;
};

// ---- loops ---------------------------------------------------------------

TEST_F(RunEngine, LoopRunsItsBodyForEveryIndex) {
    // Parameters are start;end;step, so the loop index runs 1, 2, 3, and #LI in the query's
    // parameter takes the current index.
    add(KindLoop, "Loop <i>,<i>,<i>", "1;3;1");
    add(KindQuery, "MEAS? <i>", "#LI");
    add(KindLoopEnd, "LoopEnd");
    // Three answers are queued before the run, one for each pass's query.
    pty.send("A1\rA2\rA3\r");

    start();
    ASSERT_TRUE(runToEnd());
    // The Loop line runs again (without effect) before passes two and
    // three; a query takes two steps, sending and reading.
    EXPECT_EQ(executed, (std::vector<int>{0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2}));
    EXPECT_EQ(sent(), "MEAS? 1\rMEAS? 2\rMEAS? 3\r");
    // Each pass adds a Query row and a Return row, so three passes give six protocol rows.
    EXPECT_EQ(labels(), (Cells{"Query:", "Return:", "Query:", "Return:", "Query:", "Return:"}));
    // Row 5 is the last Return row, which holds the third answer.
    EXPECT_EQ(app.protocol.cell(5, 1), "A3");
    EXPECT_EQ(highlighted, (std::set<int>{0, 1, 2}));
    // Once the run has ended, no mark or highlight is left on any cell of the three lines.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(app.program.cellStyle(row, column).background, DefaultColour) << row << "," << column;
    EXPECT_FALSE(app.state.loop.active);
    EXPECT_TRUE(ui.messages.empty());
}

// The body always runs once, even when the start is already past the end. Stepping continues while
// the index stays within the bounds: 0;10;4 gives 0, 4 and 8, then 12 is past 10 and the loop
// ends.
TEST_F(RunEngine, LoopBodiesRunAtLeastOnce) {
    struct Case {
        const char* parameters;
        std::string sent;
    } cases[] = {
        {"5;1;1", "CMD 5\rEND\r"}, // 5 is already past 1
        {"3;1;-1", "CMD 3\rCMD 2\rCMD 1\rEND\r"},
        {"0;10;4", "CMD 0\rCMD 4\rCMD 8\rEND\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        // Only the program is cleared between cases; the pty is emptied by the sent() call of the
        // previous case.
        app.program.clear();
        highlighted.clear();
        // A Comment line first, so the Loop is not the program's first line.
        add(KindComment, "Comment: <s>", "Schleife");
        add(KindLoop, "Loop <i>,<i>,<i>", c.parameters);
        add(KindCommand, "CMD <i>", "#LI");
        add(KindLoopEnd, "LoopEnd");
        add(KindCommand, "END");
        start();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(sent(), c.sent);
        // The lines of a loop with more than one pass are highlighted.
        EXPECT_EQ(highlighted.empty(), c.sent == "CMD 5\rEND\r");
    }
}

// With step 0 the index never moves, so the body repeats until Stop is pressed.
TEST_F(RunEngine, LoopWithStepZeroRepeatsUntilStop) {
    add(KindLoop, "Loop <i>,<i>,<i>", "1;10;0");
    add(KindCommand, "X <i>", "#LI");
    add(KindLoopEnd, "LoopEnd");
    start();
    // Waits until at least five protocol rows exist, so the loop has gone round several times.
    ASSERT_TRUE(runUntil([this] { return app.protocol.rowCount() >= 5; }));
    press(PrgToolStop);
    const int rowsAtStop = app.protocol.rowCount();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(app.protocol.rowCount(), rowsAtStop) << "no line runs after Stop";
    // The fifth row still shows index 1, because step 0 leaves the index at its start.
    EXPECT_EQ(app.protocol.cell(4, 1), "X 1");
    EXPECT_FALSE(app.state.loop.active);
    // The program table is editable again once the stopped run has ended.
    EXPECT_TRUE(app.program.enabled());
}

// With two fields, the Loop line is refused. Its LoopEnd is then a free end that aborts the run
// after C, so END is never sent. With end 70000 and step 50000 the index goes 1, then 50001, then
// 100001, which is past the end: two passes, then END.
TEST_F(RunEngine, LoopParameterProblems) {
    struct Case {
        const char* what;
        std::string command, parameters;
        Cells messages;
        std::string sent;
    } cases[] = {
        {"two fields: no loop, so its end is a free one",
         "Loop <i>,<i>",
         "1;3",
         {"Schleifenparameter nicht korrekt!",
          "Es sind keine doppelten oder freien Schleifenenden erlaubt!\nProgrammabbruch"},
         "C\r"},
        {"end beyond 65535: warned, the loop runs",
         "Loop <i>,<i>,<i>",
         "1;70000;50000",
         {"Schleifenende >= 65535 ist außerhalb des Bereiches!"_l9},
         "C\rC\rEND\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.program.clear();
        ui.messages.clear();
        add(KindLoop, c.command, c.parameters);
        add(KindCommand, "C");
        add(KindLoopEnd, "LoopEnd");
        add(KindCommand, "END");
        start();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(ui.texts(), c.messages);
        // Every warning in both cases shares the same title, owner window and icon.
        for (const RecordedMessage& m : ui.messages) {
            EXPECT_EQ(m.title, "Parlotek - Kommandocheck");
            EXPECT_EQ(m.owner, WindowId::ProgramWindow);
            EXPECT_EQ(m.icon, IconWarning);
        }
        EXPECT_EQ(sent(), c.sent);
    }
}

TEST_F(RunEngine, FreeLoopEndEndsTheRun) {
    // Without a Loop executed before it (the single-entry run skips the
    // program check), a LoopEnd ends the run.
    add(KindOpenPort, "OpenPort");
    add(KindLoop, "Loop <i>,<i>,<i>", "1;2;1");
    add(KindCommand, "IN");
    add(KindLoopEnd, "LoopEnd");
    add(KindCommand, "AFTER");
    add(KindClosePort, "ClosePort");
    // prepareLines fills in the send strings of the port commands before the single-entry run.
    ASSERT_TRUE(prepareLines(app.prepareContext(), false, -1));
    // Row 3 is the LoopEnd; the Loop at row 1 is never executed in this run.
    app.program.selectOnly(3);
    press(PrgMenuRun);
    ASSERT_TRUE(runToEnd());
    // The OpenPort above the selection runs first, then the LoopEnd ends the run, so neither AFTER
    // nor ClosePort runs.
    EXPECT_EQ(executed, (std::vector<int>{0, 3}));
    EXPECT_EQ(ui.texts(),
              (Cells{"Es sind keine doppelten oder freien Schleifenenden erlaubt!\nProgrammabbruch"}));
    EXPECT_EQ(sent(), "");
}

// ---- queries ------------------------------------------------------------

TEST_F(RunEngine, QueryTakesTwoStepsWithTheAnswerDelayBetween) {
    // delayLong is the wait between sending a query and reading its answer.
    slot().settings.delayLong = 30;
    add(KindComment, "Comment: <s>", "Anfang", "500");
    add(KindQuery, "*IDN?", "", "50");
    add(KindCommand, "*RST", "", "20");
    pty.send("SIM-1\r");
    std::vector<int> periods;
    // The step is wrapped so the period it leaves on the run timer can be recorded after each
    // step.
    app.runHooks.runStep = [&] {
        runStep(app);
        periods.push_back(app.loop.timerPeriod(WindowId::ProgramWindow, RunTimer));
    };
    start();
    ASSERT_TRUE(runToEnd());
    // Comment 1 ms; query: the answer delay, then its own pause after the
    // answer; then the command's pause; the last step ends the run.
    EXPECT_EQ(periods, (std::vector<int>{1, 30, 50, 20, 0}));
    EXPECT_EQ(executed, (std::vector<int>{0, 1, 1, 2}));
    // The Return row's third column shows the device's answer delay from the settings, not the
    // query's pause.
    EXPECT_EQ(rows(), (std::vector<Cells>{{"Query:", "*IDN?", "50", ""},
                                          {"Return:", "SIM-1", app.settings.device.delayLong, ""},
                                          {"Comnd:", "*RST", "20", ""}}));
}

TEST_F(RunEngine, StopWhileAnAnswerIsAwaitedDoesNotReadIt) {
    // A long answer delay keeps the run in the waiting state long enough for Stop to arrive.
    slot().settings.delayLong = 60000;
    add(KindQuery, "*IDN?");
    add(KindCommand, "*RST");
    pty.send("SIM-1\r");
    start();
    ASSERT_TRUE(runUntil([this] { return app.state.run.replyPending; }));
    press(PrgToolStop);
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(app.state.run.replyPending);
    EXPECT_EQ(labels(), (Cells{"Query:"}));
    // The six bytes of SIM-1 and its carriage return are still unread.
    EXPECT_EQ(app.serial.serialAvailable(0), 6) << "the answer stays queued";

    // The next run starts with the first line again; its query reads the
    // answer that waited.
    executed.clear();
    // A short delay so the second run does not wait a whole minute.
    slot().settings.delayLong = 10;
    start();
    ASSERT_TRUE(runToEnd());
    // The query shows up twice, once for sending and once for reading, and then the command.
    EXPECT_EQ(executed, (std::vector<int>{0, 0, 1}));
    // The protocol was not cleared, so the first Query row is from the stopped run.
    EXPECT_EQ(labels(), (Cells{"Query:", "Query:", "Return:", "Comnd:"}));
    EXPECT_EQ(app.protocol.cell(2, 1), "SIM-1");
}

// ---- refusals and ends ----------------------------------------------------

TEST_F(RunEngine, AVanishedDeviceEndsTheRunWithAMessageAndARow) {
    // The device goes away after the first command, or while the answer of
    // a query is awaited: the run ends there instead of going through every
    // remaining line with failed exchanges.
    struct Case {
        const char* what;
        int unplugAfterStep; // steps of the run timer before the device is gone
        // lines as they are marked (a query twice: sent, then its answer read)
        Cells labels;        // the protocol rows' first column
        std::vector<int> executed;
    } cases[] = {
        {"between two commands", 1, {"Comnd:", "ComPort"}, {0, 1}},
        {"while an answer is awaited", 2, {"Comnd:", "Query:", "ComPort"}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh device pair, and the port is switched to it.
        PtyPair device;
        ASSERT_TRUE(usePort(device.slavePath()));
        app.program.clear();
        app.protocol.clear();
        ui.messages.clear();
        executed.clear();
        add(KindCommand, "A");
        add(KindQuery, "B?");
        add(KindCommand, "C");
        add(KindCommand, "D");
        const std::string path = device.slavePath();
        int steps = 0;
        app.runHooks.runStep = [&] {
            runStep(app);
            if (++steps == c.unplugAfterStep) device.unplug();
        };
        std::vector<DeviceLoss> losses;
        Connection lost = app.deviceLost.connect([&](DeviceLoss l) { losses.push_back(l); });
        std::vector<RunOutcome> outcomes;
        Connection ended = app.runEnded.connect([&](RunOutcome o) { outcomes.push_back(o); });
        start();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(labels(), c.labels);
        // The last protocol row's fourth column names the slot and the device path.
        EXPECT_EQ(app.protocol.cell(app.protocol.rowCount() - 1, 3),
                  "#0 " + path + " nicht mehr erreichbar - Lauf beendet");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Das Gerät an "_l9 + path +
                                           " ist nicht mehr erreichbar!\n(Kabel oder Adapter getrennt, "
                                           "Gerät ausgeschaltet?)\n'Run'-Zustand wird beendet!"_l9);
        EXPECT_EQ(executed, c.executed);
        ASSERT_EQ(losses.size(), 1u);
        EXPECT_EQ(losses[0].slot, 0);
        EXPECT_EQ(losses[0].line, 1);
        // The loss carries the errno from the failed exchange.
        EXPECT_EQ(losses[0].error, EIO);
        EXPECT_EQ(outcomes, std::vector<RunOutcome>{RunOutcome::EndedEarly});
        // The slot is closed so the next case's usePort starts from a closed port.
        app.serial.serialClose(0);
    }
}


TEST_F(RunEngine, ThirdLineOnAClosedPortEndsTheRun) {
    // Both the serial port and the slot's open flag are reset so that every line is refused.
    app.serial.serialClose(0);
    slot().isOpen = 0;
    add(KindCommand, "A");
    add(KindCommand, "B");
    add(KindQuery, "C?");
    add(KindCommand, "D");
    start();
    ASSERT_TRUE(runToEnd());
    // The first two refusals are warnings and the run goes on. The third refusal ends the run.
    EXPECT_EQ(ui.texts(),
              (Cells{"Gewählter COM-Port ist nicht geöffnet!"_l9, "Gewählter COM-Port ist nicht geöffnet!"_l9,
                     "Dauerhafter Portfehler!\nProgrammlauf wird abgebrochen!"}));
    for (const RecordedMessage& m : ui.messages) {
        EXPECT_EQ(m.title, "Parlotek");
        EXPECT_EQ(m.icon, IconWarning);
        EXPECT_EQ(m.owner, WindowId::ProgramWindow);
    }
    // The third line is marked before it is refused; D never runs.
    EXPECT_EQ(executed, (std::vector<int>{0, 1, 2}));
    // Refused lines write no protocol rows.
    EXPECT_TRUE(app.protocol.empty());
}

TEST_F(RunEngine, RefusalsCountOverTheWholeRunAlsoInALoopAtTheTop) {
    app.serial.serialClose(0);
    slot().isOpen = 0;
    // Only the SetDTR line is refused on each pass. The count goes one, two, three on the first,
    // second and third pass, and the run ends inside the third pass before its LoopEnd.
    add(KindLoop, "Loop <i>,<i>,<i>", "1;5;1");
    add(KindSetDTR, "SetDTR <b>", "1");
    add(KindLoopEnd, "LoopEnd");
    start();
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text, "Dauerhafter Portfehler!\nProgrammlauf wird abgebrochen!");
    // The check ran once, at the start: passes two and three do not count
    // from zero again.
    EXPECT_EQ(executed, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
}

TEST_F(RunEngine, NothingRunsWithoutAPort) {
    struct Case {
        const char* what;
        int currentSlot;
        std::string portLabel;
        std::string message;
    } cases[] = {
        {"no port assigned", -1, "Close", "In Einstellungen-Portauswahl sind keine ComPorts zugewiesen!"},
        {"port never opened", 0, "Close", "Es ist kein ComPort geöffnet!"_l9},
    };
    add(KindCommand, "A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        // Slot -1 means no port is assigned.
        app.state.currentSlot = c.currentSlot;
        app.programControls.portLabel = c.portLabel;
        app.programControls.portNamed = false;
        start();
        // The controls are locked as soon as Start is pressed, before the refusal is shown, and
        // unlocked when the run ends.
        EXPECT_FALSE(app.programControls.newEnabled);
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(ui.texts(), (Cells{c.message}));
        EXPECT_TRUE(app.programControls.newEnabled);
        EXPECT_TRUE(app.program.enabled());
    }
    // Neither case sent anything.
    EXPECT_EQ(sent(), "");
}

TEST_F(RunEngine, FailedCheckSendsNothing) {
    add(KindCommand, "A");
    // The whole program is checked before any line runs, so A is not sent either.
    add(KindCommand, "VOLT <f>"); // no parameter for its place
    start();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(sent(), "");
    EXPECT_TRUE(executed.empty());
    // After the failed check, Start is available again and Pause is not.
    EXPECT_TRUE(app.programControls.startEnabled);
    EXPECT_FALSE(app.programControls.pauseEnabled);
}

TEST_F(RunEngine, ExpressionErrorEndsTheRunOneLineLater) {
    // The division by zero is reported. The run still executes the next line, A, and ends before
    // B.
    add(KindWrite, "Write <f>", "1/0");
    add(KindCommand, "A");
    add(KindCommand, "B");
    start();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(ui.messages.size(), 1u) << "the division by zero";
    EXPECT_EQ(sent(), "A\r");

    // The abort does not carry over into the next run, even one that
    // skips the program check.
    app.program.insertLine(1, ProgramLine{KindOpenPort, "OpenPort", "10", "", "openport", 0});
    executed.clear();
    // Row 2 is A. The single-entry run executes the OpenPort above it, then A, then the next line,
    // B.
    app.program.selectOnly(2);
    press(PrgMenuRun);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(executed, (std::vector<int>{1, 2, 3}));
    // B is sent this time, so the abort of the earlier run had no effect here.
    EXPECT_EQ(sent(), "A\rB\r");
}

// ---- interactive lines ------------------------------------------------------

TEST_F(RunEngine, MessageBoxNoStopsAfterItClosedGoesOn) {
    struct Case {
        int answer;
        std::string sent;
    } cases[] = {{ResultNo, ""}, {ResultClosed, "AFTER\r"}, {ResultYes, "AFTER\r"}};
    add(KindMsgBox, "MsgBox <s>,<i>", "Fertig;2");
    add(KindCommand, "AFTER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ui.messages.clear();
        // The recorded UI hands out these answers in order to the next message boxes.
        ui.answers = {c.answer};
        start();
        ASSERT_TRUE(runToEnd());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Fertig");
        EXPECT_EQ(ui.messages[0].icon, IconQuestion);
        EXPECT_EQ(ui.messages[0].buttons, ButtonsYesNo);
        EXPECT_EQ(sent(), c.sent);
    }
}

TEST_F(RunEngine, PauseOnHoldsTheRunUntilResumed) {
    struct Case {
        const char* what;
        bool pauseFirst;    // the PauseOn is the first line
        bool viaInfoWindow; // resumed by closing the info window, else by the toggle
    } cases[] = {
        {"closing the info window", false, true},
        {"releasing the pause toggle", false, false},
        {"first line, closing the info window", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.program.clear();
        executed.clear();
        // The pause line's row index depends on whether A comes before it.
        if (!c.pauseFirst) add(KindCommand, "A");
        const int pauseLine = add(KindPauseOn, "PauseOn <s>", "Probe wechseln");
        add(KindCommand, "B");
        start();
        ASSERT_TRUE(runUntil([this] { return paused(); }));
        // The pause info window is checked only after posted events have been dispatched.
        pump();
        EXPECT_TRUE(paused());
        EXPECT_TRUE(ui.pauseInfoOpen);
        EXPECT_EQ(ui.pauseInfoText, "Probe wechseln");
        EXPECT_EQ(ui.pauseInfoButton, "Schließen und weiter"_l9);
        EXPECT_TRUE(app.programControls.pausePressed);
        // While a PauseOn holds the run, Stop is disabled and the run timer is stopped.
        EXPECT_FALSE(app.programControls.stopEnabled);
        EXPECT_FALSE(app.loop.timerRunning(WindowId::ProgramWindow, RunTimer));
        EXPECT_EQ(sent(), c.pauseFirst ? "" : "A\r");

        if (c.viaInfoWindow) {
            app.loop.dispatch(
                Event{WindowId::PauseInfoWindow, EventKind::Gadget, PauseInfoButton, Subtype::Click});
        } else {
            // The toggle's state is set before the press, because the pause item is dispatched
            // without it.
            app.programControls.pausePressed = false;
            press(PrgToolPause);
        }
        ASSERT_TRUE(runToEnd());
        EXPECT_FALSE(ui.pauseInfoOpen);
        EXPECT_FALSE(app.programControls.pausePressed);
        EXPECT_EQ(sent(), "B\r");
        std::vector<int> expected{pauseLine, pauseLine + 1};
        if (!c.pauseFirst) expected.insert(expected.begin(), 0);
        // Resuming goes on with the line after the PauseOn rather than running the PauseOn again.
        EXPECT_EQ(executed, expected) << "the PauseOn line runs once";
    }
}

TEST_F(RunEngine, PauseOnWithoutProtocolWindowDoesNotHold) {
    // Removing the protocol window from the recorded UI makes the PauseOn pass straight through.
    ui.existing.erase(WindowId::ProtocolWindow);
    ui.visible.erase(WindowId::ProtocolWindow);
    add(KindPauseOn, "PauseOn <s>", "Probe wechseln");
    add(KindCommand, "B");
    start();
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(ui.pauseInfoOpen);
    EXPECT_EQ(executed, (std::vector<int>{0, 1}));
    EXPECT_EQ(sent(), "B\r");
}

TEST_F(RunEngine, PauseAndStopFromTheToolbar) {
    add(KindCommand, "A");
    add(KindPauseOn, "PauseOn <s>", "");
    add(KindCommand, "B");
    start();
    ASSERT_TRUE(runUntil([this] { return paused(); }));
    pump();
    EXPECT_FALSE(ui.pauseInfoOpen) << "no text, no window";
    // Controls during the run.
    const ProgramControls& c = app.programControls;
    EXPECT_FALSE(app.program.enabled());
    // During the run no control that edits or starts anything is enabled; only Pause is.
    EXPECT_FALSE(c.newEnabled || c.openEnabled || c.saveEnabled || c.prepareEnabled || c.portEnabled ||
                 c.startEnabled);
    EXPECT_TRUE(c.pauseEnabled);
    EXPECT_FALSE(app.settings.authoriseEnabled);

    // F12 while paused ends the run (it does not stay paused forever).
    press(PrgKeyStop);
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(paused());
    EXPECT_EQ(sent(), "A\r");
    EXPECT_TRUE(app.program.enabled());
    EXPECT_TRUE(c.newEnabled && c.openEnabled && c.saveEnabled && c.prepareEnabled && c.portEnabled &&
                c.startEnabled);
    EXPECT_FALSE(c.pauseEnabled || c.pausePressed || c.stopEnabled);
    EXPECT_TRUE(app.settings.authoriseEnabled);
}

TEST_F(RunEngine, PausedByHandResumesWhereItStopped) {
    add(KindCommand, "A");
    add(KindCommand, "B");
    add(KindCommand, "C");
    start();
    ASSERT_TRUE(runUntil([this] { return app.protocol.rowCount() == 1; }));
    // A pause by hand: the toggle is pressed first, then the item is dispatched. The run timer
    // stops at once.
    app.programControls.pausePressed = true;
    press(PrgToolPause);
    EXPECT_TRUE(paused());
    EXPECT_FALSE(app.loop.timerRunning(WindowId::ProgramWindow, RunTimer));
    app.programControls.pausePressed = false;
    press(PrgToolPause);
    // On resuming, the timer is re-armed with the pause of A, the last line that ran, rather than
    // starting over.
    EXPECT_EQ(app.loop.timerPeriod(WindowId::ProgramWindow, RunTimer), 10) << "the pause of the last line";
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(sent(), "A\rB\rC\r");
    EXPECT_EQ(executed, (std::vector<int>{0, 1, 2}));
}

// ---- the protocol commands ------------------------------------------------

TEST_F(RunEngine, CellPosAndWriteInTheListAndInTheTable) {
    // CellPos moves to row 2 and column 3, and #TR/#TC in the Write text takes that row and
    // column, giving "Wert 2/3".
    add(KindCellPos, "CellPos <i>,<i>", "2;3");
    add(KindWrite, "Write <s>", "Wert #TR/#TC");
    add(KindClearProt, "ClearProt");
    add(KindWrite, "Write <s>", "danach");
    start();
    ASSERT_TRUE(runToEnd());
    // List: the cleared protocol keeps only what came after ClearProt.
    EXPECT_EQ(rows(), (std::vector<Cells>{{"Write", "", "", "danach"}}));

    // Table mode with four columns; the layout is set before each run so the table starts fresh.
    app.settings.protocol.listControlCommands = false;
    app.state.protocolMode = ProtocolTable;
    app.state.table.columnCount = 4;
    setTableLayout(app);
    // Row 2 was the ClearProt line, so the program is now CellPos, Write "Wert #TR/#TC", Write
    // "danach". Both writes land in the same cell.
    app.program.removeRow(2); // no ClearProt
    start();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(app.protocol.cell(2, 3), "danach") << "the second Write overwrote the first";
    // Write leaves the table cursor where CellPos put it.
    EXPECT_EQ(app.state.table.cursorRow, 2);
    EXPECT_EQ(app.state.table.cursorColumn, 3);

    // Row 2 is now the Write "danach" line, so only the first Write remains.
    app.program.removeRow(2);
    setTableLayout(app);
    start();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(app.protocol.cell(2, 3), "Wert 2/3");
}

// ---- the single-entry run ---------------------------------------------------

TEST_F(RunEngine, SingleEntryRunsTheLineBetweenItsPortCommands) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> lines;
        int selected;
        std::vector<int> executed;
        std::string sent;
    } cases[] = {
        {"port commands above and below",
         {{KindCommand, "L0"},
          {KindOpenPort, "OpenPort"},
          {KindCommand, "L2"},
          {KindCommand, "L3"},
          {KindCommand, "L4"},
          {KindCommand, "L5"},
          {KindCommand, "L6"},
          {KindCommand, "L7"},
          {KindClosePort, "ClosePort"},
          {KindCommand, "L9"},
          {KindClosePort, "ClosePort"},
          {KindCommand, "L11"}},
         5,
         {1, 5, 10},
         "L5\r"},
        {"none: the first line and the next one",
         {{KindCommand, "L0"}, {KindCommand, "L1"}, {KindCommand, "L2"}, {KindCommand, "L3"}},
         2,
         {0, 2, 3},
         "L0\rL2\rL3\r"},
        {"a query reads its answer before the port closes",
         {{KindOpenPort, "OpenPort"},
          {KindCommand, "L1"},
          {KindQuery, "Q?"},
          {KindCommand, "L3"},
          {KindClosePort, "ClosePort"}},
         2,
         {0, 2, 2, 4},
         "Q?\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A previous case's ClosePort may have closed the slot, so the port is opened again.
        if (!slot().isOpen) {
            ASSERT_TRUE(usePort(pty.slavePath()));
        }
        app.program.clear();
        app.protocol.clear();
        executed.clear();
        for (const auto& [kind, command] : c.lines)
            add(kind, command);
        ASSERT_TRUE(prepareLines(app.prepareContext(), false, -1)); // the port commands' send strings
        // A queued answer for the query case; the other cases leave it unread.
        pty.send("ANSWER\r");
        app.program.selectOnly(c.selected);
        press(PrgMenuRun);
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(executed, c.executed);
        EXPECT_EQ(sent(), c.sent);
        // After the run, the start row and the selection phase are back at 0.
        EXPECT_EQ(app.state.run.startRow, 0);
        EXPECT_EQ(app.state.run.selectionPhase, 0);
        // Leftover answer bytes are read away so that the next case's query does not get a stale
        // answer.
        while (app.serial.serialAvailable(0) > 0) {
            char b;
            app.serial.serialRead(0, &b, 1);
        }
    }
}

TEST_F(RunEngine, StartDuringASingleEntryRunRunsTheWholeProgram) {
    add(KindCommand, "L0");
    add(KindOpenPort, "OpenPort");
    add(KindCommand, "L2");
    add(KindCommand, "L3");
    ASSERT_TRUE(prepareLines(app.prepareContext(), false, -1));
    app.program.selectOnly(3);
    press(PrgMenuRun);
    // The program check is skipped, so the start button is still enabled.
    ASSERT_TRUE(runUntil([this] { return executed.size() == 1; }));
    ASSERT_TRUE(app.programControls.startEnabled);
    start();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(executed, (std::vector<int>{1, 0, 1, 2, 3}));
    EXPECT_EQ(sent(), "L0\rL2\rL3\r");
}

TEST_F(RunEngine, SingleEntryShowsThePortRows) {
    add(KindOpenPort, "OpenPort");
    add(KindCommand, "L1");
    add(KindClosePort, "ClosePort");
    ASSERT_TRUE(prepareLines(app.prepareContext(), false, -1));
    app.program.selectOnly(1);
    press(PrgMenuRun);
    ASSERT_TRUE(runToEnd());
    // The port was open already; the closing command closes it.
    EXPECT_EQ(rows(), (std::vector<Cells>{{"ComPort", "", "", "#0 bereits geöffnet"_l9},
                                          {"Comnd:", "L1", "10", ""},
                                          {"CloseCom", "", "", "#0 Ok"}}));
    EXPECT_EQ(slot().isOpen, 0);
}

} // namespace
} // namespace pk::test
