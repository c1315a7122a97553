#include "protocol/protocol_output.h"

#include <climits>

namespace pk {

namespace {

void addListRow(App& app, std::string_view text, int kind, std::string_view extra) {
    openProtocolWindows(app);
    Protocol& list = app.protocol;
    if (!text.empty()) {
        std::string row(text);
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
    if (extra.empty() || list.empty()) return;
    int last = list.rowCount() - 1;
    list.setCell(last, Protocol::ColInfo, list.cell(last, Protocol::ColInfo) + std::string(extra));
}

void setListLayout(App& app) {
    TableProtocol& t = app.state.table;
    app.protocol.buildListLayout();
    app.protocol.setLayoutPending(false);
    t.columnOutOfRange = t.rowOutOfRange = t.limitsExceeded = false;
    updateLimitIndicator(app);
}

} // namespace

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

void writeCell(App& app, std::string_view text) {
    if (app.state.protocolMode != ProtocolTable) return;
    writeCell(app.protocol, app.state.table, text);
}

std::string protocolPauseText(const App& app, int kind) {
    if (!app.state.run.running) return {};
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

void setProtocolLayout(App& app, int mode) {
    if (mode == ProtocolTable) setTableLayout(app);
    else setListLayout(app);
}

void openProtocolWindows(App& app) {
    bool existed = app.ui.windowExists(WindowId::ProtocolWindow);
    openWindow(app.ui, WindowId::ProtocolWindow);
    if (!existed) protocolWindowBuilt(app);
    openWindow(app.ui, WindowId::ProgramWindow);
}

void protocolWindowBuilt(App& app) {
    if (!app.protocol.layoutPending()) return;
    // Nothing can have been recorded without the window, but a `CellPos`
    // may already have placed the cursor for the first value: it stays.
    TableProtocol& t = app.state.table;
    const int row = t.cursorRow, column = t.cursorColumn;
    setProtocolLayout(app, app.state.protocolMode);
    t.cursorRow = row;
    t.cursorColumn = column;
}

} // namespace pk
