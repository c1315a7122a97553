/*
 * Checks what protocolOutput, setProtocolLayout, clearProtocol and applyProtocolPage leave in the
 * protocol model, and what the FakeFrontend records as windows and messages. Each test drives the
 * fixture's App directly and reads back rows, cells, icons and column definitions. The tests
 * assume list mode with slot 0 as current port until a test changes either. Table tests call
 * useTable first, which opens all windows and rebuilds the layout, so the grid starts with only
 * its header row.
 */
#include "protocol/protocol_actions.h"
#include "protocol/protocol_output.h"
#include "settings/protocol_page.h"
#include "tests/core/protocol_fixture.h"

#include <vector>

namespace pk::test {
namespace {

using Cells = std::vector<std::string>;

class ProtocolOutput : public ProtocolTest {};

// With currentSlot at -1 there is no current port. Neither form records anything: the list stays
// empty, and the table keeps only its header row, with cell 1,1 unwritten.
TEST_F(ProtocolOutput, NothingWithoutCurrentPortInEitherForm) {
    app.state.currentSlot = -1;
    protocolOutput(app, "Comnd:\n*CLS", 0, "");
    EXPECT_TRUE(app.protocol.empty());
    EXPECT_TRUE(ui.toggles.empty()) << "no window is opened for nothing";

    useTable();
    app.state.currentSlot = -1;
    protocolOutput(app, "5", 255, "");
    EXPECT_EQ(app.protocol.cell(1, 1), "");
    EXPECT_EQ(app.protocol.rowCount(), 1);
}

// The scroll listener collects every row the model asks to scroll to. Two outputs give rows 0 and
// 1, and the newer row becomes the current one and the only selected one.
TEST_F(ProtocolOutput, CommandRowWhileIdleOpensWindowsAndBecomesCurrent) {
    std::vector<int> scrolled;
    Connection c = app.protocol.scrollRequested.connect([&](int row) { scrolled.push_back(row); });
    protocolOutput(app, "Query:\nIDN?", 1, "");
    protocolOutput(app, "Comnd:\n*CLS", 0, "");

    ASSERT_EQ(app.protocol.rowCount(), 2);
    // A list row has four cells: kind label, sent text, pause and info. Here the text is split at
    // its newline into the first two cells.
    EXPECT_EQ(app.protocol.rowCells(1), (Cells{"Comnd:", "*CLS", "", ""}));
    EXPECT_EQ(app.protocol.rowIcon(1), IconExclamation);
    EXPECT_EQ(app.protocol.current(), 1);
    EXPECT_EQ(app.protocol.selectedCount(), 1);
    EXPECT_EQ(scrolled, (std::vector<int>{0, 1}));
    EXPECT_TRUE(ui.windowVisible(WindowId::ProtocolWindow));
    EXPECT_TRUE(ui.windowVisible(WindowId::ProgramWindow));
}

// Worked mapping: kinds 0, 12 and 13 give the exclamation icon, 1 the question mark and 255 the
// equals sign, while -1, 8 and 2 give none. The row count read before each output is the index of
// the row that output adds.
TEST_F(ProtocolOutput, IconFollowsKind) {
    struct Case {
        int kind;
        int icon;
    } cases[] = {{0, IconExclamation}, {12, IconExclamation}, {13, IconExclamation}, {1, IconQuestionMark},
                 {255, IconEquals},    {-1, NoProtocolIcon},   {8, NoProtocolIcon},   {2, NoProtocolIcon}};
    for (const Case& c : cases) {
        int row = app.protocol.rowCount();
        protocolOutput(app, "X:\ny", c.kind, "");
        EXPECT_EQ(app.protocol.rowIcon(row), c.icon) << "kind " << c.kind;
    }
}

// nextLine 1 selects program row 1, whose third field is 250. So the query and the one-part "No
// Init" text get 250: a one-part text has its pause placed right after it, in the second cell. A
// return gets delayLong, "420", and its extra text "2x " in the info cell. A four-part text
// already fills all four cells, so it keeps no pause.
TEST_F(ProtocolOutput, PauseColumnWhileProgramRuns) {
    app.program.addRow("0\n*RST\n100\n\n*RST");
    app.program.addRow("1\nMEAS?\n250\n\nMEAS?");
    app.settings.device.delayLong = "420";
    app.state.run.running = true;
    app.state.run.nextLine = 1;

    protocolOutput(app, "Query:\nMEAS?", 1, "");
    protocolOutput(app, "Return:\n1.5", 255, "2x ");
    protocolOutput(app, "No Init", -1, "");
    protocolOutput(app, "CellPos\n\n\n2;3", -1, "");
    protocolOutput(app, "OpenPort\n\n\n#2 Ok", -1, "");

    EXPECT_EQ(app.protocol.rowCells(0), (Cells{"Query:", "MEAS?", "250", ""}));
    EXPECT_EQ(app.protocol.rowCells(1), (Cells{"Return:", "1.5", "420", "2x "}));
    EXPECT_EQ(app.protocol.rowCells(2), (Cells{"No Init", "250", "", ""}));
    EXPECT_EQ(app.protocol.rowCells(3), (Cells{"CellPos", "", "", "2;3"})) << "the line's pause is dropped";
    EXPECT_EQ(app.protocol.rowCells(4), (Cells{"OpenPort", "", "", "#2 Ok"}));

    // Once the run flag is cleared, no pause is filled in.
    app.state.run.running = false;
    protocolOutput(app, "Return:\n7", 255, "");
    EXPECT_EQ(app.protocol.cell(5, Protocol::ColPause), "");
}

// An output with empty text does not add a row. Its extra text goes into the info cell of the last
// row. With no rows yet it is dropped, and an empty extra leaves the last row's info as it was.
TEST_F(ProtocolOutput, EmptyTextAppendsExtraToLastRow) {
    protocolOutput(app, "", 0, "Err-#: '%1'");
    EXPECT_TRUE(app.protocol.empty()) << "nothing to attach to";

    protocolOutput(app, "Comnd:\nVOLT 5", 0, "");
    protocolOutput(app, "Comnd:\nCURR 1", 0, "");
    protocolOutput(app, "", 0, "Err-#: '%5'");
    protocolOutput(app, "", 0, "");
    ASSERT_EQ(app.protocol.rowCount(), 2);
    EXPECT_EQ(app.protocol.cell(0, Protocol::ColInfo), "");
    EXPECT_EQ(app.protocol.cell(1, Protocol::ColInfo), "Err-#: '%5'");
}

// Off records nothing. In table mode commands, queries and extra-only outputs add no rows, so only
// the header with its column numbers is left.
TEST_F(ProtocolOutput, OffRecordsNothingAndTableAddsNoListRows) {
    app.state.protocolMode = ProtocolOff;
    protocolOutput(app, "Comnd:\n*CLS", 0, "x");
    EXPECT_TRUE(app.protocol.empty());

    useTable();
    protocolOutput(app, "Comnd:\n*CLS", 0, "x");
    protocolOutput(app, "Query:\nMEAS?", 1, "");
    protocolOutput(app, "", 0, "Err-#: '%1'");
    EXPECT_EQ(app.protocol.rowCount(), 1) << "only the header row";
    EXPECT_EQ(app.protocol.rowCells(0), (Cells{"", "1", "2"}));
}

// List widths: the first column is 80 plus the icon width, then 220, 50 and 216, with the pause
// column right-aligned. For a table with three columns of width 70, the row-number column is 30
// wide and each numbered column is 70 wide and right-aligned.
TEST_F(ProtocolOutput, LayoutsHaveTheirColumns) {
    auto headers = [&] {
        std::vector<std::string> h;
        for (int c = 0; c < app.protocol.columnCount(); ++c) h.push_back(app.protocol.column(c).header);
        return h;
    };
    EXPECT_EQ(headers(), (Cells{"COM-Port:", "Senden / Empfangen", "Pause", "Fehlercode / Steuerkommando:"}));
    EXPECT_EQ(app.protocol.column(0).width, 80 + ListIconWidth);
    EXPECT_EQ(app.protocol.column(1).width, 220);
    EXPECT_EQ(app.protocol.column(2).width, 50);
    EXPECT_EQ(app.protocol.column(3).width, 216);
    EXPECT_EQ(app.protocol.column(2).align, Align::Right);

    app.state.table.columnCount = 3;
    app.state.table.columnWidth = 70;
    setProtocolLayout(app, ProtocolTable);
    EXPECT_EQ(headers(), (Cells{"", "1", "2", "3"}));
    EXPECT_EQ(app.protocol.column(0).width, 30);
    EXPECT_EQ(app.protocol.column(3).width, 70);
    EXPECT_EQ(app.protocol.column(3).align, Align::Right);
    EXPECT_TRUE(app.protocol.tableLayout());

    // Rebuilding the list drops the rows and the table's limit warning.
    app.state.table.limitsExceeded = true;
    // The limit warning is raised from the state flag before the switch to list, so the test can
    // see that the rebuild clears both the flag and the warning.
    updateLimitIndicator(app);
    protocolOutput(app, "Return:\n1", 255, "");
    setProtocolLayout(app, ProtocolList);
    EXPECT_TRUE(app.protocol.empty());
    EXPECT_FALSE(app.protocol.tableLayout());
    EXPECT_FALSE(app.state.table.limitsExceeded);
    EXPECT_FALSE(app.protocol.limitWarning());
}

// The table mode chosen before the protocol window exists takes effect
// when the first output builds the window.
TEST_F(ProtocolOutput, WindowBuiltByOutputGetsTheLayoutOfTheMode) {
    // Applying the page before a protocol window exists only stores the mode. The first output
    // builds the window with three data columns plus the row-number column, 4 in all. The answer
    // "4,5" lands at row 1, column 2 as "4.5".
    app.settings.protocol.choice = ProtocolChoice::Table;
    app.settings.protocol.columns = "3";
    ASSERT_TRUE(applyProtocolPage(app));
    EXPECT_FALSE(app.protocol.tableLayout()) << "no window yet";

    app.state.table.cursorColumn = 2;
    protocolOutput(app, "4,5", 255, "");
    ASSERT_TRUE(app.protocol.tableLayout());
    EXPECT_EQ(app.protocol.columnCount(), 4);
    EXPECT_EQ(app.protocol.cell(1, 2), "4.5");

    // Built once: later output does not rebuild it.
    app.state.table.cursorRow = 2;
    // If the second output had rebuilt the layout, row 1 would have been cleared. It keeps "4.5",
    // and the new value goes to row 2.
    protocolOutput(app, "6", 255, "");
    EXPECT_EQ(app.protocol.cell(1, 2), "4.5");
    EXPECT_EQ(app.protocol.cell(2, 2), "6");
}

// Without the ask flag, a list clear empties the rows but keeps the file field. While the protocol
// is off, nothing is cleared, even with the ask flag.
TEST_F(ProtocolOutput, ClearByMode) {
    protocolOutput(app, "Comnd:\n*CLS", 0, "");
    app.protocol.setFileField("a.log");
    clearProtocol(app);
    EXPECT_TRUE(app.protocol.empty());
    EXPECT_EQ(app.protocol.fileField(), "a.log");
    EXPECT_TRUE(ui.messages.empty()) << "ClearProt never asks";

    protocolOutput(app, "Comnd:\n*CLS", 0, "");
    app.state.protocolMode = ProtocolOff;
    clearProtocol(app, true);
    EXPECT_EQ(app.protocol.rowCount(), 1) << "nothing is cleared while the protocol is off";

    useTable();
    writeAt(3, 2, "9");
    // Column 40 is past the limit of 24, so the grid grows to 24 data columns plus row numbers, 25
    // in all, and the warning is set. The table clear keeps that column count, empties the file
    // field, puts the cursor back at 1,1 and clears the warning.
    app.state.table.cursorColumn = 40;
    writeCell(app, "x");
    app.protocol.setFileField("t.log");
    clearProtocol(app);
    EXPECT_EQ(app.protocol.rowCount(), 1);
    EXPECT_EQ(app.protocol.columnCount(), 25) << "the grown columns stay counted";
    EXPECT_EQ(app.protocol.fileField(), "");
    EXPECT_EQ(app.state.table.cursorRow, 1);
    EXPECT_EQ(app.state.table.cursorColumn, 1);
    EXPECT_FALSE(app.protocol.limitWarning());
}

// With the ask flag set, the question is asked only when there are rows. The answers are used in
// order: No keeps the row, and the second call's Yes clears it.
TEST_F(ProtocolOutput, ClearButtonAsksBeforeDroppingRows) {
    clearProtocol(app, true);
    EXPECT_TRUE(ui.messages.empty()) << "an empty protocol is cleared without a question";

    protocolOutput(app, "Comnd:\n*CLS", 0, "");
    ui.answers = {ResultNo, ResultYes};
    clearProtocol(app, true);
    ASSERT_EQ(ui.texts(), (Cells{"Komplette Protokoll-Liste leeren?"}));
    EXPECT_EQ(app.protocol.rowCount(), 1);
    clearProtocol(app, true);
    EXPECT_TRUE(app.protocol.empty());
}

} // namespace
} // namespace pk::test
