// Where the outputs of a run land in the spreadsheet: the choices of the
// settings frame " Excelausgabe..." turned into cell writes.
//
// "Format:" list ("Liste (Auto-LF)") gives one sheet row per output: a
// query and its answer share a row, further pieces of a split answer and
// `Write` values each get a row of their own. "Format:" table ("Tabelle
// (mit CellPos)") places values where the table protocol places them: grid
// row r, column c land r - 1 rows and c - 1 columns (two columns per grid
// column with the query shown) from the start cell.
//
// "Inhalt:" chooses query + answer in two columns or the answer alone, as
// text or as value: a value is the number the table protocol reads from
// the answer (tableCellText), written as a number cell; an answer in which
// that reading finds no number stays text.
//
// Everything here is pure: the caller keeps the options, the cursor and the
// sheet, and applies the writes.
#pragma once

#include "base/clock.h"
#include "protocol/workbook.h"

#include <string>
#include <string_view>
#include <vector>

namespace pk {

// "Format:" of the frame.
enum SheetFormat : int { SheetFormatList = 0, SheetFormatTable = 1 };

// "Inhalt:" of the frame.
enum SheetContent : int {
    SheetQueryAnswerText = 0,  // "Abfrage + Antwort als Text (2-spaltig)"
    SheetQueryAnswerValue = 1, // "Abfrage + Antwort als Wert (2-spaltig)"
    SheetAnswerText = 2,       // "Antwort als Text (1-spaltig)"
    SheetAnswerValue = 3,      // "Antwort als Wert (1-spaltig)"
};

// The choices of the frame, read from the settings page when a run starts.
struct SheetOptions {
    int format = SheetFormatList;
    int content = SheetAnswerText;
    bool atCursor = false;             // "akt. Cursorposition"
    int startRow = 1, startColumn = 1; // "Zeile:", "Spalte:" (from 1, as shown)
    bool newWorkbook = true;           // "Neue Tabelle, oder"
    std::string file;                  // the chosen workbook when not new
    // How "als Wert" reads a number: the table protocol's content mode
    // (0 the number the text starts with, 1 the number in its digits).
    int valueContent = 0;
    // List format: the time of each row in a first column.
    bool timestamps = false;
};

bool sheetShowsQuery(int content);
bool sheetAsValue(int content);

// What the sheet is told of a run.
struct SheetEvent {
    enum class Kind { Query, Answer, Write };
    Kind kind = Kind::Answer;
    std::string text; // Latin-9: the query as sent (without terminator), an answer piece, a `Write` value
    // Table format: the table protocol's cursor when the value was written.
    int tableRow = 1, tableColumn = 1;
    SheetTime time; // list format with time stamps
};

// One cell to set; rows and columns from 0.
struct SheetCellWrite {
    int row = 0, column = 0;
    Sheet::CellType type = Sheet::CellType::Text;
    double number = 0;
    std::string text;
    SheetTime time;
};

// Where the outputs of the current run go.
struct SheetCursor {
    int originRow = 0, originColumn = 0; // the start cell, from 0
    int nextRow = 0;                     // list format: the row of the next output
    bool queryOpen = false;              // list format: a query waits on nextRow for its answer
};

// The cursor at the start of a run. "akt. Cursorposition" continues the
// workbook where it stands: the row below its last filled row, in the start
// column of the run before (A1 for an empty workbook); otherwise the start
// cell is "Zeile:"/"Spalte:" (values below 1 count as 1).
SheetCursor sheetRunStart(const SheetOptions& options, const Sheet& sheet, const SheetCursor& previous);

// The cell writes for one event; moves the cursor in the list format.
std::vector<SheetCellWrite> sheetWrites(const SheetOptions& options, SheetCursor& cursor, const SheetEvent& event);

// Sets the cells (writes outside the sheet's limits are dropped).
void applySheetWrites(Sheet& sheet, const std::vector<SheetCellWrite>& writes);

// A new workbook's name: "PK" + date and time + ".xlsx" in `directory`,
// like the autosave files of the protocol.
std::string newWorkbookPath(const std::string& directory, const LocalTime& time);

// A whole text that reads as a decimal number (nothing before or after
// it); its value in `value`.
bool wholeNumber(std::string_view text, double& value);

} // namespace pk
