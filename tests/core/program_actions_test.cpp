/*
 * Drives the program window through its event routes and checks what each action leaves in the
 * program list, the controls and the fake UI. The fixture dispatches window events into the loop.
 * Assertions then read columns, row texts, saved kinds, line states and cell colours, plus the
 * UI's recorded messages, clipboard, file requests and window toggles. A row's text joins its
 * fields with newlines: kind, command, pause, parameters and, where present, send string. So
 * addNumberedLines(n) yields rows like "0\nCMD1\n100\nP1\nS1". Scripted answers in ui.answers are
 * used one per question, in order.
 */
#include "app/shell.h"
#include "base/text.h"
#include "lists/command_list_actions.h"
#include "lists/list_routes.h"
#include "lists/program_actions.h"
#include "tests/core/list_test_fixture.h"

#include <gtest/gtest.h>

namespace pk {
namespace {

using Lines = std::vector<std::string>;

// Every event in these tests goes through loop.dispatch, so the constructor installs the list
// routes before any test body runs.
class ProgramTest : public test::ListFixture {
protected:
    ProgramTest() { installListRoutes(app); }

    // Wraps the arguments into an event for the program window. Item is a menu or key id for menu
    // events and a gadget id otherwise; data carries the encoded drag source and action for drops.
    void send(EventKind kind, int item, Subtype subtype = Subtype::None, int data = 0) {
        loop.dispatch({WindowId::ProgramWindow, kind, item, subtype, data});
    }
    void menu(int item) { send(EventKind::Menu, item); }
    Lines commands() const { return column(app.program, Program::ColCommand); }
    Lines parameters() const { return column(app.program, Program::ColParameters); }
    // Drops the current command-list row onto program line `target`.
    void dropTemplate(int target, DropAction action) {
        // A target of -1 leaves no current line, which the drop handlers treat as appending after
        // the last row.
        app.program.selectOnly(target);
        send(EventKind::Drop, PrgGadgetList, Subtype::None, dropData(DragFromCommandList, action));
    }
};

// ---- duplicates, pauses, deleting ----

TEST_F(ProgramTest, MultipleDuplicatesCopyTheFirstSelectedLine) {
    addNumberedLines(4);
    app.program.setSavedKind(1, 7); // carried along with the copies
    // Rows 1, 2 and 3 are selected, with row 3 current.
    select(app.program, {1, 2, 3}, 3);
    // Times5 copies the first selected line, row 1, not the current one: 4 rows plus 5 copies give
    // 9 rows, with the copies in rows 4 to 8 and each keeping row 1's saved kind.
    menu(PrgMenuTimes5);
    ASSERT_EQ(app.program.rowCount(), 9);
    for (int r = 4; r < 9; ++r) {
        EXPECT_EQ(app.program.rowText(r), "0\nCMD1\n100\nP1\nS1");
        EXPECT_EQ(app.program.savedKind(r), 7);
    }
    EXPECT_TRUE(isModified(app, ListId::Program));

    // With rows 1 to 3 still selected, this appends one copy of each selected line, in order,
    // after the nine rows.
    menu(PrgMenuDuplicateSelected);
    Lines all = commands();
    EXPECT_EQ(Lines(all.begin() + 9, all.end()), (Lines{"CMD1", "CMD2", "CMD3"}));
}

TEST_F(ProgramTest, PauseMenuSetsSelectedPausesOnly) {
    addNumberedLines(3);
    select(app.program, {0, 2});
    // The item is looked up by its menu text, so the test holds however the pause entries are
    // ordered.
    int item = PrgMenuPauseFirst;
    while (pauseMenuTexts()[item - PrgMenuPauseFirst] != "1200") ++item;
    menu(item);
    // Only the selected rows 0 and 2 change; row 1 keeps its pause of 100.
    EXPECT_EQ(column(app.program, Program::ColPause), (Lines{"1200", "100", "1200"}));
    EXPECT_EQ(column(app.program, Program::ColSendString), (Lines{"S0", "S1", "S2"}));
    EXPECT_TRUE(isModified(app, ListId::Program));
}

TEST_F(ProgramTest, DeletingLines) {
    addNumberedLines(5);
    select(app.program, {1, 3}, 3);
    // Row 1 is selected but row 3 is current, so only CMD3 goes.
    menu(PrgMenuDelete); // the current line only
    EXPECT_EQ(commands(), (Lines{"CMD0", "CMD1", "CMD2", "CMD4"}));

    select(app.program, {0, 2});
    // The key asks first when there is a selection; this "no" keeps all four rows and leaves one
    // recorded question.
    ui.answers = {ResultNo};
    menu(PrgKeyDelete);
    EXPECT_EQ(app.program.rowCount(), 4);
    EXPECT_EQ(ui.texts(), (Lines{"Selektion löschen?"_l9}));
    // Asked again with no scripted answer left, the deletion goes ahead: rows 0 and 2 of CMD0,
    // CMD1, CMD2, CMD4 are removed.
    menu(PrgKeyDelete);
    EXPECT_EQ(commands(), (Lines{"CMD1", "CMD4"}));

    select(app.program, {0, 1});
    menu(PrgMenuDeleteSelected); // without question
    EXPECT_TRUE(app.program.empty());
    EXPECT_EQ(ui.messages.size(), 2u);
}

// ---- activation ----

TEST_F(ProgramTest, DeactivateAndActivateSkipWhatDoesNotApply) {
    // The rows are an active SetDTR line (kind 12), a comment (kind 11), an active command (kind
    // 0) and an unselected OpenPort line (kind 2).
    addLines({"12\nSetDTR <b>\n0\n1", "11\nComment: <s>\n0\nnote", "0\n*CLS\n0\n", "2\nOpenPort <i>\n0\n1"});
    select(app.program, {0, 1, 2});
    // Deactivation sets kind 11 and stores the former kind as the saved kind. The comment row is
    // skipped and its saved kind reads 0.
    menu(PrgMenuDeactivateSelected);
    EXPECT_EQ(column(app.program, Program::ColKind), (Lines{"11", "11", "11", "2"}));
    EXPECT_EQ(app.program.savedKind(0), 12);
    EXPECT_EQ(app.program.savedKind(1), 0); // the comment was left alone
    // Deactivated rows also carry a line state, checked here for the former kind-0 row.
    EXPECT_EQ(app.program.state(2), LineState::Deactivated);
    EXPECT_EQ(app.program.cellStyle(0, 0).foreground, kindColour(KindComment));

    select(app.program, {0, 1, 2, 3});
    // Activation restores kinds 12 and 0 from the saved kinds. It leaves the comment and the
    // already active row 3 as they were, and it drops the comment colour.
    menu(PrgMenuActivateSelected);
    EXPECT_EQ(column(app.program, Program::ColKind), (Lines{"12", "11", "0", "2"}));
    EXPECT_EQ(app.program.savedKind(0), 0);
    EXPECT_EQ(app.program.cellStyle(0, 0).foreground, 0);
    // The deactivate and activate round trip leaves the program unmodified.
    EXPECT_FALSE(isModified(app, ListId::Program));
}

TEST_F(ProgramTest, PopupMenuFollowsTheSelection) {
    // Row 2 is stored as a kind-11 line that holds a command, which the popup treats as
    // deactivated, while row 1 is a plain comment.
    addLines({"12\nSetDTR <b>\n0\n1", "11\nComment: <s>\n0\n", "11\n*CLS\n0\n", "5\nLoop <i>,<i>,<i>\n0\n"});
    using M = ProgramPopup::Menu;
    // Each case pairs a selection with the popup the right click must request: a menu for no, one
    // or several lines, plus two flags decided by the first selected line.
    struct Case {
        std::vector<int> selected;
        ProgramPopup popup;
    } cases[] = {
        {{}, {M::NoLine, false, false}},
        {{0}, {M::OneLine, true, false}},
        {{1}, {M::OneLine, false, false}}, // a comment is neither
        {{2}, {M::OneLine, false, true}},  // a deactivated line
        {{2, 3}, {M::SeveralLines, false, true}},
        {{3, 1}, {M::SeveralLines, false, false}}, // the first selected line decides
    };
    std::vector<ProgramPopup> shown;
    Connection c = app.program.popupRequested.connect([&](ProgramPopup p) { shown.push_back(p); });
    for (const Case& k : cases) {
        select(app.program, k.selected);
        send(EventKind::Gadget, PrgGadgetList, Subtype::RightClick);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), k.popup) << testing::PrintToString(k.selected);
    }
    // The menu for no line holds a single entry, pasting from the clipboard.
    EXPECT_EQ(programMenu(M::NoLine).size(), 1u);
    EXPECT_EQ(programMenu(M::NoLine)[0].label, "aus Clipboard einfügen"_l9);
}

