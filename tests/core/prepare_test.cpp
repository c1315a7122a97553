/*
 * Checks prepareLines, which turns each program row's command and parameters into its send string,
 * normalises the pause and checks the loop structure, reporting problems through the fake
 * frontend. A Harness gives each check an App with a fixed clock and the table cursor at row 3,
 * column 4. Rows are added as text and read back by column. prepareLines takes the App's prepare
 * context, a loop-pass flag and a row: -1 checks the whole program, simulating CellPos and
 * restoring the cursor afterwards, while a row index prepares that row alone. The helpers below
 * rebuild the expected messages with a 1-based line number.
 */
#include "run/prepare.h"

#include "app/app.h"
#include "lists/command_kind.h"
#include "tests/support/fake_frontend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pk {
namespace {

using Texts = std::vector<std::string>;

// Expected when placeholders and parameters differ in number; the line is 1-based, so row 0 is
// reported as 1.
std::string mismatch(int line) {
    return "Die Anzahl an Platzhaltern und\nParametern unterscheidet sich in\nProgrammzeile: " +
           std::to_string(line);
}
std::string emptyParameter(int line) {
    return "Leerer Parameter in Programmzeile: " + std::to_string(line);
}
// Also the message for a loop end with no open loop and for a second loop end.
std::string nested(int line) {
    return "Zeile " + std::to_string(line) +
           "\nEs sind keine verschachtelten Schleifen, oder\nfreien Schleifenteile erlaubt";
}
std::string openLoop(int line) {
    return "Zeile " + std::to_string(line) +
           "\nDas Programm endet mit einer offenen Schleife!\nBitte korrigieren!";
}
// After this message, the two division cases expect a large negative number in the first
// placeholder and leave the later placeholders open.
const std::string division = "Division durch 0!\n'Run'-Zustand wird beendet!";

struct Harness {
    Harness() {
        // A nonzero cursor start lets #TR, #TC and relative CellPos moves show their arithmetic,
        // and makes the restoring after a check visible.
        app.state.table.cursorRow = 3;
        app.state.table.cursorColumn = 4;
        // A fixed clock, so #TIME gives 17:55:03 and #DATE gives 06.12.2026.
        app.now = [] { return LocalTime{2026, 12, 6, 17, 55, 3}; };
    }
    // Adds a line whose send string reads "old" until it is prepared.
    int add(int kind, std::string_view command, std::string_view pause = "100",
            std::string_view parameters = "") {
        // Cells are joined by newlines in column order kind, command, pause, parameters, send, and
        // the new row's index is returned; the send cell starts as "old" so an untouched row can
        // be recognised.
        return app.program.addRow(std::to_string(kind) + "\n" + std::string(command) + "\n" +
                                  std::string(pause) + "\n" + std::string(parameters) + "\nold");
    }
    std::string send(int line) const { return app.program.cell(line, Program::ColSendString); }

