/*
 * Turns answers into cell text and places them in the protocol grid. `writeCell` switches a list
 * layout to the grid first, sets the limit flags and indicator, grows rows and columns towards the
 * cursor up to the limits, and only then writes or refuses. `setTableLayout` resets the cursor,
 * `lastRow` and the flags whenever the grid is rebuilt.
 */
#include "protocol/table_protocol.h"

#include "base/text.h"

#include <algorithm>

namespace pk {

std::string tableCellText(std::string_view answer, int content) {
    switch (content) {
    case ContentValues: return formatNumber(parseNumber(replaceAll(answer, ",", ".")));
    case ContentExtracted: {
        std::string kept;
        for (char c : answer)
            if (std::string_view("0123456789.,-+").find(c) != std::string_view::npos) kept += c == ',' ? '.' : c;
        return formatNumber(parseNumber(kept));
    }
    default: return std::string(answer);
    }
}

void updateLimitIndicator(Protocol& grid, const TableProtocol& t) {
    grid.setLimitWarning(t.limitsExceeded);
}

void appendTableRow(Protocol& grid, TableProtocol& t) {
    grid.appendDataRows(grid.rowCount());
    t.lastRow = grid.rowCount() - 1;
}

void addTableColumn(Protocol& grid, TableProtocol& t) {
    int index = grid.addDataColumn(t.columnWidth);
    t.columnCount = std::max(t.columnCount, index);
}

void writeCell(Protocol& grid, TableProtocol& t, std::string_view text) {
    // Values belong into a grid; a list layout still shown is replaced.
    if (!grid.tableLayout()) setTableLayout(grid, t);
    t.lastRow = grid.rowCount() - 1;

    const int row = t.cursorRow;
    const int column = t.cursorColumn;
    // Columns start at 1 but rows may be 0. With `maxColumns` 24, column 0 or 25 is refused while
    // row 0 is written.
    t.columnOutOfRange = column > t.maxColumns || column < 1;
    t.rowOutOfRange = row > t.maxRows || row < 0;
    if (t.columnOutOfRange || t.rowOutOfRange) t.limitsExceeded = true;
    updateLimitIndicator(grid, t);

    // Growth runs even when the write itself is refused. All missing rows
    // come in one go: a jump far down must not add them one by one.
    if (row > t.lastRow && t.lastRow < t.maxRows) {
        // For example, with `lastRow` 3, row 10 and `maxRows` 8, the grid grows only up to row 8
        // and the write is then refused.
        grid.appendDataRows(std::min(row, t.maxRows));
        t.lastRow = grid.rowCount() - 1;
    }
    while (column > t.columnCount && t.columnCount < t.maxColumns)
        addTableColumn(grid, t);

    if (t.columnOutOfRange || t.rowOutOfRange) return;
    grid.setCell(row, column, text);
    grid.scrollTo(row);
}

void setTableLayout(Protocol& grid, TableProtocol& t) {
    // Clamped to 0..`maxColumns`, so a column count above the limit never builds more columns than
    // may be written.
    grid.buildTableLayout(std::max(0, std::min(t.columnCount, t.maxColumns)), t.columnWidth);
    grid.setLayoutPending(false);
    t.cursorRow = 1;
    t.cursorColumn = 1;
    t.lastRow = 0;
    t.columnOutOfRange = t.rowOutOfRange = t.limitsExceeded = false;
    updateLimitIndicator(grid, t);
}

} // namespace pk
