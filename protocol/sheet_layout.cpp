/*
 * Turns run events into spreadsheet cell writes for the list or the table format without touching
 * the sheet itself. sheetRunStart fixes the start cell of a run. sheetWrites produces the writes
 * for one event and, in the list format, moves the cursor. applySheetWrites then sets those cells.
 * Answers become number cells only when the content asks for values and a number is found in them;
 * `Write` values become numbers only when their whole trimmed text is a decimal number.
 */
#include "protocol/sheet_layout.h"

#include "base/text.h"
#include "protocol/table_protocol.h"

#include <glib.h>

#include <algorithm>

namespace pk {

namespace {

// Only the position, the type and the text are set; every other field keeps its default.
SheetCellWrite textCell(int row, int column, std::string_view text) {
    SheetCellWrite w;
    w.row = row;
    w.column = column;
    w.type = Sheet::CellType::Text;
    w.text = std::string(text);
    return w;
}

SheetCellWrite numberCell(int row, int column, double value) {
    SheetCellWrite w;
    w.row = row;
    w.column = column;
    w.type = Sheet::CellType::Number;
    w.number = value;
    return w;
}

// Whether the table protocol's reading finds a number in an answer: at its
// start (after blanks and a sign) for values, anywhere for extracted values.
bool holdsNumber(std::string_view answer, int mode) {
    if (mode == ContentExtracted)
        return std::any_of(answer.begin(), answer.end(), [](char c) { return g_ascii_isdigit(c); });
    std::size_t i = 0;
    while (i < answer.size() && g_ascii_isspace(answer[i])) ++i;
    if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) ++i;
    // One decimal point or comma may come before the first digit. " -,5" holds a number, but " -
    // 5" does not, because a blank after the sign stops the scan.
    if (i < answer.size() && (answer[i] == '.' || answer[i] == ',')) ++i;
    return i < answer.size() && g_ascii_isdigit(answer[i]);
}

// An answer as the content asks: the text, or the number the table protocol
// reads from it. An answer without a number (an overload message, an
// identity) stays text: a 0 in its place would pass for a reading.
SheetCellWrite answerCell(const SheetOptions& options, int row, int column, std::string_view answer) {
    if (!sheetAsValue(options.content)) return textCell(row, column, answer);
    // Every value content other than ContentExtracted is read as ContentValues.
    const int mode = options.valueContent == ContentExtracted ? ContentExtracted : ContentValues;
    if (!holdsNumber(answer, mode)) return textCell(row, column, answer);
    // The answer is first reduced by tableCellText, and parseNumber then reads that reduced text.
    return numberCell(row, column, parseNumber(tableCellText(answer, mode)));
}

// A `Write` value is meant as it is written: a heading stays text, and
// with values a number becomes a number cell.
SheetCellWrite writtenCell(const SheetOptions& options, int row, int column, std::string_view text) {
    double value = 0;
    // The test runs on the trimmed text: " 12.5 " becomes the number 12.5, while a heading "Temp"
    // stays text.
    if (sheetAsValue(options.content) && wholeNumber(trimBlanks(text), value)) return numberCell(row, column, value);
    return textCell(row, column, text);
}

// In the list format, a query opens a row and waits for its answer. An answer fills the open row
// or starts a row of its own, and a `Write` value always gets its own row. With time stamps, the
// origin column holds the time and the data start one column to its right.
void listWrites(const SheetOptions& options, SheetCursor& cursor, const SheetEvent& event,
                std::vector<SheetCellWrite>& out) {
    const bool query = sheetShowsQuery(options.content);
    const int timeColumn = cursor.originColumn;
    const int first = cursor.originColumn + (options.timestamps ? 1 : 0);
    auto startRow = [&] {
        if (!options.timestamps) return;
        SheetCellWrite w;
        w.row = cursor.nextRow;
        w.column = timeColumn;
        w.type = Sheet::CellType::Time;
        w.time = event.time;
        out.push_back(w);
    };

    switch (event.kind) {
    case SheetEvent::Kind::Query:
        // Without the query in the content, a query writes nothing and leaves the cursor alone, so
        // every answer starts its own row.
        if (!query) return;
        // A query left without an answer (a run stopped while waiting) keeps its row.
        if (cursor.queryOpen) ++cursor.nextRow;
        startRow();
        out.push_back(textCell(cursor.nextRow, first, event.text));
        cursor.queryOpen = true;
        return;
    case SheetEvent::Kind::Answer:
        // An answer to an open query shares the query's row, whose time the query has already
        // written.
        if (!cursor.queryOpen) startRow();
        out.push_back(answerCell(options, cursor.nextRow, query ? first + 1 : first, event.text));
        break;
    case SheetEvent::Kind::Write:
        // A `Write` value after an unanswered query moves below it, so the query keeps its row.
        if (cursor.queryOpen) ++cursor.nextRow;
        startRow();
        out.push_back(writtenCell(options, cursor.nextRow, first, event.text));
        break;
    }
    // Trace: a query on row 5 writes (5, first). Its answer writes (5, first + 1), and nextRow
    // becomes 6. A second piece of the answer then starts row 6 at (6, first + 1).
    cursor.queryOpen = false;
    ++cursor.nextRow;
}

void tableWrites(const SheetOptions& options, const SheetCursor& cursor, const SheetEvent& event,
                 std::vector<SheetCellWrite>& out) {
    const bool query = sheetShowsQuery(options.content);
    // The sums are done in long long so that large grid positions cannot overflow int. Example:
    // origin (2, 1), grid row 3, column 2 with the query shown gives row 4 and column 1 + 2 = 3,
    // and the answer goes to column 4.
    const long long row = static_cast<long long>(cursor.originRow) + event.tableRow - 1;
    const long long pair = static_cast<long long>(event.tableColumn) - 1;
    const long long column = cursor.originColumn + (query ? 2 * pair : pair);
    // With the query shown, the answer column to the right must fit as well, or nothing is
    // written.
    if (row < 0 || row >= SheetMaxRows || column < 0 || column + (query ? 1 : 0) >= SheetMaxColumns) return;
    // After the bounds check both values fit in int.
    const int r = static_cast<int>(row), c = static_cast<int>(column);
    switch (event.kind) {
    case SheetEvent::Kind::Query:
        if (query) out.push_back(textCell(r, c, event.text));
        break;
    case SheetEvent::Kind::Answer: out.push_back(answerCell(options, r, query ? c + 1 : c, event.text)); break;
    case SheetEvent::Kind::Write: out.push_back(writtenCell(options, r, query ? c + 1 : c, event.text)); break;
    }
}

} // namespace

