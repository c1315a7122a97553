/*
 * Tests of the table form of the protocol. Row 0 holds the column numbers and column 0 the row
 * numbers. tableCellText turns an answer into cell text according to the content mode. tableOutput
 * and writeCell place values at the table cursor, adding rows and columns up to the limits and
 * raising the limit warning when a write falls outside them. deleteProtocolRow removes the current
 * row and keeps the cursor on the same data.
 */
#include "protocol/protocol_actions.h"
#include "protocol/protocol_output.h"
#include "protocol/table_protocol.h"
#include "tests/core/protocol_fixture.h"

#include <vector>

namespace pk::test {
namespace {

using Cells = std::vector<std::string>;

class TableProtocolTest : public ProtocolTest {};

// One answer text, the content mode it is converted with, and the cell text expected.
struct ContentCase {
    const char* answer;
    int content;
    const char* cell;
};

// Values mode reads the number the answer starts with, after any spaces, and gives "0" otherwise
// ("U=1,25V", "OVLD"). Extracted mode finds a number anywhere in the text. Text mode keeps the
// answer as it is. A decimal comma is accepted, an exponent is folded in ("-3.50E+1" gives -35),
// and at most ten decimals are kept (0.12345678912 gives 0.1234567891).
const ContentCase contentCases[] = {
    {"U=1,25V", ContentValues, "0"},
    {"U=1,25V", ContentExtracted, "1.25"},
    {"U=1,25V", ContentText, "U=1,25V"},
    {"  -3.50E+1", ContentValues, "-35"},
    {"12,5", ContentValues, "12.5"},
    {"1.5V", ContentValues, "1.5"},
    {"OVLD", ContentValues, "0"},
    {"Wert: -0,5 V", ContentExtracted, "-0.5"},
    {"+Infinity", ContentValues, "+Infinity"},
    {"nan", ContentValues, "NaN"},
    {"0.12345678912", ContentValues, "0.1234567891"},
};

void expectContentCases() {
    for (const ContentCase& c : contentCases)
        EXPECT_EQ(tableCellText(c.answer, c.content), c.cell) << '"' << c.answer << "\" mode " << c.content;
}

TEST_F(TableProtocolTest, ContentModesConvertAnswers) { expectContentCases(); }

// While the object lives, the numeric locale uses a decimal comma. The same results, and "2,75"
// written as "2.75", show that conversion and cell text do not depend on the locale. The test is
// skipped where no such locale is installed.
TEST_F(TableProtocolTest, ContentModesIgnoreTheUsersLocale) {
    GermanNumericLocale german;
    if (!german.active()) GTEST_SKIP() << "no German locale available";
    expectContentCases();

    useTable();
    app.settings.protocol.tableContent = ContentValues;
    tableOutput(app, "2,75", 255);
    EXPECT_EQ(app.protocol.cell(1, 1), "2.75");
}

// Kind 0 leaves the grid alone, and kind 8 is written without conversion. An answer does not move
// the cursor, so the next answer overwrites the same cell.
TEST_F(TableProtocolTest, AnswersWritesAndOtherKinds) {
    useTable();
    app.settings.protocol.tableContent = ContentValues;
    tableOutput(app, "Comnd:\n*CLS", 0);
    EXPECT_EQ(app.protocol.rowCount(), 1) << "commands leave the grid alone";

    tableOutput(app, "Messung A", 8);
    EXPECT_EQ(app.protocol.cell(1, 1), "Messung A") << "Write values are not converted";
    tableOutput(app, "3,0", 255);
    EXPECT_EQ(app.protocol.cell(1, 1), "3") << "the next answer overwrites the same cell";
    EXPECT_EQ(app.state.table.cursorRow, 1);
}

// With sub-strings on, each answer piece moves the cursor one row down. After pieces at rows 2, 3
// and 4 the cursor is at row 5, but rows exist only up to 4, because a row is made only when it is
// written.
TEST_F(TableProtocolTest, SplitAnswerPiecesGoDownOneColumn) {
    useTable();
    app.settings.device.subStrings = true;
    app.state.table.cursorRow = 2;
    app.state.table.cursorColumn = 2;
    for (const char* piece : {"1", "2", "3"}) tableOutput(app, piece, 255);
    EXPECT_EQ(app.protocol.cell(2, 2), "1");
    EXPECT_EQ(app.protocol.cell(3, 2), "2");
    EXPECT_EQ(app.protocol.cell(4, 2), "3");
    EXPECT_EQ(app.state.table.cursorRow, 5);
    EXPECT_EQ(app.protocol.rowCount(), 5) << "the row under the cursor is made by the next write";
}

// A row limit of 1 still allows row 1. The count of 2 includes the header row.
TEST_F(TableProtocolTest, SingleRowLimit) {
    useTable(2, 24, 1);
    writeAt(1, 1, "7");
    EXPECT_EQ(app.protocol.rowCount(), 2);
    EXPECT_EQ(app.protocol.cell(1, 1), "7");
    EXPECT_FALSE(app.protocol.limitWarning());
}

// Writing at row 4097 with a limit of 4096 creates and numbers rows 1 to 4096, drops the value and
// sets the row flag and the warning. A later valid write clears the flag but not the warning; only
// setTableLayout does that. The indicator signal therefore fires twice, on and then off.
TEST_F(TableProtocolTest, RowLimitCreatesRowsButDropsTheValue) {
    useTable();
    std::vector<bool> indicator;
    Connection c = app.protocol.limitIndicatorChanged.connect([&] { indicator.push_back(app.protocol.limitWarning()); });

    writeAt(4097, 1, "x");
    EXPECT_EQ(app.protocol.rowCount(), 4097) << "rows 1 to 4096 exist";
    EXPECT_EQ(app.protocol.cell(4096, 0), "4096");
    EXPECT_TRUE(app.state.table.rowOutOfRange);
    EXPECT_TRUE(app.protocol.limitWarning());

    writeAt(4096, 1, "y");
    EXPECT_EQ(app.protocol.cell(4096, 1), "y");
    EXPECT_FALSE(app.state.table.rowOutOfRange);
    EXPECT_TRUE(app.protocol.limitWarning()) << "the warning stays until the table is rebuilt";

    setTableLayout(app);
    EXPECT_FALSE(app.protocol.limitWarning());
    EXPECT_EQ(indicator, (std::vector<bool>{true, false}));
}

// The layout is rebuilt before each case, so each warning comes from that case alone. Column 0, a
// negative row and column 25 (over the limit of 24) are refused with a warning, while the header
// row 0 may be written.
TEST_F(TableProtocolTest, RowNumberColumnRefusedHeaderRowAllowed) {
    useTable();
    struct Case {
        int row, column;
        bool written;
    } cases[] = {{1, 0, false}, {-1, 1, false}, {0, 2, true}, {2, 1, true}, {2, 25, false}};
    for (const Case& k : cases) {
        setTableLayout(app);
        writeAt(k.row, k.column, "v");
        EXPECT_EQ(app.protocol.cell(k.row, k.column) == "v", k.written) << k.row << "," << k.column;
        EXPECT_EQ(app.protocol.limitWarning(), !k.written) << k.row << "," << k.column;
    }
    app.state.table.columnCount = 2;
    setTableLayout(app);
    writeAt(0, 2, "v");
    EXPECT_EQ(app.protocol.rowCells(0), (Cells{"", "1", "v"})) << "the header's number is overwritten";
    // A write to the row-number column leaves the number "1" in place.
    writeAt(1, 0, "v");
    EXPECT_EQ(app.protocol.cell(1, 0), "1") << "the row number stays";
}

// Writing column 5 of a 2-column table grows it to five data columns, each with a numbered,
// right-aligned header. Writing column 25 grows it only up to the limit of 24, sets the column
// flag and drops the value, so columns 6 to 24 stay empty.
TEST_F(TableProtocolTest, ColumnsGrowUpToTheLimit) {
    useTable(2, 24);
    writeAt(1, 5, "5");
    ASSERT_EQ(app.protocol.columnCount(), 6);
    EXPECT_EQ(app.state.table.columnCount, 5);
    EXPECT_EQ(app.protocol.column(5).header, "5");
    EXPECT_EQ(app.protocol.column(5).align, Align::Right);
    EXPECT_EQ(app.protocol.rowCells(0), (Cells{"", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(app.protocol.cell(1, 5), "5");

    writeAt(1, 25, "25");
    EXPECT_EQ(app.protocol.columnCount(), 25) << "columns up to 24";
    EXPECT_EQ(app.state.table.columnCount, 24);
    EXPECT_TRUE(app.state.table.columnOutOfRange);
    for (int c = 6; c <= 24; ++c) EXPECT_EQ(app.protocol.cell(1, c), "");
}

// A jump to row 65535 is reported as one insertion of 65535 rows starting at row 1, not one per
// row. Each new row still gets its number, and lastRow follows.
TEST_F(TableProtocolTest, JumpFarDownInsertsAllRowsAtOnce) {
    useTable(24, 24, 65535);
    std::vector<std::pair<int, int>> inserted;
    Connection c = app.protocol.rowsInserted.connect([&](int first, int count) { inserted.push_back({first, count}); });
    writeAt(65535, 24, "1.5");
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{1, 65535}}));
    EXPECT_EQ(app.protocol.cell(65535, 24), "1.5");
    EXPECT_EQ(app.protocol.cell(65535, 0), "65535");
    EXPECT_EQ(app.protocol.cell(30000, 0), "30000");
    EXPECT_EQ(app.state.table.lastRow, 65535);
}

// The header row and the row-number column use the header colours. Column 3 was added while rows 0
// to 4 existed, and of those rows 2 and 4 are shaded but row 3 is not. Row 6, made after the
// column, and layout column 2 are unshaded. After a switch to list, cells have the default style.
TEST_F(TableProtocolTest, HeaderAndRowNumbersColouredLaterColumnsShaded) {
    useTable(2);
    writeAt(4, 1, "a");
    writeAt(1, 3, "b"); // column 3 added while rows 0..4 exist
    writeAt(6, 1, "c"); // rows 5 and 6 come later

    const CellStyle header{TableHeaderText, TableHeaderBackground};
    EXPECT_EQ(app.protocol.cellStyle(0, 2), header);
    EXPECT_EQ(app.protocol.cellStyle(0, 3), header);
    EXPECT_EQ(app.protocol.cellStyle(5, 0), header);
    EXPECT_EQ(app.protocol.cellStyle(2, 3).background, TableShadeBackground);
    EXPECT_EQ(app.protocol.cellStyle(4, 3).background, TableShadeBackground);
    EXPECT_EQ(app.protocol.cellStyle(3, 3).background, DefaultColour);
    EXPECT_EQ(app.protocol.cellStyle(6, 3).background, DefaultColour) << "row made after the column";
    EXPECT_EQ(app.protocol.cellStyle(2, 2).background, DefaultColour) << "column of the layout";

    app.state.protocolMode = ProtocolList;
    setProtocolLayout(app, ProtocolList);
    protocolOutput(app, "Comnd:\nX", 0, "");
    EXPECT_EQ(app.protocol.cellStyle(0, 0), CellStyle{});
}

// Row index 3 is titled "Zeile 4", one more than the index. Deleting it moves the rows below up
// without renumbering them, so index 3 now shows "4" and 40. The cursor, which was below the
// deleted row, moves up from 6 to 5, so the next value follows 50.
TEST_F(TableProtocolTest, DeletingARowMovesTheCursorWithTheRowsBelow) {
    useTable();
    for (int r = 1; r <= 5; ++r) writeAt(r, 1, std::to_string(r * 10));
    app.state.table.cursorRow = 6;

    app.protocol.setCurrent(3);
    EXPECT_EQ(protocolRowMenuTitle(app.protocol.current()), "Zeile 4");
    ASSERT_TRUE(deleteProtocolRow(app));
    EXPECT_EQ(app.protocol.rowCount(), 5);
    EXPECT_EQ(app.protocol.rowCells(3), (Cells{"4", "40", ""})) << "row numbers keep their old text";
    EXPECT_EQ(app.state.table.cursorRow, 5);

    writeCell(app, "60");
    EXPECT_EQ(app.protocol.cell(5, 1), "60") << "the next value follows the remaining rows";
    EXPECT_EQ(app.protocol.cell(4, 1), "50");

    app.protocol.setCurrent(5);
    app.state.table.cursorRow = 2;
    ASSERT_TRUE(deleteProtocolRow(app));
    EXPECT_EQ(app.state.table.cursorRow, 2) << "a row below the cursor does not move it";

    // The header row cannot be deleted. During a run the row menu is unavailable and deletion is
    // refused.
    app.protocol.setCurrent(0);
    EXPECT_FALSE(deleteProtocolRow(app)) << "the header row stays";
    app.protocol.setCurrent(1);
    app.state.run.running = true;
    EXPECT_FALSE(protocolRowMenuAvailable(app));
    EXPECT_FALSE(deleteProtocolRow(app));
    EXPECT_EQ(app.protocol.rowCount(), 5);
}

// In list mode the first row also stays. Deleting index 1 moves "C" up into it.
TEST_F(TableProtocolTest, DeletingListRowsKeepsTheFirst) {
    for (const char* t : {"Comnd:\nA", "Comnd:\nB", "Comnd:\nC"}) protocolOutput(app, t, 0, "");
    app.protocol.setCurrent(0);
    EXPECT_FALSE(deleteProtocolRow(app));
    app.protocol.setCurrent(1);
    EXPECT_TRUE(protocolRowMenuAvailable(app));
    EXPECT_TRUE(deleteProtocolRow(app));
    EXPECT_EQ(app.protocol.cell(1, 1), "C");
}

} // namespace
} // namespace pk::test