// ---- line editor ----

TEST_F(ProgramTest, LineEditorChangesAndDuplicates) {
    // Both rows have send strings, so the test can see which fields the editor writes back.
    addLines({"0\nVOLT <f>\n100\n1.5\nVOLT 1.5", "1\n*IDN?\n50\n\n*IDN?"});
    int controlChanges = 0;
    // Counts change notifications from the program controls while the editor opens and closes.
    Connection c = app.programControls.changed.connect([&] { ++controlChanges; });
    select(app.program, {0});
    // A double click opens the editor, filled from the current row's kind, command, pause and
    // parameters.
    send(EventKind::Gadget, PrgGadgetList, Subtype::DoubleClick);
    LineEditor& e = app.program.editor;
    EXPECT_EQ(e.kind, "0");
    EXPECT_EQ(e.command, "VOLT <f>");
    EXPECT_EQ(e.pause, "100");
    EXPECT_EQ(e.parameters, "1.5");
    EXPECT_EQ(e.confirmLabel, "Ändern"_l9);
    // While the editor is open, the list and the toolbar are disabled.
    EXPECT_FALSE(app.program.enabled());
    EXPECT_FALSE(app.programControls.toolbarEnabled);
    e.parameters = "2.5";
    menu(PrgKeyReturn);
    // Applying writes kind, command, pause and parameters back; the send string field is not
    // rewritten.
    EXPECT_EQ(app.program.rowText(0), "0\nVOLT <f>\n100\n2.5\nVOLT 1.5"); // the send string stays
    EXPECT_TRUE(app.programControls.toolbarEnabled);
    EXPECT_TRUE(app.program.enabled());
    // One change comes from disabling the toolbar when the editor opened and one from enabling it
    // on apply.
    EXPECT_EQ(controlChanges, 2);

    select(app.program, {1});
    // Duplicate opens the editor for a new row and clears the selection, so the okay button
    // appends instead of replacing. The appended row gets the edited pause and an empty send
    // string.
    menu(PrgMenuDuplicate);
    EXPECT_EQ(e.confirmLabel, "Neu");
    EXPECT_EQ(app.program.selectedCount(), 0);
    e.pause = "75";
    send(EventKind::Gadget, PrgGadgetOkay, Subtype::Click);
    ASSERT_EQ(app.program.rowCount(), 3);
    EXPECT_EQ(app.program.rowText(2), "1\n*IDN?\n75\n\n");

    select(app.program, {0});
    menu(PrgMenuEdit);
    e.parameters = "discarded";
    // Escape closes the panel and throws away the edited parameters.
    menu(PrgKeyEscape);
    EXPECT_EQ(app.program.cell(0, Program::ColParameters), "2.5");
    EXPECT_FALSE(entryPanelOpen(app, WindowId::ProgramWindow));
}

