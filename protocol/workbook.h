// A spreadsheet of measured values and its .xlsx file.
//
// Sheet holds the cells of one worksheet by row and column (both from 0,
// A1 is 0/0): numbers, texts (Latin-9 like every text of the program) and
// points in time. It is kept compact, 16 bytes a cell plus the text bytes,
// because a measurement series may fill the whole table protocol
// (65535 rows of 24 values).
//
// writeXlsx writes the sheet as an Office Open XML workbook. The file
// appears whole or not at all: the workbook is written to a temporary file
// in the same directory, flushed to the disk and then renamed over the
// target, so a crash or a kill leaves the previous complete file, and no
// temporary file that outlasts the next write into that directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

// The limits of a worksheet in the file format.
inline constexpr int SheetMaxRows = 1048576;
inline constexpr int SheetMaxColumns = 16384;
inline constexpr std::size_t SheetMaxTextLength = 32767;

// A point in local time with milliseconds, as a list row's time stamp.
struct SheetTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0; // with the milliseconds
};

class Sheet {
public:
    enum class CellType : std::uint8_t { Empty, Number, Text, Time };

    // Sets a cell, replacing what was there. Cells outside the limits of a
    // worksheet are ignored (false). A number that is not finite is kept
    // as its text ("+Infinity", "-Infinity", "NaN"): the file format has no
    // number for it. A text longer than a cell may hold is cut.
    bool setNumber(int row, int column, double value);
    bool setText(int row, int column, std::string_view latin9);
    bool setTime(int row, int column, const SheetTime& time);

    CellType type(int row, int column) const;
    double number(int row, int column) const; // Number: the value; Time: the serial date
    std::string text(int row, int column) const;

    // The number of rows that may hold cells (the last used row + 1).
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Cells in a row (the last used column + 1).
    int columnCount(int row) const;
    // The row below the last one holding a cell, 0 for an empty sheet.
    int nextFreeRow() const;
    bool empty() const { return cellCount_ == 0; }
    void clear();

private:
    struct Cell {
        CellType type = CellType::Empty;
        std::uint32_t length = 0; // text bytes
        union {
            double value = 0;     // Number, Time
            std::uint64_t offset; // Text: into pool_
        };
    };
    Cell* cellFor(int row, int column);
    const Cell* find(int row, int column) const;
    void release(Cell& cell);
    void compactPool();

    std::vector<std::vector<Cell>> rows_;
    std::string pool_;           // the bytes of all text cells
    std::size_t poolGarbage_ = 0; // bytes of replaced texts still in the pool
    std::size_t cellCount_ = 0;
};

// The serial date number of a point in time (days since 1899-12-30, the
// spreadsheets' epoch, with the time of day as fraction).
double sheetSerialDate(const SheetTime& time);

struct XlsxResult {
    bool ok = false;
    std::string error; // what went wrong, for the user or the console
};

// Writes the sheet as a workbook of one worksheet named "Tabelle1" to
// `path`, replacing it atomically. Time cells get a date and time format
// with milliseconds.
XlsxResult writeXlsx(const std::string& path, const Sheet& sheet);

// The temporary files of writeXlsx are named so in their directory.
inline constexpr const char* XlsxTemporaryPrefix = ".parlotek-xlsx-";
// Removes the temporary files in `directory` whose writer has ended
// (writeXlsx does so before it writes there).
void removeStaleTemporaries(const std::string& directory);
// Temporary files without a name while they are written, where the file
// system has them (true); false gives them a name from the start, as on
// file systems without them (for tests).
extern bool anonymousTemporaries;

} // namespace pk
