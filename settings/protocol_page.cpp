#include "settings/protocol_page.h"

#include "base/text.h"
#include "protocol/protocol_output.h"
#include "protocol/table_protocol.h"

#include <algorithm>

namespace pk {

namespace {

void rangeMessage(App& app, const std::string& text) {
    app.ui.showMessage(WindowId::SettingsWindow, "Parlotek Protokoll-Settings", text, IconError, ButtonsOk);
}

// The table of an open protocol window follows a new column count: more
// columns are added at once; fewer remove columns (and their values) only
// after the user agrees.
void adjustTableColumns(App& app) {
    TableProtocol& t = app.state.table;
    Protocol& grid = app.protocol;
    const int n = t.columnCount;
    while (grid.columnCount() <= n) addTableColumn(app);
    if (n + 1 >= grid.columnCount()) return;
    int answer = app.ui.showMessage(WindowId::SettingsWindow, "Parlotek",
                                    "Protokoll:\nSpaltenzahl rechts wieder auf " + std::to_string(n) +
                                        " verkleinern?",
                                    IconQuestion, ButtonsYesNo);
    if (answer == ResultYes)
        grid.removeDataColumnsFrom(n + 1);
    else
        t.columnCount = grid.columnCount() - 1; // the kept columns stay part of the table and its files
}

} // namespace

bool validateProtocolPage(App& app) {
    ProtocolPage& page = app.settings.protocol;
    if (app.state.run.running) {
        app.ui.showMessage(WindowId::SettingsWindow, "Parlotek",
                           "Programm darf nicht gestartet sein!\nÜbernahme erst nach 'Stop' aufrufen."_l9,
                           IconWarning, ButtonsOk);
        return false;
    }
    if (page.optionsEnabled != page.protocolOn) {
        page.optionsEnabled = page.protocolOn;
        app.settings.notify();
    }

    bool valid = true;
    const int maxColumns = parseInt(page.maxColumns);
    const bool maxColumnsValid = maxColumns >= 1 && maxColumns <= 255;
    if (!maxColumnsValid) {
        rangeMessage(app, "Wert muss zwischen 1 und 255 liegen!");
        valid = false;
    }
    // Against an invalid maximum the column count is only held to what a
    // maximum may be; the maximum has had its own message.
    const int columns = parseInt(page.columns);
    if (columns < 1 || columns > (maxColumnsValid ? maxColumns : 255)) {
        rangeMessage(app, "Wert muss zwischen 1 und 'max. Spalten' liegen!");
        valid = false;
    }
    const int maxRows = parseInt(page.maxRows);
    if (maxRows < 1 || maxRows > 65535) {
        rangeMessage(app, "Wert muss zwischen 1 und '65535' liegen!");
        valid = false;
    }
    const int width = parseInt(page.columnWidth);
    if (width < 10 || width > 255) {
        rangeMessage(app, "Wert muss zwischen 10 und '255' liegen!");
        valid = false;
    }
    return valid;
}

bool applyProtocolPage(App& app) {
    if (!validateProtocolPage(app)) return false;
    const ProtocolPage& page = app.settings.protocol;
    AppState& s = app.state;

    if (!page.protocolOn) {
        s.protocolMode = ProtocolOff;
        s.sheetOutput = false;
        app.settings.device.protocolType = "AUS";
        app.settings.notify();
        return true;
    }

    // The spreadsheet output shows its outputs in the layout of its "Format:".
    const bool sheet = page.choice == ProtocolChoice::Excel;
    const bool table = sheet ? page.sheetFormat == 1 : page.choice == ProtocolChoice::Table;
    const int mode = table ? ProtocolTable : ProtocolList;
    s.sheetOutput = sheet;
    const bool changed = mode != s.protocolMode;
    s.protocolMode = mode;
    TableProtocol& t = s.table;
    t.columnCount = std::max(1, parseInt(page.columns));
    t.columnWidth = std::max(10, parseInt(page.columnWidth));
    t.maxColumns = std::max(1, parseInt(page.maxColumns));
    t.maxRows = std::max(1, parseInt(page.maxRows));
    app.settings.device.protocolType = sheet ? "Tabellenkalkulation" : table ? "Protokolltabelle" : "Protokoll-Liste";
    app.settings.notify();

    if (!app.ui.windowExists(WindowId::ProtocolWindow)) {
        // The window takes the layout of the mode when it is built.
        app.protocol.setLayoutPending(true);
        return true;
    }
    if (mode == ProtocolTable) {
        if (changed || !app.protocol.tableLayout()) setTableLayout(app);
        else adjustTableColumns(app);
    } else if (changed || app.protocol.tableLayout()) {
        setProtocolLayout(app, ProtocolList);
    }
    return true;
}

} // namespace pk