bool sheetShowsQuery(int content) { return content == SheetQueryAnswerText || content == SheetQueryAnswerValue; }
bool sheetAsValue(int content) { return content == SheetQueryAnswerValue || content == SheetAnswerValue; }

SheetCursor sheetRunStart(const SheetOptions& options, const Sheet& sheet, const SheetCursor& previous) {
    SheetCursor cursor;
    if (options.atCursor) {
        // The row below the last filled row is capped at the last sheet row. The column of the
        // previous run is kept unless the sheet is empty, in which case column 0 is used.
        cursor.originRow = std::min(sheet.nextFreeRow(), SheetMaxRows - 1);
        cursor.originColumn = sheet.empty() ? 0 : previous.originColumn;
    } else {
        // The one-based settings are clamped and made zero-based: a start row of 0 gives row 0,
        // and one beyond SheetMaxRows gives SheetMaxRows - 1.
        cursor.originRow = std::clamp(options.startRow, 1, SheetMaxRows) - 1;
        cursor.originColumn = std::clamp(options.startColumn, 1, SheetMaxColumns) - 1;
    }
    cursor.nextRow = cursor.originRow;
    return cursor;
}

std::vector<SheetCellWrite> sheetWrites(const SheetOptions& options, SheetCursor& cursor, const SheetEvent& event) {
    std::vector<SheetCellWrite> out;
    // Every format other than the table format is laid out as a list.
    if (options.format == SheetFormatTable)
        tableWrites(options, cursor, event, out);
    else
        listWrites(options, cursor, event, out);
    return out;
}

void applySheetWrites(Sheet& sheet, const std::vector<SheetCellWrite>& writes) {
    for (const SheetCellWrite& w : writes) {
        switch (w.type) {
        case Sheet::CellType::Number: sheet.setNumber(w.row, w.column, w.number); break;
        case Sheet::CellType::Time: sheet.setTime(w.row, w.column, w.time); break;
        case Sheet::CellType::Text: sheet.setText(w.row, w.column, w.text); break;
        // Writes of type Empty set nothing.
        case Sheet::CellType::Empty: break;
        }
    }
}

std::string newWorkbookPath(const std::string& directory, const LocalTime& time) {
    // The directory is used as a plain prefix, so it must end with a path separator.
    return directory + "PK" + formatFileStamp(time) + ".xlsx";
}

bool wholeNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(text.front());
    if (!(g_ascii_isdigit(first) || first == '+' || first == '-' || first == '.')) return false;
    // The copy gives g_ascii_strtod a null-terminated string, which a string_view does not
    // guarantee.
    std::string copy(text);
    char* end = nullptr;
    value = g_ascii_strtod(copy.c_str(), &end);
    // The whole text must be consumed: "12 V" fails here.
    if (end != copy.c_str() + copy.size()) return false;
    // Only plain decimal numbers: no hexadecimal, no infinities.
    for (char ch : copy)
        if (!(g_ascii_isdigit(ch) || ch == '+' || ch == '-' || ch == '.' || ch == 'e' || ch == 'E')) return false;
    return true;
}

} // namespace pk
