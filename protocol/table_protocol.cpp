#include "protocol/table_protocol.h"

#include "base/text.h"
#include "protocol/protocol_output.h"

#include <algorithm>
#include <climits>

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

void tableOutput(App& app, std::string_view text, int kind) {
    openProtocolWindows(app);
    if (kind == 255) {
        writeCell(app, tableCellText(text, app.settings.protocol.tableContent));
        TableProtocol& t = app.state.table;
        if (app.settings.device.subStrings && t.cursorRow < INT_MAX) ++t.cursorRow;
    } else if (kind == 8) {
        writeCell(app, text);
    }
}

void updateLimitIndicator(App& app) { app.protocol.setLimitWarning(app.state.table.limitsExceeded); }

void appendTableRow(App& app) {
    app.protocol.appendDataRows(app.protocol.rowCount());
    app.state.table.lastRow = app.protocol.rowCount() - 1;
}

void addTableColumn(App& app) {
    TableProtocol& t = app.state.table;
    int index = app.protocol.addDataColumn(t.columnWidth);
    t.columnCount = std::max(t.columnCount, index);
}

void writeCell(App& app, std::string_view text) {
    if (app.state.protocolMode != ProtocolTable) return;
    Protocol& grid = app.protocol;
    TableProtocol& t = app.state.table;
    // Values belong into a grid; a list layout still shown is replaced.
    if (!grid.tableLayout()) setTableLayout(app);
    t.lastRow = grid.rowCount() - 1;

    const int row = t.cursorRow;
    const int column = t.cursorColumn;
    t.columnOutOfRange = column > t.maxColumns || column < 1;
    t.rowOutOfRange = row > t.maxRows || row < 0;
    if (t.columnOutOfRange || t.rowOutOfRange) t.limitsExceeded = true;
    updateLimitIndicator(app);

    // Growth runs even when the write itself is refused. All missing rows
    // come in one go: a jump far down must not add them one by one.
    if (row > t.lastRow && t.lastRow < t.maxRows) {
        grid.appendDataRows(std::min(row, t.maxRows));
        t.lastRow = grid.rowCount() - 1;
    }
    while (column > t.columnCount && t.columnCount < t.maxColumns) addTableColumn(app);

    if (t.columnOutOfRange || t.rowOutOfRange) return;
    grid.setCell(row, column, text);
    grid.scrollTo(row);
}

void setTableLayout(App& app) {
    TableProtocol& t = app.state.table;
    app.protocol.buildTableLayout(std::max(0, std::min(t.columnCount, t.maxColumns)), t.columnWidth);
    app.protocol.setLayoutPending(false);
    t.cursorRow = 1;
    t.cursorColumn = 1;
    t.lastRow = 0;
    t.columnOutOfRange = t.rowOutOfRange = t.limitsExceeded = false;
    updateLimitIndicator(app);
}

} // namespace pk
