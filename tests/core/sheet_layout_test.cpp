// The frame " Excelausgabe..." turned into cell writes.
#include "base/text.h"
#include "protocol/sheet_layout.h"
#include "protocol/table_protocol.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pk::test {
namespace {

using Cells = std::map<std::string, std::string>;
using Kind = SheetEvent::Kind;

std::string cellName(int row, int column) {
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// "B3" -> "n:5.0003" or "s:*IDN?" for every filled cell.
Cells cellsOf(const Sheet& sheet) {
    Cells cells;
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c = 0; c < sheet.columnCount(r); ++c) {
            switch (sheet.type(r, c)) {
            case Sheet::CellType::Number: cells[cellName(r, c)] = "n:" + formatNumber(sheet.number(r, c)); break;
            case Sheet::CellType::Text: cells[cellName(r, c)] = "s:" + sheet.text(r, c); break;
            case Sheet::CellType::Time: cells[cellName(r, c)] = "t:" + formatNumber(sheet.number(r, c)); break;
            case Sheet::CellType::Empty: break;
            }
        }
    return cells;
}

SheetEvent event(Kind kind, std::string text, int row = 1, int column = 1) {
    SheetEvent e;
    e.kind = kind;
    e.text = std::move(text);
    e.tableRow = row;
    e.tableColumn = column;
    return e;
}

// A run as the exchange reports it: a query answered once, a query answered
// in three pieces (the table cursor moving down with them), a text answer,
// and a `Write` value. Table positions follow a `CellPos 1;2`.
const std::vector<SheetEvent> run = {
    event(Kind::Query, "*IDN?", 1, 1),
    event(Kind::Answer, " 5.0003 V", 1, 1),
    event(Kind::Query, "MEAS:ALL?", 1, 2),
    event(Kind::Answer, "1.234", 1, 2),
    event(Kind::Answer, "5,678", 2, 2),
    event(Kind::Answer, "OVLD", 3, 2),
    event(Kind::Write, "Ende", 4, 2),
};

Cells layOut(SheetOptions options, const std::vector<SheetEvent>& events = run) {
    Sheet sheet;
    SheetCursor cursor = sheetRunStart(options, sheet, {});
    for (const SheetEvent& e : events) applySheetWrites(sheet, sheetWrites(options, cursor, e));
    return cellsOf(sheet);
}

TEST(SheetLayout, EveryFormatAndContent) {
    struct Case {
        int format;
        int content;
        Cells expected;
    };
    const Case cases[] = {
        {SheetFormatList, SheetQueryAnswerText,
         {{"B3", "s:*IDN?"}, {"C3", "s: 5.0003 V"}, {"B4", "s:MEAS:ALL?"}, {"C4", "s:1.234"},
          {"C5", "s:5,678"}, {"C6", "s:OVLD"}, {"B7", "s:Ende"}}},
        {SheetFormatList, SheetQueryAnswerValue,
         {{"B3", "s:*IDN?"}, {"C3", "n:5.0003"}, {"B4", "s:MEAS:ALL?"}, {"C4", "n:1.234"},
          {"C5", "n:5.678"}, {"C6", "s:OVLD"}, {"B7", "s:Ende"}}},
        {SheetFormatList, SheetAnswerText,
         {{"B3", "s: 5.0003 V"}, {"B4", "s:1.234"}, {"B5", "s:5,678"}, {"B6", "s:OVLD"}, {"B7", "s:Ende"}}},
        {SheetFormatList, SheetAnswerValue,
         {{"B3", "n:5.0003"}, {"B4", "n:1.234"}, {"B5", "n:5.678"}, {"B6", "s:OVLD"}, {"B7", "s:Ende"}}},
        // Table: grid column c becomes the sheet columns of pair c with the query.
        {SheetFormatTable, SheetQueryAnswerText,
         {{"B3", "s:*IDN?"}, {"C3", "s: 5.0003 V"}, {"D3", "s:MEAS:ALL?"}, {"E3", "s:1.234"},
          {"E4", "s:5,678"}, {"E5", "s:OVLD"}, {"E6", "s:Ende"}}},
        {SheetFormatTable, SheetQueryAnswerValue,
         {{"B3", "s:*IDN?"}, {"C3", "n:5.0003"}, {"D3", "s:MEAS:ALL?"}, {"E3", "n:1.234"},
          {"E4", "n:5.678"}, {"E5", "s:OVLD"}, {"E6", "s:Ende"}}},
        {SheetFormatTable, SheetAnswerText,
         {{"B3", "s: 5.0003 V"}, {"C3", "s:1.234"}, {"C4", "s:5,678"}, {"C5", "s:OVLD"}, {"C6", "s:Ende"}}},
        {SheetFormatTable, SheetAnswerValue,
         {{"B3", "n:5.0003"}, {"C3", "n:1.234"}, {"C4", "n:5.678"}, {"C5", "s:OVLD"}, {"C6", "s:Ende"}}},
    };
    for (const Case& c : cases) {
        SheetOptions options;
        options.format = c.format;
        options.content = c.content;
        options.startRow = 3;
        options.startColumn = 2;
        EXPECT_EQ(layOut(options), c.expected) << "format " << c.format << ", content " << c.content;
    }
}

TEST(SheetLayout, ValuesFollowTheTableProtocolsReading) {
    SheetOptions options;
    options.content = SheetAnswerValue;
    const std::vector<SheetEvent> answers = {event(Kind::Answer, "U=1,25V"), event(Kind::Answer, "  -3.50E+1"),
                                             event(Kind::Write, "12.5"), event(Kind::Write, "  7 ")};
    options.valueContent = ContentValues;
    // An answer that does not start with a number stays text, not a 0.
    EXPECT_EQ(layOut(options, answers),
              (Cells{{"A1", "s:U=1,25V"}, {"A2", "n:-35"}, {"A3", "n:12.5"}, {"A4", "n:7"}}));
    options.valueContent = ContentExtracted;
    // (the exponent's letter is not among the kept characters)
    EXPECT_EQ(layOut(options, answers), (Cells{{"A1", "n:1.25"}, {"A2", "n:-3.5"}, {"A3", "n:12.5"}, {"A4", "n:7"}}));
    // The table's text mode is no way to read a number: values read it from the start.
    options.valueContent = ContentText;
    EXPECT_EQ(layOut(options, answers)["A2"], "n:-35");
}

TEST(SheetLayout, AQueryLeftWithoutAnswerKeepsItsRow) {
    SheetOptions options;
    options.content = SheetQueryAnswerText;
    EXPECT_EQ(layOut(options, {event(Kind::Query, "A?"), event(Kind::Query, "B?"), event(Kind::Answer, "2"),
                               event(Kind::Query, "C?"), event(Kind::Write, "x")}),
              (Cells{{"A1", "s:A?"}, {"A2", "s:B?"}, {"B2", "s:2"}, {"A3", "s:C?"}, {"A4", "s:x"}}));
}

TEST(SheetLayout, TimestampsTakeTheFirstColumnOfEachListRow) {
    SheetOptions options;
    options.content = SheetQueryAnswerValue;
    options.timestamps = true;
    std::vector<SheetEvent> events = {event(Kind::Query, "A?"), event(Kind::Answer, "1"), event(Kind::Answer, "2")};
    events[0].time = {2026, 12, 13, 12, 0, 0};
    events[1].time = {2026, 12, 13, 12, 0, 0.3};
    events[2].time = {2026, 12, 13, 18, 0, 0};
    EXPECT_EQ(layOut(options, events), (Cells{{"A1", "t:46369.5"}, {"B1", "s:A?"}, {"C1", "n:1"},
                                              {"A2", "t:46369.75"}, {"C2", "n:2"}}));
    // The grid has no rows of its own in time.
    options.format = SheetFormatTable;
    for (const auto& [name, value] : layOut(options, events)) EXPECT_FALSE(value.starts_with("t:")) << name;
}

TEST(SheetLayout, TableWritesAboveTheFirstRowOrOutsideTheSheetAreDropped) {
    SheetOptions options;
    options.format = SheetFormatTable;
    // Grid row 0 is the header row: above the start cell, so only there
    // when the start cell leaves room.
    EXPECT_TRUE(layOut(options, {event(Kind::Write, "Kopf", 0, 1)}).empty());
    options.startRow = 2;
    EXPECT_EQ(layOut(options, {event(Kind::Write, "Kopf", 0, 1)}), (Cells{{"A1", "s:Kopf"}}));
    options.startRow = SheetMaxRows;
    EXPECT_TRUE(layOut(options, {event(Kind::Answer, "1", 2, 1)}).empty());
}

TEST(SheetLayout, StartCell) {
    Sheet sheet;
    SheetOptions options;
    options.startRow = 0; // values below 1 count as 1
    options.startColumn = -4;
    SheetCursor cursor = sheetRunStart(options, sheet, {});
    EXPECT_EQ(cursor.originRow, 0);
    EXPECT_EQ(cursor.originColumn, 0);

    // "akt. Cursorposition" goes on below what the workbook holds, in the
    // column the run before started in.
    options.startRow = 5;
    options.startColumn = 3;
    cursor = sheetRunStart(options, sheet, {});
    applySheetWrites(sheet, sheetWrites(options, cursor, event(Kind::Answer, "1")));
    applySheetWrites(sheet, sheetWrites(options, cursor, event(Kind::Answer, "2")));
    options.atCursor = true;
    SheetCursor next = sheetRunStart(options, sheet, cursor);
    EXPECT_EQ(next.originRow, 6);
    EXPECT_EQ(next.originColumn, 2);
    applySheetWrites(sheet, sheetWrites(options, next, event(Kind::Answer, "3")));
    EXPECT_EQ(cellsOf(sheet), (Cells{{"C5", "s:1"}, {"C6", "s:2"}, {"C7", "s:3"}}));
    // An empty workbook starts at A1.
    EXPECT_EQ(sheetRunStart(options, Sheet{}, cursor).originColumn, 0);
}

TEST(SheetLayout, NewWorkbooksAreNamedLikeTheProtocolFiles) {
    EXPECT_EQ(newWorkbookPath("/home/t/Log/", {2026, 12, 6, 17, 58, 3}), "/home/t/Log/PK2026-12-06_17-58-03.xlsx");
}

TEST(SheetLayout, WholeNumbers) {
    double value = 0;
    for (const char* yes : {"1", "-3.5", "+1.234E+00", ".5", "1e3"}) EXPECT_TRUE(wholeNumber(yes, value)) << yes;
    for (const char* no : {"", "1,5", "5 V", "inf", "NaN", "0x10", " 1", "e5", "1e"})
        EXPECT_FALSE(wholeNumber(no, value)) << no;
    ASSERT_TRUE(wholeNumber("-3.50E+1", value));
    EXPECT_EQ(value, -35);
}

} // namespace
} // namespace pk::test