TEST_F(ProgramTest, RunKeysAndButtonsCallTheRunEngine) {
    addNumberedLines(2);
    std::vector<std::string> calls;
    // Each hook records its call, so the test can check which actions reached the run engine and
    // in what order.
    app.runHooks.start = [&] { calls.push_back("start"); };
    app.runHooks.stop = [&] { calls.push_back("stop"); };
    app.runHooks.pauseToggled = [&](bool p) { calls.push_back(p ? "pause" : "resume"); };
    app.runHooks.runStep = [&] { calls.push_back("step"); };
    ProgramControls& c = app.programControls;

    select(app.program, {0});
    openLineEditor(app);
    // Start is ignored while the line editor is open, and it is ignored again below while
    // startEnabled is false.
    menu(PrgKeyStart); // F11 while the editor is open
    applyLineEditor(app);
    c.startEnabled = false;
    menu(PrgKeyStart);
    c.startEnabled = true;
    menu(PrgKeyStart);
    // Pause is ignored until pauseEnabled is set; the second press turns the toggle on and records
    // "pause".
    menu(PrgKeyPause); // the pause toggle is disabled
    c.pauseEnabled = true;
    menu(PrgKeyPause);
    EXPECT_TRUE(c.pausePressed);
    // The run timer performs one step while the run is not paused; with run.paused set, the next
    // tick does nothing.
    send(EventKind::Timer, RunTimer);
    app.state.run.paused = true;
    send(EventKind::Timer, RunTimer);
    // The toggle is pressed, so this press releases it and reports false, recorded as "resume".
    menu(PrgKeyPause);
    EXPECT_FALSE(c.pausePressed);
    menu(PrgKeyStop);
    EXPECT_EQ(calls, (Lines{"start", "pause", "step", "resume", "stop"}));
}

