/*
 * Routes program output and serial traffic into the protocol window according to the protocol mode
 * in effect. protocolOutput drops events while no port is current or once quitting is confirmed.
 * Otherwise it builds a list row (time stamp, text, pause, extra, joined by line feeds) or hands
 * answers and `Write` values to the table grid. protocolTrace adds hex rows only to the list
 * protocol with hex trace on. Recording opens the protocol and program windows first, and a newly
 * built protocol window gets the current mode's layout once through protocolWindowBuilt.
 */
#include "protocol/protocol_output.h"

#include "protocol/hex_trace.h"
#include "protocol/table_protocol.h"

#include <climits>

namespace pk {

namespace {

// The line-feed separated pieces fill the columns in order: the optional time, the leading text
// columns, the pause, then `extra`. With an empty text, `extra` is appended to the info column of
// the last non-trace row instead.
void addListRow(App& app, std::string_view text, int kind, std::string_view extra) {
    openProtocolWindows(app);
    Protocol& list = app.protocol;
    if (!text.empty()) {
        std::string row;
        if (list.timestamps()) row = TimeStamper::format(app.stamper.next()) + '\n';
        row += text;
        row += '\n';
        row += protocolPauseText(app, kind);
        row += '\n';
        row += extra;
        int index = list.addRow(row); // pieces beyond the last column are dropped
        list.setRowIcon(index, protocolIconForKind(kind));
        list.setCurrent(index);
        list.scrollTo(index);
        return;
    }
    // An empty text with an empty `extra` records nothing, and an empty list has no row to extend.
    if (extra.empty() || list.empty()) return;
    // The last row of the protocol proper: hex trace rows are skipped.
    int last = list.rowCount() - 1;
    while (last > 0 && list.isTraceRow(last)) --last;
    // The loop stops at row 0 even when that row is a trace row. If rows 0 to 2 are all trace
    // rows, `last` ends at 0, this test holds and nothing is appended.
    if (list.isTraceRow(last)) return;
    const int info = list.listColumn(Protocol::ColInfo);
    list.setCell(last, info, list.cell(last, info) + std::string(extra));
}

void setListLayout(App& app) {
    TableProtocol& t = app.state.table;
    app.protocol.buildListLayout();
    // Marking the layout as done keeps protocolWindowBuilt from rebuilding it again. The table's
    // limit flags are cleared because the list layout has no grid limits.
    app.protocol.setLayoutPending(false);
    t.columnOutOfRange = t.rowOutOfRange = t.limitsExceeded = false;
    updateLimitIndicator(app);
}

} // namespace

void tableOutput(App& app, std::string_view text, int kind) {
    openProtocolWindows(app);
    // Kind 255 is an answer and kind 8 is a `Write` value; every other kind is ignored here.
    if (kind == 255) {
        writeCell(app, tableCellText(text, app.settings.protocol.tableContent));
        TableProtocol& t = app.state.table;
        // The INT_MAX test keeps the increment from overflowing the row number.
        if (app.settings.device.subStrings && t.cursorRow < INT_MAX) ++t.cursorRow;
    } else if (kind == 8) {
        writeCell(app, text);
    }
}

void writeCell(App& app, std::string_view text) {
    // Outside the table mode this does nothing.
    if (app.state.protocolMode != ProtocolTable) return;
    writeCell(app.protocol, app.state.table, text);
}

std::string protocolPauseText(const App& app, int kind) {
    if (!app.state.run.running) return {};
    // This covers every kind below 255, including -1 for port and status rows. Each of them shows
    // the pause of the program line at `nextLine`. Kinds above 255 fall through to an empty pause.
    if (kind < 255) return app.program.cell(app.state.run.nextLine, Program::ColPause);
    if (kind == 255) return app.settings.device.delayLong;
    return {};
}

void protocolOutput(App& app, std::string_view text, int kind, std::string_view extra) {
    if (app.state.currentSlot < 0) return;
    // Once quitting is confirmed nobody sees the protocol any more: closing
    // the ports at exit must not open (or build) windows to record it.
    if (app.state.quitRequested) return;
    switch (app.state.protocolMode) {
    case ProtocolList: addListRow(app, text, kind, extra); break;
    case ProtocolTable: tableOutput(app, text, kind); break;
    default: break;
    }
}

void protocolTrace(App& app, bool sent, std::string_view bytes) {
    // The trace callback gets every chunk of bytes, before any of the mode, slot or quit checks
    // below.
    if (app.traceOutput) app.traceOutput(sent, bytes);
    if (!app.protocol.hexTrace() || app.state.protocolMode != ProtocolList || app.state.currentSlot < 0 ||
        app.state.quitRequested)
        return;
    openProtocolWindows(app);
    Protocol& list = app.protocol;
    // A list that is still built as a table takes no trace rows.
    if (list.tableLayout()) return;
    std::string row;
    if (list.timestamps()) row = TimeStamper::format(app.stamper.next()) + '\n';
    row += sent ? "Hex >\n" : "Hex <\n";
    row += hexTrace(bytes);
    int index = list.addRow(row);
    // The mark lets addListRow skip this row when it appends `extra` to the last row.
    list.setRowData(index, Protocol::TraceRowData);
    list.setCurrent(index);
    list.scrollTo(index);
}

void setProtocolLayout(App& app, int mode) {
    if (mode == ProtocolTable) setTableLayout(app);
    else setListLayout(app);
}

void openProtocolWindows(App& app) {
    bool existed = app.ui.windowExists(WindowId::ProtocolWindow);
    openWindow(app.ui, WindowId::ProtocolWindow);
    // Only a window that did not exist before gets its layout set; a window that was already open
    // keeps its rows.
    if (!existed) protocolWindowBuilt(app);
    openWindow(app.ui, WindowId::ProgramWindow);
}

void protocolWindowBuilt(App& app) {
    if (!app.protocol.layoutPending()) return;
    // Nothing can have been recorded without the window, but a `CellPos`
    // may already have placed the cursor for the first value: it stays.
    TableProtocol& t = app.state.table;
    // Setting the layout may move the table cursor, so the position is saved here and restored
    // after the rebuild.
    const int row = t.cursorRow, column = t.cursorColumn;
    setProtocolLayout(app, app.state.protocolMode);
    t.cursorRow = row;
    t.cursorColumn = column;
}

} // namespace pk
