/*
 * Drives the command list window through its event routes. The fixture helpers turn menu keys,
 * header clicks and typed search text into events for CommandListWindow and dispatch them. The
 * checks read back the command column, selection, sort indicators, signals and the modified flag.
 * Rows are added as line-feed-joined text in rowText's column order: kind, command, pause,
 * description. A sorted view sits over an unsorted order, and restore, saving, loading with
 * append, deleting and moving rows all keep to that unsorted order.
 */
#include "app/shell.h"
#include "base/text.h"
#include "lists/command_list_actions.h"
#include "lists/list_files.h"
#include "lists/list_routes.h"
#include "tests/core/list_test_fixture.h"

#include <gtest/gtest.h>

namespace pk {
namespace {

using Lines = std::vector<std::string>;

class CommandListTest : public test::ListFixture {
protected:
    // The routes are installed in the constructor so that every event the helpers send reaches the
    // list's handlers from the first test step on.
    CommandListTest() { installListRoutes(app); }

    // Builds one Event from window, kind, item, subtype and data. The checks follow the call
    // directly, because dispatch runs the handler before it returns.
    void send(EventKind kind, int item, Subtype subtype = Subtype::None, int data = 0) {
        loop.dispatch({WindowId::CommandListWindow, kind, item, subtype, data});
    }
    void key(int item) { send(EventKind::Menu, item); }
    void headerClick(int column) { send(EventKind::Gadget, CmdGadgetColumnHeader, Subtype::Click, column); }
    // Sets the text and puts the cursor at its end, then sends the field's Change event. The
    // cursor matters because a failed search removes the character in front of it.
    void type(const std::string& text) {
        app.commandList.search.text = text;
        app.commandList.search.cursor = static_cast<int>(text.size());
        send(EventKind::Gadget, CmdGadgetSearchField, Subtype::Change);
    }
    Lines commands() const { return column(app.commandList, CommandList::ColCommand); }
    // One indicator per column in column order; the sorting tests expect four columns.
    std::vector<SortIndicator> indicators() const {
        std::vector<SortIndicator> out;
        for (int c = 0; c < app.commandList.columnCount(); ++c) out.push_back(app.commandList.column(c).sort);
        return out;
    }
};

// ---- sorting ----

TEST_F(CommandListTest, HeaderClicksSortDescendingThenAscendingAndRestoreUndoes) {
    // Each template is kind, command, pause and description joined by line feeds; these three rows
    // sort by command and by description in different orders.
    addTemplates({"0\nB\n1\nz", "0\nC\n1\nx", "0\nA\n1\ny"});
    int sortSignals = 0;
    // Counts emissions of sortStateChanged for the whole test.
    Connection c = app.commandList.sortStateChanged.connect([&] { ++sortSignals; });
    using S = SortIndicator;

    // The first click on a column sorts it descending and sets only that column's indicator.
    headerClick(CommandList::ColCommand);
    EXPECT_EQ(commands(), (Lines{"C", "B", "A"}));
    EXPECT_EQ(indicators(), (std::vector<S>{S::None, S::Descending, S::None, S::None}));
    EXPECT_TRUE(app.commandList.sorted()); // the restore button is enabled

    headerClick(CommandList::ColCommand);
    EXPECT_EQ(commands(), (Lines{"A", "B", "C"}));
    EXPECT_EQ(indicators()[CommandList::ColCommand], S::Ascending);

    headerClick(CommandList::ColDescription); // its own first click: descending
    EXPECT_EQ(commands(), (Lines{"B", "A", "C"}));
    EXPECT_EQ(indicators(), (std::vector<S>{S::None, S::None, S::None, S::Descending}));

    headerClick(CommandList::ColPause); // not a sorting column
    EXPECT_EQ(commands(), (Lines{"B", "A", "C"}));

    // Restore goes back to insertion order B C A and clears every indicator.
    key(CmdToolRestore);
    EXPECT_EQ(commands(), (Lines{"B", "C", "A"}));
    EXPECT_EQ(indicators(), (std::vector<S>(4, S::None)));
    EXPECT_FALSE(app.commandList.sorted());
    // Four signals: three sorting header clicks and the restore; the click on the pause column
    // emits none.
    EXPECT_EQ(sortSignals, 4);
    EXPECT_FALSE(isModified(app, ListId::CommandList)); // sorting changes no content
}

// Both long commands share "ABCDEFGHIJKL", so the compare ties on them. "1000" sorts before "200"
// because the compare is on text, not on numbers. Row 0 (ending in A) is selected, so in ascending
// order it comes after the unselected row ending in Z.
TEST_F(CommandListTest, OnlyTwelveCharactersCountThenSelectionThenTheRow) {
    // Equal in their first twelve characters: the selected row sorts after
    // the unselected one (ascending), whatever the rest says.
    addTemplates({"0\nABCDEFGHIJKLA\n1\n", "0\nABCDEFGHIJKLZ\n1\n", "0\n200\n1\n", "0\n1000\n1\n"});
    app.commandList.setCurrent(0);
    // The first click sorts descending and the second sorts ascending.
    headerClick(CommandList::ColCommand);
    headerClick(CommandList::ColCommand);
    EXPECT_EQ(commands(), (Lines{"1000", "200", "ABCDEFGHIJKLZ", "ABCDEFGHIJKLA"}));
    EXPECT_EQ(app.commandList.current(), 3); // the selection moved with its row
}

TEST_F(CommandListTest, RestoreAfterDeletingAndAddingWhileSorted) {
    addTemplates({"0\nD\n1\n", "0\nB\n1\n", "0\nA\n1\n", "0\nC\n1\n"});
    // Unsorted order is D B A C.
    headerClick(CommandList::ColCommand); // D C B A
    app.commandList.setCurrent(0);         // D, first in unsorted order
    // Deleting D leaves the view C B A and the unsorted order B A C.
    deleteCurrentCommand(app);
    app.commandList.clearSelection();
    app.commandList.editor.command = "E";
    // With no current row, applying the editor appends a new row, here after the sorted rows.
    applyCommandEditor(app); // appended while sorted
    EXPECT_EQ(commands(), (Lines{"C", "B", "A", "E"}));
    key(CmdToolRestore);
    // Restore gives the unsorted order B A C, with E after the rows that were there before it.
    EXPECT_EQ(commands(), (Lines{"B", "A", "C", "E"}));
}

TEST_F(CommandListTest, SavingAndLoadingUseTheUnsortedOrder) {
    addTemplates({"0\nB\n1\n", "0\nC\n1\n", "0\nA\n1\n"});
    headerClick(CommandList::ColCommand);
    ui.files = {dir + "s.cml"};
    // Saving writes one tab-separated line per row in unsorted order and drops the sort, so the
    // view is back to B C A.
    ASSERT_TRUE(saveCommandList(app));
    EXPECT_EQ(readFile(dir + "s.cml"), "0\tB\t1\t\n0\tC\t1\t\n0\tA\t1\t\n");
    EXPECT_EQ(commands(), (Lines{"B", "C", "A"}));
    EXPECT_FALSE(app.commandList.sorted());

    // Appending to a sorted list puts the new rows after the old ones in
    // their unsorted order.
    headerClick(CommandList::ColCommand);
    // Answering No to the question that loading asks keeps the present rows and appends the file's
    // rows.
    ui.answers = {ResultNo};
    ui.files = {writeFile("more.cml", "0\tAA\t1\t\n")};
    ASSERT_TRUE(loadCommandList(app));
    EXPECT_EQ(commands(), (Lines{"B", "C", "A", "AA"}));
    EXPECT_FALSE(app.commandList.sorted());
}

// ---- search ----

TEST_F(CommandListTest, SearchIgnoresCaseAndStartsWhereAsked) {
    addTemplates({"0\n*RST\n1\n", "0\n*CLS\n1\n", "1\n*ESR?\n1\n", "0\nSYST:CLS\n1\n"});
    // "cls" finds "*CLS" at row 1 although the case differs.
    type("cls");
    EXPECT_EQ(app.commandList.current(), 1);
    type("cls"); // typing searches from the top again
    EXPECT_EQ(app.commandList.current(), 1);
    key(CmdToolSearch); // the button goes on after the current row
    // Row 3, "SYST:CLS", matches too, so the text need not start the command.
    EXPECT_EQ(app.commandList.current(), 3);
    EXPECT_EQ(app.commandList.search.text, "cls");

    // Nothing after the last match: selection cleared, character removed.
    key(CmdToolSearch);
    EXPECT_EQ(app.commandList.current(), -1);
    EXPECT_EQ(app.commandList.search.text, "cl");

    app.commandList.setCurrent(0);
    type("");
    EXPECT_EQ(app.commandList.current(), 0); // an empty text does nothing
}

// Neither row contains x. Each failed search removes what was typed last: "x" leaves "", "xy"
// leaves "x", "xyz" leaves "xy". Every failure shakes once and emits changed once, so both counts
// reach 3.
TEST_F(CommandListTest, UnmatchedTypingRemovesTheCharacterAndShakes) {
    addTemplates({"0\n*RST\n1\n", "0\n*IDN?\n1\n"});
    int shakes = 0, changes = 0;
    Connection c1 = app.commandList.search.shakeRequested.connect([&] { ++shakes; });
    Connection c2 = app.commandList.search.changed.connect([&] { ++changes; });
    app.commandList.setCurrent(1);
    type("x");
    type("xy"); // these fail too; each removes what was typed
    EXPECT_EQ(app.commandList.search.text, "x");
    type("xyz");
    EXPECT_EQ(app.commandList.search.text, "xy");
    EXPECT_EQ(app.commandList.search.cursor, 2);
    // A failed search also clears the selection.
    EXPECT_EQ(app.commandList.current(), -1);
    EXPECT_EQ(shakes, 3);
    EXPECT_EQ(changes, 3);

    // The character in front of the cursor goes, wherever the cursor is.
    app.commandList.search.text = "aqb";
    // With "aqb" and the cursor at 2, the character in front of it is q, so "ab" remains and the
    // cursor steps back to 1.
    app.commandList.search.cursor = 2;
    send(EventKind::Gadget, CmdGadgetSearchField, Subtype::Change);
    EXPECT_EQ(app.commandList.search.text, "ab");
    EXPECT_EQ(app.commandList.search.cursor, 1);
}

TEST_F(CommandListTest, SearchDoesNotMoveTheRowBeingEdited) {
    addTemplates({"0\n*RST\n1\n", "0\n*CLS\n1\n"});
    app.commandList.setCurrent(0);
    openCommandEditor(app);
    app.commandList.editor.command = "*RST;*WAI";
    // The search moves the selection to row 1 while the editor is open on row 0.
    type("cls");
    applyCommandEditor(app);
    // Apply still writes row 0, the row the editor was opened on.
    EXPECT_EQ(commands(), (Lines{"*RST;*WAI", "*CLS"}));
}

// ---- kind editor ----

TEST_F(CommandListTest, ChoosingAKindFillsTheEditor) {
    // Before each case the fields hold MEAS?, typed and 500. Choosing a kind overwrites only the
    // fields its defaults set: Write sets all three, OpenPort leaves the pause at 500, and Query
    // leaves everything as typed.
    struct Case {
        int kind;
        std::string command, description, pause;
    } cases[] = {
        {KindWrite, "Write <s>",
         "Gibt einen als Parameter setzbaren Wert aus. <s>, <i>, <f> werden unterstützt. Parameter siehe Hilfe!"_l9, "0"},
        {KindOpenPort, "OpenPort <i>",
         "OpenPort <i>: öffnet Port 'i', OpenPort: öffnet intitialisierte ComPorts ( <i> löschen)."_l9, "500"},
        {KindLoop, "Loop <i>,<i>,<i>", "Öffnet eine Zählschleife: <from>,<to>,<step>"_l9, "0"},
        {KindQuery, "MEAS?", "typed", "500"},
    };
    for (const Case& c : cases) {
        KindEditor& e = app.commandList.editor;
        e.command = "MEAS?";
        e.description = "typed";
        e.pause = "500";
        // The event's data carries the chosen kind number.
        send(EventKind::Gadget, CmdGadgetKindChoice, Subtype::Change, c.kind);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.command, c.command) << c.kind;
        EXPECT_EQ(e.description, c.description) << c.kind;
        EXPECT_EQ(e.pause, c.pause) << c.kind;
    }
}

TEST_F(CommandListTest, ReturnWithoutCurrentRowAppendsFromTheEditor) {
    addTemplates({"1\n*IDN?\n1000\nident"});
    // Return with no current row appends the editor's present contents directly and does not open
    // the panel.
    key(CmdKeyReturn);
    ASSERT_EQ(app.commandList.rowCount(), 2);
    // These are the editor's contents before anything was edited.
    EXPECT_EQ(app.commandList.rowText(1), "0\nNeuer Eintrag\n1000\nKommando");
    EXPECT_TRUE(isModified(app, ListId::CommandList));
    EXPECT_FALSE(entryPanelOpen(app, WindowId::CommandListWindow));
}

TEST_F(CommandListTest, EditorOpensChangesAndDuplicates) {
    addTemplates({"1\n*IDN?\n1000\nident", "0\n*RST\n200\nreset"});
    app.commandList.setCurrent(0);
    key(CmdKeyReturn); // with a current row: opens the editor on it
    KindEditor& e = app.commandList.editor;
    EXPECT_TRUE(entryPanelOpen(app, WindowId::CommandListWindow));
    // The list is disabled while the entry panel is open, and that is what sends the next Return
    // to Okay.
    EXPECT_FALSE(app.commandList.enabled());
    EXPECT_EQ(e.confirmLabel, "Ändern"_l9);
    EXPECT_EQ(e.kind, KindQuery);
    EXPECT_EQ(e.command, "*IDN?");
    EXPECT_EQ(e.pause, "1000");
    EXPECT_EQ(e.description, "ident");
    e.pause = "300";
    key(CmdKeyReturn); // the list is disabled: Okay
    EXPECT_EQ(app.commandList.rowText(0), "1\n*IDN?\n300\nident");
    EXPECT_TRUE(app.commandList.enabled());

    app.commandList.setCurrent(1);
    // Duplicate opens the editor labelled "Neu" and clears the current row, so Okay appends a new
    // row instead of changing row 1.
    send(EventKind::Menu, CmdMenuDuplicate);
    EXPECT_EQ(e.confirmLabel, "Neu");
    EXPECT_EQ(app.commandList.current(), -1);
    e.command = "*RST;*CLS";
    send(EventKind::Gadget, CmdGadgetOkay, Subtype::Click);
    EXPECT_EQ(commands(), (Lines{"*IDN?", "*RST", "*RST;*CLS"}));

    app.commandList.setCurrent(0);
    send(EventKind::Menu, CmdMenuNew);
    EXPECT_EQ(app.commandList.current(), -1);
    EXPECT_EQ(e.command, "*RST;*CLS"); // the fields of the last edit
    e.command = "discarded";
    // Escape closes the panel without adding the discarded text.
    key(CmdKeyEscape);
    EXPECT_FALSE(entryPanelOpen(app, WindowId::CommandListWindow));
    EXPECT_EQ(app.commandList.rowCount(), 3);
}

// ---- deleting, clearing, shortcuts ----

TEST_F(CommandListTest, DeleteKeyAsksAndIsIdleWhileThePanelIsOpen) {
    addTemplates({"0\nA\n1\n", "0\nB\n1\n"});
    app.commandList.setCurrent(1);
    // The Delete key asks a question; answering No keeps both rows.
    ui.answers = {ResultNo};
    key(CmdKeyDelete);
    // ui.texts() lists the texts of the questions asked so far.
    EXPECT_EQ(ui.texts(), (Lines{"Selektion löschen?"_l9}));
    EXPECT_EQ(app.commandList.rowCount(), 2);

    // With the entry panel open, Delete asks nothing: the message count stays at 1.
    newCommandEntry(app);
    app.commandList.setCurrent(1);
    key(CmdKeyDelete);
    EXPECT_EQ(ui.messages.size(), 1u);
    cancelCommandEditor(app);

    key(CmdKeyDelete); // answers Yes by default
    EXPECT_EQ(commands(), (Lines{"A"}));
    EXPECT_TRUE(isModified(app, ListId::CommandList));
}

TEST_F(CommandListTest, ClearingAsksAboutUnsavedChanges) {
    addTemplates({"0\nA\n1\n"});
    app.commandList.setFileName("a.cml");
    headerClick(CommandList::ColCommand);
    setModified(app, ListId::CommandList, true);
    ui.answers = {ResultNo};
    // The tool button asks about the unsaved changes, and No keeps the row.
    key(CmdToolNew);
    EXPECT_EQ(app.commandList.rowCount(), 1);
    key(CmdKeyNew); // answers Yes
    // Clearing also resets the file name, the sort and the modified flag.
    EXPECT_TRUE(app.commandList.empty());
    EXPECT_EQ(app.commandList.fileName(), "");
    EXPECT_FALSE(app.commandList.sorted());
    EXPECT_FALSE(isModified(app, ListId::CommandList));
    // Both clearing attempts showed the warning, and nothing else was shown.
    EXPECT_EQ(ui.messages.size(), 2u); // the warnings only
}

TEST_F(CommandListTest, FileShortcutsWaitForThePanelToClose) {
    addTemplates({"0\nA\n1\n"});
    newCommandEntry(app);
    // Each file shortcut is ignored while the panel is open: no file request is made and the row
    // count is unchanged.
    for (int k : {CmdKeyNew, CmdKeyOpen, CmdKeySave}) key(k);
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_EQ(app.commandList.rowCount(), 1);
    cancelCommandEditor(app);
    key(CmdKeyOpen);
    EXPECT_EQ(ui.fileRequests.size(), 1u);
    // The file request starts in the fixture's directory.
    EXPECT_EQ(ui.fileRequests[0].start, dir);
}

TEST_F(CommandListTest, InPlaceEditsDoNotMarkModified) {
    addTemplates({"0\nA\n1\n"});
    // While a cell is being edited in place, Return belongs to the cell editor, so no entry panel
    // opens.
    app.commandList.cellEditing = true;
    key(CmdKeyReturn); // belongs to the cell editor
    EXPECT_FALSE(entryPanelOpen(app, WindowId::CommandListWindow));
    editCommandCell(app, 0, CommandList::ColPause, "250");
    editCommandCell(app, 0, CommandList::ColKind, "5"); // not editable in place
    // The pause changed to 250; the kind column stayed 0 because it is not editable in place.
    EXPECT_EQ(app.commandList.rowText(0), "0\nA\n250\n");
    EXPECT_FALSE(isModified(app, ListId::CommandList));
}

TEST_F(CommandListTest, RightClickChoosesTheMenu) {
    addTemplates({"0\nA\n1\n"});
    std::vector<bool> menus;
    // The signal's argument is true only when a current row exists, as the two right-clicks show.
    Connection c = app.commandList.popupRequested.connect([&](bool one) { menus.push_back(one); });
    send(EventKind::Gadget, CmdGadgetList, Subtype::RightClick);
    app.commandList.setCurrent(0);
    send(EventKind::Gadget, CmdGadgetList, Subtype::RightClick);
    EXPECT_EQ(menus, (std::vector<bool>{false, true}));
}

// ---- moving rows by dragging ----

TEST_F(CommandListTest, DraggingMovesOneRow) {
    // Rows are A B C D. The dragged row lands in front of the target row and becomes current at
    // its new index. With no target (-1) it goes to the end and nothing is current. For example,
    // dragging 0 onto 2 puts A in front of C, giving B A C D with current 1.
    struct Case {
        int from, target;
        Lines order;
        int current;
    } cases[] = {
        {0, 2, {"B", "A", "C", "D"}, 1},
        {3, 1, {"A", "D", "B", "C"}, 1},
        {1, -1, {"A", "C", "D", "B"}, -1},
        {2, 2, {"A", "B", "C", "D"}, 2},
        {2, 0, {"C", "A", "B", "D"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target);
        app.commandList.clear();
        addTemplates({"0\nA\n1\n", "0\nB\n1\n", "0\nC\n1\n", "0\nD\n1\n"});
        app.commandList.setCurrent(c.from);
        // DragStart records the dragged row in state.cmdDragRow; the drop resets it to -1.
        send(EventKind::Gadget, CmdGadgetList, Subtype::DragStart);
        EXPECT_EQ(app.state.cmdDragRow, c.from);
        // The drop target is given by the selection; -1 selects no row.
        app.commandList.selectOnly(c.target);
        // A drop from the list onto itself moves the row, so the count stays four.
        send(EventKind::Drop, CmdGadgetList, Subtype::None, dropData(DragFromCommandList, DropAction::Copy));
        EXPECT_EQ(commands(), c.order);
        EXPECT_EQ(app.commandList.current(), c.current);
        EXPECT_EQ(app.state.cmdDragRow, -1);
    }
}

TEST_F(CommandListTest, MovedRowKeepsItsUnsortedPosition) {
    addTemplates({"0\nB\n1\n", "0\nA\n1\n", "0\nC\n1\n"});
    headerClick(CommandList::ColCommand);
    headerClick(CommandList::ColCommand); // A B C
    moveCommandRow(app, 0, -1);           // B C A
    EXPECT_EQ(commands(), (Lines{"B", "C", "A"}));
    restoreCommandOrder(app);
    // A keeps its unsorted place between B and C, which gives B A C rather than the view's order B
    // C A.
    EXPECT_EQ(commands(), (Lines{"B", "A", "C"}));
}

} // namespace
} // namespace pk