TEST_F(ProgramTest, DuringARunTheKeysLeaveTheProgramAlone) {
    addNumberedLines(3);
    // A clipboard text in the program's line format, which the paste during the run must not
    // insert.
    ui.clipboard = "RunList\r\n0\nPASTED\n100\n\n\r\n";
    setModified(app, ListId::Program, true);
    // What a run sets: the list and the file buttons off.
    ProgramControls& c = app.programControls;
    // Start, prepare and port stay off for the whole test; only the file controls and the list are
    // enabled again later.
    c.newEnabled = c.openEnabled = c.saveEnabled = c.prepareEnabled = c.startEnabled = c.portEnabled = false;
    app.program.setEnabled(false);
    select(app.program, {1});
    // While the list is disabled, none of these keys may change it, ask a question or open a file
    // dialog.
    for (int key : {PrgKeyNew, PrgKeyOpen, PrgKeySave, PrgKeyDelete, PrgKeyPaste}) menu(key);
    EXPECT_EQ(commands(), (Lines{"CMD0", "CMD1", "CMD2"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.fileRequests.empty());
    menu(PrgKeyCopy); // copying takes nothing away
    // Copying replaces the clipboard with the header and the whole current row 1, send string
    // included, each followed by CRLF.
    EXPECT_EQ(ui.clipboard, "RunList\r\n0\nCMD1\n100\nP1\nS1\r\n");

    // After the run the same keys act again.
    c.newEnabled = c.openEnabled = c.saveEnabled = true;
    app.program.setEnabled(true);
    ui.answers = {ResultYes};
    menu(PrgKeyDelete);
    EXPECT_EQ(commands(), (Lines{"CMD0", "CMD2"}));
    select(app.program, {1});
    // Paste inserts the copied row above the current line, restoring CMD1 with P1 at index 1.
    menu(PrgKeyPaste); // the line copied during the run
    EXPECT_EQ(commands(), (Lines{"CMD0", "CMD1", "CMD2"}));
    EXPECT_EQ(parameters(), (Lines{"P0", "P1", "P2"}));
}

TEST_F(ProgramTest, InPlaceEditsOnlyForPauseAndParameters) {
    addNumberedLines(1);
    // Parameters and pause are edited in place, but the command cell is not, so HACK is dropped;
    // none of this sets the modified flag.
    editProgramCell(app, 0, Program::ColParameters, "5;6");
    editProgramCell(app, 0, Program::ColPause, "20");
    editProgramCell(app, 0, Program::ColCommand, "HACK");
    EXPECT_EQ(app.program.rowText(0), "0\nCMD0\n20\n5;6\nS0");
    EXPECT_FALSE(isModified(app, ListId::Program));
}

TEST_F(ProgramTest, ClearingEmptiesNameAndInfo) {
    addNumberedLines(2);
    app.program.setFileName("p.run");
    app.state.programInfo = "note";
    app.programControls.infoPresent = true;
    setModified(app, ListId::Program, true);
    // The toolbar New asks because the program is modified; answering no keeps the rows and the
    // info text.
    ui.answers = {ResultNo};
    menu(PrgToolNew);
    EXPECT_EQ(app.program.rowCount(), 2);
    EXPECT_EQ(app.state.programInfo, "note");
    // With no scripted answer left, the key New clears the rows, file name, info text, info
    // indicator and modified flag.
    menu(PrgKeyNew);
    EXPECT_TRUE(app.program.empty());
    EXPECT_EQ(app.program.fileName(), "");
    EXPECT_EQ(app.state.programInfo, "");
    EXPECT_FALSE(app.programControls.infoPresent);
    EXPECT_FALSE(isModified(app, ListId::Program));
}

// ---- templates from the command list ----

TEST_F(ProgramTest, DroppedTemplateInsertsOrReplacesWithTheOldParameters) {
    // The template carries its own parameter "open", which the drops never take.
    addTemplates({"2\nOpenPort <i>\n700\nopen"});
    app.commandList.setCurrent(0);
    // A copy onto row 3 inserts above it with row 3's parameters, so P3 appears twice. A move onto
    // row 3 replaces that row but keeps P3. A drop with no current line appends with empty
    // parameters and leaves no current line.
    struct Case {
        int target;
        DropAction action;
        Lines commands, parameters;
        int current;
    } cases[] = {
        {3, DropAction::Copy,
         {"CMD0", "CMD1", "CMD2", "OpenPort <i>", "CMD3", "CMD4"}, {"P0", "P1", "P2", "P3", "P3", "P4"}, 3},
        {3, DropAction::Move, {"CMD0", "CMD1", "CMD2", "OpenPort <i>", "CMD4"}, {"P0", "P1", "P2", "P3", "P4"}, 3},
        {-1, DropAction::Copy,
         {"CMD0", "CMD1", "CMD2", "CMD3", "CMD4", "OpenPort <i>"}, {"P0", "P1", "P2", "P3", "P4", ""}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        app.program.clear();
        addNumberedLines(5);
        // Row 3's saved kind 12 must not survive on the row built from the template.
        app.program.setSavedKind(3, 12);
        // The command list's drag row marks the dragged template; each drop resets it to -1.
        app.state.cmdDragRow = 0;
        dropTemplate(c.target, c.action);
        EXPECT_EQ(commands(), c.commands);
        EXPECT_EQ(parameters(), c.parameters);
        EXPECT_EQ(app.program.current(), c.current);
        // The new row sits at the target, or at index 5 when it was appended after the five rows.
        int taken = c.target < 0 ? 5 : c.target;
        EXPECT_EQ(app.program.rowText(taken), "2\nOpenPort <i>\n700\n" + c.parameters[taken] + "\n");
        EXPECT_EQ(app.program.savedKind(taken), 0);
        EXPECT_EQ(app.program.cellStyle(taken, 0).foreground, kindColour(KindOpenPort));
        EXPECT_EQ(app.state.cmdDragRow, -1);
    }
    EXPECT_TRUE(isModified(app, ListId::Program));
}

TEST_F(ProgramTest, TemplateByMenuAsksBeforeOverwriting) {
    addTemplates({"1\nMEAS?\n300\n"});
    addNumberedLines(6);
    // With no current template, the menu changes nothing.
    loop.dispatch({WindowId::CommandListWindow, EventKind::Menu, CmdMenuCopyToProgram});
    EXPECT_EQ(app.program.rowCount(), 6); // no template is current: nothing

    app.commandList.setCurrent(0);
    select(app.program, {3, 5});
    // The answers are yes for this menu use, then no and closed for the two calls below.
    ui.answers = {ResultYes, ResultNo, ResultClosed};
    loop.dispatch({WindowId::CommandListWindow, EventKind::Menu, CmdMenuCopyToProgram});
    // Yes overwrites the selected rows 3 and 5 with the template's command, keeps their parameters
    // and clears their send strings.
    EXPECT_EQ(commands(), (Lines{"CMD0", "CMD1", "CMD2", "MEAS?", "CMD4", "MEAS?"}));
    EXPECT_EQ(parameters(), (Lines{"P0", "P1", "P2", "P3", "P4", "P5"}));
    EXPECT_EQ(app.program.cell(3, Program::ColSendString), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Parlotek-Kommandoliste");
    EXPECT_EQ(ui.messages[0].text, "Selektierte(n) Eintrag/Einträge im \nAblauffenster überschreiben?"_l9);

    // Answering no appends the template after the six rows; the closed question then adds nothing,
    // so seven rows remain.
    takeTemplateFromMenu(app); // No appends
    takeTemplateFromMenu(app); // closed: nothing
    EXPECT_EQ(app.program.rowCount(), 7);
    EXPECT_EQ(app.program.rowText(6), "1\nMEAS?\n300\n\n");

    select(app.program, {});
    // With no current line, nothing is overwritten, so there is no question and the message count
    // stays at three.
    takeTemplateFromMenu(app); // no current line: appended without asking
    EXPECT_EQ(app.program.rowCount(), 8);
    EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(ProgramTest, TemplateOpensTheProgramWindow) {
    addTemplates({"0\n*RST\n100\n"});
    app.commandList.setCurrent(0);
    takeTemplateFromMenu(app);
    EXPECT_TRUE(ui.windowVisible(WindowId::ProgramWindow));
    // The window is already visible, so this second take records no further toggle.
    takeTemplateFromMenu(app);
    EXPECT_EQ(ui.toggles, (std::vector<WindowId>{WindowId::ProgramWindow}));
}

// ---- moving lines by dragging ----

TEST_F(ProgramTest, DraggingMovesALineWithItsSavedKind) {
    // The line is taken out and inserted above the target, so row 1 dropped on row 4 ends at index
    // 3. A target of -1 appends, and row 1 dropped on row 2 keeps the order with row 1 current.
    struct Case {
        int from, target;
        Lines order;
        int current;
    } cases[] = {
        {1, 4, {"CMD0", "CMD2", "CMD3", "CMD1", "CMD4"}, 3},
        {4, 0, {"CMD4", "CMD0", "CMD1", "CMD2", "CMD3"}, 0},
        {1, -1, {"CMD0", "CMD2", "CMD3", "CMD4", "CMD1"}, -1},
        {1, 2, {"CMD0", "CMD1", "CMD2", "CMD3", "CMD4"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target);
        app.program.clear();
        addNumberedLines(5);
        select(app.program, {c.from});
        // The line is deactivated first, so its kind, saved kind, state and colour can be seen
        // travelling with it.
        deactivateSelectedLines(app);
        // Drag start records the dragged row in prgDragRow; the drop uses it and resets it to -1.
        send(EventKind::Gadget, PrgGadgetList, Subtype::DragStart);
        app.program.selectOnly(c.target);
        send(EventKind::Drop, PrgGadgetList, Subtype::None, dropData(DragFromProgram, DropAction::Move));
        EXPECT_EQ(commands(), c.order);
        EXPECT_EQ(app.program.current(), c.current);
        int moved = std::find(c.order.begin(), c.order.end(), "CMD" + std::to_string(c.from)) - c.order.begin();
        EXPECT_EQ(app.program.state(moved), LineState::Deactivated);
        EXPECT_EQ(app.program.savedKind(moved), 0 + KindCommand);
        EXPECT_EQ(app.program.rowText(moved), "11\nCMD" + std::to_string(c.from) + "\n100\nP" +
                                                  std::to_string(c.from) + "\nS" + std::to_string(c.from));
        EXPECT_EQ(app.program.cellStyle(moved, 0).foreground, kindColour(KindComment));
        EXPECT_EQ(app.state.prgDragRow, -1);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProgramTest, DraggingSeveralLinesMovesTheTopmostAndSaysSo) {
    // Row 1 is deactivated below, so its saved kind KindSetDTR can be followed to its new place at
    // the end.
    addLines({"0\nA\n1\n", "12\nSetDTR <b>\n0\n1", "0\nC\n1\n", "0\nD\n1\n"});
    select(app.program, {1});
    deactivateSelectedLines(app);
    // Rows 1 and 2 are selected with row 2 current, yet the drag takes the topmost, row 1.
    select(app.program, {1, 2}, 2);
    send(EventKind::Gadget, PrgGadgetList, Subtype::DragStart);
    // The drag row and count are recorded once; the repeated start does not overwrite them.
    send(EventKind::Gadget, PrgGadgetList, Subtype::DragStart); // repeated: the first one counts
    EXPECT_EQ(app.state.prgDragRow, 1);
    EXPECT_EQ(app.state.prgDragCount, 2);
    app.program.selectOnly(-1);
    send(EventKind::Drop, PrgGadgetList, Subtype::None, dropData(DragFromProgram, DropAction::Move));
    EXPECT_EQ(commands(), (Lines{"A", "C", "D", "SetDTR <b>"}));
    EXPECT_EQ(app.program.savedKind(3), KindSetDTR);
    EXPECT_EQ(ui.texts(), (Lines{"Es wurde nur der oberste selektierte Eintrag verschoben!"}));
}

} // namespace
} // namespace pk