    // ui and loop are declared before app, which is built from them, so they are constructed
    // first.
    test::FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

// ---- one line at a time ----------------------------------------------------

enum class Mode { Check, Line, LoopPass };

// The defaults describe the usual outcome: pause 100 kept, parameters unchanged, no message,
// success, cursor left at 3,4 and no abort request.
struct LineCase {
    const char* name;
    int kind;
    std::string command;
    const char* parameters = "";
    Mode mode = Mode::Check;
    int loopIndex = -1; // >= 0: a loop is active with this index
    const char* pause = "100";
    // expected
    std::string send;
    // nullptr means the parameters column must be left unchanged.
    const char* parametersAfter = nullptr; // nullptr: as before
    const char* pauseAfter = "100";
    Texts messages = {};
    bool result = true;
    int cursorRow = 3, cursorColumn = 4;
    bool abortAfter = false;
};

// 260 characters push any placeholder after them past position 255, where only <S> is still filled
// in.
const std::string longCommand(260, 'X');

// Notable rows: the check gives VOLT 1 for 1/4 where a run gives 0.25; text is upper-cased and
// control commands lower-cased, while Write and MsgBox keep their text; an <I> with a non-number
// stays open where <F> becomes 0; pauses below 10 or unreadable become 10, and pauses above 60000
// become 60000; a surplus parameter clears the column but fails only outside a loop pass.
const LineCase lineCases[] = {
    {.name = "number as typed",
     .kind = KindCommand,
     .command = "VOLT <F>",
     .parameters = "2.50",
     .send = "VOLT 2.5"},
    {.name = "expression in a run",
     .kind = KindCommand,
     .command = "VOLT <F>",
     .parameters = "1/4",
     .mode = Mode::Line,
     .send = "VOLT 0.25"},
    {.name = "expression in the check",
     .kind = KindCommand,
     .command = "VOLT <F>",
     .parameters = "1/4",
     .send = "VOLT 1"},
    {.name = "number from the loop index",
     .kind = KindCommand,
     .command = "volt <f>",
     .parameters = "#li*0.5",
     .mode = Mode::LoopPass,
     .loopIndex = 3,
     .send = "VOLT 1.5"},
    {.name = "not a number",
     .kind = KindCommand,
     .command = "VOLT <F>",
     .parameters = "abc",
     .send = "VOLT 0"},
    {.name = "switch on", .kind = KindSetDTR, .command = "SetDTR <b>", .parameters = "5", .send = "setdtr 1"},
    {.name = "switch off",
     .kind = KindSetDTR,
     .command = "SetDTR <b>",
     .parameters = "abc",
     .send = "setdtr 0"},
    {.name = "integer as typed",
     .kind = KindCommand,
     .command = "CH <I>",
     .parameters = "12abc",
     .send = "CH 12ABC"},
    {.name = "integer zero", .kind = KindCommand, .command = "CH <I>", .parameters = "0", .send = "CH 0"},
    {.name = "integer not a number stays open",
     .kind = KindCommand,
     .command = "CH <I>",
     .parameters = "abc",
     .send = "CH <I>"},
    {.name = "text trimmed and upper-cased",
     .kind = KindCommand,
     .command = "syst:name <s>",
     .parameters = "  probe 1 ",
     .send = "SYST:NAME PROBE 1"},
    {.name = "placeholders filled in text order",
     .kind = KindCommand,
     .command = "A<I>B<S>",
     .parameters = "1;x",
     .send = "A1BX"},
    {.name = "text placeholder found anywhere",
     .kind = KindCommand,
     .command = longCommand + "<S>",
     .parameters = "x",
     .send = longCommand + "X"},
    {.name = "other placeholders only before 255",
     .kind = KindCommand,
     .command = longCommand + "<I>",
     .parameters = "5",
     .send = longCommand + "<I>",
     .parametersAfter = ""},
    {.name = "surplus parameter clears the column",
     .kind = KindQuery,
     .command = "*IDN?",
     .parameters = "3",
     .send = "*IDN?",
     .parametersAfter = "",
     .messages = {mismatch(1)},
     .result = false},
    {.name = "surplus parameter in a loop pass",
     .kind = KindQuery,
     .command = "*IDN?",
     .parameters = "3",
     .mode = Mode::LoopPass,
     .loopIndex = 1,
     .send = "*IDN?",
     .parametersAfter = ""},
    {.name = "empty parameter stops the filling",
     .kind = KindCommand,
     .command = "SOUR <I>,<I>",
     .parameters = "1;;2",
     .send = "SOUR 1,<I>",
     .messages = {mismatch(1), emptyParameter(1)},
     .result = false},
    {.name = "missing parameter",
     .kind = KindCommand,
     .command = "SOUR <I>,<I>",
     .parameters = "1",
     .send = "SOUR 1,<I>",
     .messages = {mismatch(1)},
     .result = false},
    {.name = "tokens in Write only in upper case",
     .kind = KindWrite,
     .command = "Write <s>",
     .parameters = "Zeit #time",
     .send = "write Zeit #time"},
    {.name = "time token",
     .kind = KindWrite,
     .command = "Write <s>",
     .parameters = "Zeit #TIME",
     .send = "write Zeit 17:55:03"},
    {.name = "Write text exactly as typed",
     .kind = KindWrite,
     .command = "Write <s>",
     .parameters = " WRITE und MSGBOX ",
     .send = "write  WRITE und MSGBOX "},
    {.name = "MsgBox keeps its text",
     .kind = KindMsgBox,
     .command = "MsgBox <s>,<i>",
     .parameters = "Probe einlegen;2",
     .send = "msgbox Probe einlegen,2"},
    {.name = "PauseOn without parameter",
     .kind = KindPauseOn,
     .command = "PauseOn <s>",
     .send = "pauseon <S>"},
    {.name = "loop index outside a loop",
     .kind = KindQuery,
     .command = "READ? <i>",
     .parameters = "#li",
     .send = "READ? 0"},
    {.name = "loop index inside a loop",
     .kind = KindQuery,
     .command = "READ? <i>",
     .parameters = "#li",
     .mode = Mode::LoopPass,
     .loopIndex = 7,
     .send = "READ? 7"},
    {.name = "table cursor tokens",
     .kind = KindCommand,
     .command = "ROW <I>;COL <I>",
     .parameters = "#tr;#tc",
     .send = "ROW 3;COL 4"},
    {.name = "date tokens",
     .kind = KindCommand,
     .command = "SYST <S>,<S>",
     .parameters = "#date;#dati",
     .send = "SYST 06.12.2026,06.12.2026 17:55:03"},
    {.name = "control commands lowered",
     .kind = KindComment,
     .command = "Comment: <s>",
     .parameters = "Messung A",
     .send = "comment: messung a"},
    {.name = "port command",
     .kind = KindOpenPort,
     .command = "OpenPort <i>",
     .parameters = "1",
     .send = "openport 1"},
    {.name = "loop line",
     .kind = KindLoop,
     .command = "Loop <i>,<i>,<i>",
     .parameters = " 1;10;1",
     .mode = Mode::Line,
     .send = "loop 1,10,1"},
    // pauses
    {.name = "pause 5",
     .kind = KindCommand,
     .command = "*RST",
     .pause = "5",
     .send = "*RST",
     .pauseAfter = "10"},
    {.name = "pause 10",
     .kind = KindCommand,
     .command = "*RST",
     .pause = "10",
     .send = "*RST",
     .pauseAfter = "10"},
    {.name = "pause 11",
     .kind = KindCommand,
     .command = "*RST",
     .pause = "11",
     .send = "*RST",
     .pauseAfter = "11"},
    {.name = "pause 60000",
     .kind = KindCommand,
     .command = "*RST",
     .pause = "60000",
     .send = "*RST",
     .pauseAfter = "60000"},
    {.name = "pause 90000",
     .kind = KindCommand,
     .command = "*RST",
     .pause = "90000",
     .send = "*RST",
     .pauseAfter = "60000"},
    {.name = "pause abc",
     .kind = KindCommand,
     .command = "*RST",
     .pause = "abc",
     .send = "*RST",
     .pauseAfter = "10"},
    {.name = "pause -5",
     .kind = KindCommand,
     .command = "*RST",
     .pause = "-5",
     .send = "*RST",
     .pauseAfter = "10"},
    // CellPos moves the table cursor through relative arithmetic
    {.name = "CellPos moves the cursor in a run",
     .kind = KindCellPos,
     .command = "CellPos <i>,<i>",
     .parameters = "+1;#TC+2",
     .mode = Mode::Line,
     .send = "cellpos 4,6",
     .cursorRow = 4,
     .cursorColumn = 6},
    {.name = "CellPos only simulated in the check",
     .kind = KindCellPos,
     .command = "CellPos <i>,<i>",
     .parameters = "+1;#TC+2",
     .send = "cellpos 4,6"},
    {.name = "CellPos left alone in a loop pass",
     .kind = KindCellPos,
     .command = "CellPos <i>,<i>",
     .parameters = "+1;+1",
     .mode = Mode::LoopPass,
     .loopIndex = 2,
     .send = "old"},
    {.name = "CellPos absolute",
     .kind = KindCellPos,
     .command = "CellPos <i>,<i>",
     .parameters = "5;2",
     .mode = Mode::Line,
     .send = "cellpos 5,2",
     .cursorRow = 5,
     .cursorColumn = 2},
    {.name = "CellPos third parameter",
     .kind = KindCellPos,
     .command = "CellPos <i>,<i>,<i>",
     .parameters = "1;2;3",
     .mode = Mode::Line,
     .send = "cellpos 1,2,<i>",
     .cursorRow = 1,
     .cursorColumn = 2},
    {.name = "CellPos expression error in the check",
     .kind = KindCellPos,
     .command = "CellPos <i>,<i>",
     .parameters = "1/0;1",
     .send = "cellpos -9223372036854775808,<i>",
     .messages = {division},
     .result = false},
    {.name = "number expression error in a run",
     .kind = KindCommand,
     .command = "VOLT <F>,<F>",
     .parameters = "1/0;2",
     .mode = Mode::Line,
     .send = "VOLT -9223372036854775808,<F>",
     .messages = {division},
     .result = false,
     .abortAfter = true},
};

// A fresh Harness for each case, so cursor, loop state and messages never carry over.
TEST(Prepare, OneLine) {
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.add(c.kind, c.command, c.pause, c.parameters);
        // An active loop with this index feeds #li; outside a loop #li gives 0.
        if (c.loopIndex >= 0) {
            h.app.state.loop.active = true;
            h.app.state.loop.index = c.loopIndex;
        }
        // Check prepares every row without a loop pass; Line and LoopPass prepare row 0, with the
        // flag set only for LoopPass.
        bool result = c.mode == Mode::Check
                          ? prepareLines(h.app.prepareContext(), false, -1)
                          : prepareLines(h.app.prepareContext(), c.mode == Mode::LoopPass, 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(h.send(0), c.send);
        EXPECT_EQ(h.app.program.cell(0, Program::ColParameters),
                  c.parametersAfter ? c.parametersAfter : c.parameters);
        EXPECT_EQ(h.app.program.cell(0, Program::ColPause), c.pauseAfter);
        EXPECT_EQ(h.ui.texts(), c.messages);
        EXPECT_EQ(h.app.state.table.cursorRow, c.cursorRow);
        EXPECT_EQ(h.app.state.table.cursorColumn, c.cursorColumn);
        // Only the run with a division error expects an abort request; the check with the same
        // error leaves it unset.
        EXPECT_EQ(h.app.state.run.abortRequested, c.abortAfter);
        // Preparing never adds or removes rows.
        EXPECT_EQ(h.app.program.rowCount(), 1);
    }
}

// By these cases a placeholder is '<', any one character, then '>': "<<>" and "<<>>" hold one,
// while "<>" and "<S" hold none.
TEST(Prepare, CountsPlaceholders) {
    struct {
        const char* text;
        int count;
    } cases[] = {{"", 0},    {"<", 0},         {"<>", 0},     {"<S>", 1},
                 {"<A>", 1}, {"<<>", 1},       {"<S><I>", 2}, {"X <S>,<I>,<F>", 3},
                 {"<S", 0},  {"A<S>B<B>C", 2}, {"<<>>", 1},   {"<S> <", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(countPlaceholders(c.text), c.count) << '"' << c.text << '"';
}

// ---- the program check -------------------------------------------------------

TEST(ProgramCheck, MessagesNameTheirOwnersTitlesAndIcons) {
    // Three rows with a surplus parameter, an empty parameter and a loop that is never closed; the
    // check reports all of them rather than stopping at the first.
    Harness h;
    h.add(KindQuery, "*IDN?", "100", "3");
    h.add(KindCommand, "SOUR <I>,<I>", "100", "1;;2");
    h.add(KindLoop, "Loop <i>,<i>,<i>", "0", "1;2;1");
    EXPECT_FALSE(prepareLines(h.app.prepareContext(), false, -1));
    ASSERT_EQ(h.ui.texts(), (Texts{mismatch(1), mismatch(2), emptyParameter(2), openLoop(4)}));
    struct {
        WindowId owner;
        const char* title;
        int icon;
    } expected[] = {{WindowId::MainWindow, "Parlotek-Warnung", IconWarning},
                    {WindowId::MainWindow, "Parlotek-Warnung", IconWarning},
                    {WindowId::ProgramWindow, "Parlotek-Warnung", IconWarning},
                    {WindowId::ProgramWindow, "Parlotek - Kommandocheck", IconInformation}};
    // The count mismatches go to the main window and the rest to the program window; the open loop
    // is an information message titled Kommandocheck.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const test::RecordedMessage& m = h.ui.messages[i];
        EXPECT_EQ(m.owner, expected[i].owner) << i;
        EXPECT_EQ(m.title, expected[i].title) << i;
        EXPECT_EQ(m.icon, expected[i].icon) << i;
        EXPECT_EQ(m.buttons, ButtonsOk) << i;
    }
}

// The first check clears the surplus parameter and selects its row, so a second check finds
// nothing to report.
TEST(ProgramCheck, ClearedSurplusParametersPassTheSecondTime) {
    Harness h;
    h.add(KindQuery, "*IDN?", "100", "3");
    EXPECT_FALSE(prepareLines(h.app.prepareContext(), false, -1));
    EXPECT_TRUE(h.app.program.isSelected(0));
    h.ui.messages.clear();
    EXPECT_TRUE(prepareLines(h.app.prepareContext(), false, -1));
    EXPECT_TRUE(h.ui.messages.empty());
}

TEST(ProgramCheck, NestedLoopStopsAtTheOffendingLine) {
    Harness h;
    h.add(KindLoop, "Loop <i>,<i>,<i>", "0", "1;2;1");
    h.add(KindLoop, "Loop <i>,<i>,<i>", "0", "1;3;1");
    h.add(KindLoopEnd, "LoopEnd", "0");
    h.add(KindLoopEnd, "LoopEnd", "0");
    // Everything is selected first, so the check has to narrow the selection down to the offending
    // row.
    h.app.program.selectAll();
    EXPECT_FALSE(prepareLines(h.app.prepareContext(), false, -1));
    EXPECT_EQ(h.ui.texts(), Texts{nested(2)});
    EXPECT_EQ(h.ui.messages[0].owner, WindowId::ProgramWindow);
    EXPECT_EQ(h.ui.messages[0].title, "Parlotek - Kommandocheck");
    EXPECT_EQ(h.ui.messages[0].icon, IconWarning);
    // Rows up to the nested loop are prepared, including the offending one, while the row after it
    // keeps "old" and its pause "0".
    EXPECT_EQ(h.app.program.selectedRows(), std::vector<int>{1});
    EXPECT_EQ(h.send(0), "loop 1,2,1");
    EXPECT_EQ(h.send(1), "loop 1,3,1");
    EXPECT_EQ(h.send(2), "old");
    EXPECT_EQ(h.app.program.cell(2, Program::ColPause), "0");
}

TEST(ProgramCheck, LoopStructures) {
    struct {
        const char* name;
        std::vector<int> kinds;
        Texts messages;
    } cases[] = {
        {"two loops in a row", {KindLoop, KindQuery, KindLoopEnd, KindLoop, KindLoopEnd}, {}},
        {"loop end without loop", {KindCommand, KindLoopEnd, KindLoop, KindLoopEnd}, {nested(2)}},
        {"second loop end", {KindLoop, KindLoopEnd, KindLoopEnd}, {nested(3)}},
        {"open at the end", {KindLoop, KindCommand}, {openLoop(3)}},
        {"eleven lines ending in a loop",
         {KindCommand, KindCommand, KindCommand, KindCommand, KindCommand, KindCommand, KindCommand,
          KindCommand, KindCommand, KindCommand, KindLoop},
         {openLoop(12)}},
        {"empty program", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // Loop rows get valid parameters and every other row is *RST, so only the structure can
        // fail.
        for (int kind : c.kinds) {
            if (kind == KindLoop)
                h.add(kind, "Loop <i>,<i>,<i>", "0", "1;2;1");
            else if (kind == KindLoopEnd)
                h.add(kind, "LoopEnd", "0");
            else
                h.add(kind, "*RST");
        }
        // The check passes exactly when no message is expected.
        EXPECT_EQ(prepareLines(h.app.prepareContext(), false, -1), c.messages.empty());
        EXPECT_EQ(h.ui.texts(), c.messages);
    }
}

TEST(ProgramCheck, SimulatesCellPosAndRestoresTheCursor) {
    Harness h;
    h.add(KindCellPos, "CellPos <i>,<i>", "0", "+1;+");
    h.add(KindWrite, "Write <s>", "0", "#TR/#TC");
    h.add(KindCellPos, "CellPos <i>,<i>", "0", "#TR*2;-");
    // The check moves the cursor as it goes: from 3,4 "+1;+" gives 4,5; Write then turns #TR/#TC
    // into the text 4/5 without dividing; "#TR*2;-" gives 8,4. Afterwards the cursor is back at
    // 3,4.
    EXPECT_TRUE(prepareLines(h.app.prepareContext(), false, -1));
    EXPECT_EQ(h.send(0), "cellpos 4,5");
    EXPECT_EQ(h.send(1), "write 4/5");
    EXPECT_EQ(h.send(2), "cellpos 8,4");
    EXPECT_EQ(h.app.state.table.cursorRow, 3);
    EXPECT_EQ(h.app.state.table.cursorColumn, 4);
}

TEST(ProgramCheck, ExpressionErrorStopsTheCheckAtItsLine) {
    Harness h;
    h.add(KindCellPos, "CellPos <i>,<i>", "0", "2;2");
    h.add(KindCellPos, "CellPos <i>,<i>", "0", "1;2x");
    h.add(KindCommand, "*RST");
    // Row 1 has an unknown operator in "2x", so the check stops there with the parser's title,
    // selects row 1 and leaves row 2 at "old"; the cursor that row 0 moved to 2,2 is restored.
    EXPECT_FALSE(prepareLines(h.app.prepareContext(), false, -1));
    EXPECT_EQ(h.ui.texts(), Texts{"Unbekannter Operator!"});
    const test::RecordedMessage& m = h.ui.messages.front();
    EXPECT_EQ(m.title, "ParlotekParser:");
    EXPECT_EQ(m.owner, WindowId::ProgramWindow);
    EXPECT_EQ(m.icon, IconWarning);
    EXPECT_EQ(m.buttons, ButtonsOk);
    EXPECT_EQ(h.app.program.selectedRows(), std::vector<int>{1});
    EXPECT_EQ(h.send(2), "old");
    EXPECT_EQ(h.app.state.table.cursorRow, 3);
    EXPECT_EQ(h.app.state.table.cursorColumn, 4);
    // The check only simulated: a later run is not cut short by it.
    EXPECT_FALSE(h.app.state.run.abortRequested);
}

TEST(ProgramCheck, RecoloursEveryLineByItsKind) {
    Harness h;
    h.add(KindOpenPort, "OpenPort <i>", "0", "1");
    h.add(KindLoop, "Loop <i>,<i>,<i>", "0", "1;2;1");
    h.add(KindWrite, "Write <s>", "0", "x");
    h.add(KindLoopEnd, "LoopEnd", "0");
    h.add(KindSetDTR, "SetDTR <b>", "0", "1");
    EXPECT_TRUE(prepareLines(h.app.prepareContext(), false, -1));
    // After a check, each row's first cell has the colour of its kind.
    for (int line = 0; line < h.app.program.rowCount(); ++line)
        EXPECT_EQ(h.app.program.cellStyle(line, 0).foreground, kindColour(h.app.program.kind(line))) << line;
}

TEST(Prepare, OneLineLeavesTheOthersAlone) {
    Harness h;
    h.add(KindCommand, "A <I>", "5", "1");
    h.add(KindCommand, "B <I>", "5", "2");
    // Only row 1 is prepared: it is filled in, its pause 5 is raised to 10 and it is recoloured,
    // while row 0 keeps "old" and pause 5.
    EXPECT_TRUE(prepareLines(h.app.prepareContext(), false, 1));
    EXPECT_EQ(h.send(0), "old");
    EXPECT_EQ(h.app.program.cell(0, Program::ColPause), "5");
    EXPECT_EQ(h.send(1), "B 2");
    EXPECT_EQ(h.app.program.cell(1, Program::ColPause), "10");
    EXPECT_EQ(h.app.program.cellStyle(1, 0).foreground, kindColour(KindCommand));
}

TEST(Prepare, DateAndTimeAreReadOneAfterTheOther) {
    Harness h;
    int reads = 0;
    // #DATI reads the clock twice, taking the date from the first read and the time from the
    // second, so across midnight the two halves disagree, as 31.12.2026 00:00:00 shows.
    h.app.now = [&reads] {
        ++reads;
        return reads == 1 ? LocalTime{2026, 12, 31, 23, 59, 59} : LocalTime{2027, 1, 1, 0, 0, 0};
    };
    h.add(KindWrite, "Write <s>", "0", "#DATI");
    EXPECT_TRUE(prepareLines(h.app.prepareContext(), false, 0));
    EXPECT_EQ(h.send(0), "write 31.12.2026 00:00:00");
    EXPECT_EQ(reads, 2);
}

} // namespace
} // namespace pk
