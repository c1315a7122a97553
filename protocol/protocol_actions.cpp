/*
 * Carries out the protocol window's clear, row delete, save and clipboard commands on the
 * application's Protocol model. Where rows go away, it keeps the table protocol's state in step.
 * Each command checks its conditions (run state, protocol mode, current row, entry range) before
 * touching the model.
 */
#include "protocol/protocol_actions.h"

#include "app/shell.h"
#include "base/files.h"
#include "base/text.h"
#include "protocol/protocol_output.h"
#include "protocol/sheet_output.h"
#include "protocol/table_protocol.h"

namespace pk {

void clearProtocol(App& app, bool ask) {
    // Unsaved work is dealt with first; any answer but Yes cancels the clear.
    if (warnUnsaved(app, ListId::Protocol) != ResultYes) return;
    const int mode = app.state.protocolMode;
    if (mode != ProtocolTable && mode != ProtocolList) return;
    Protocol& p = app.protocol;
    // The table always keeps its header row, so only more than one row counts as content.
    bool holdsRows = p.rowCount() > (p.tableLayout() ? 1 : 0);
    if (ask && holdsRows &&
        app.ui.showMessage(WindowId::ProtocolWindow, "Parlotek", "Komplette Protokoll-Liste leeren?", IconQuestion,
                           ButtonsYesNo) != ResultYes)
        return;
    if (mode == ProtocolTable) {
        setTableLayout(app);
        p.setFileField("");
    } else {
        p.clear();
    }
}

bool protocolRowMenuAvailable(const App& app) {
    return !app.state.run.running && app.protocol.current() >= 0;
}

std::string protocolRowMenuTitle(int row) { return "Zeile " + std::to_string(row + 1); }

bool deleteProtocolRow(App& app) {
    if (app.state.run.running) return false;
    Protocol& p = app.protocol;
    int row = p.current();
    // Both -1 (no selection) and row 0 are refused.
    if (row <= 0) return false;
    p.removeProtocolRow(row);
    if (p.tableLayout()) {
        TableProtocol& t = app.state.table;
        // lastRow follows the shrunken grid. cursorRow 5 becomes 4 when row 2 is removed and stays
        // 5 when row 5 is removed.
        t.lastRow = p.rowCount() - 1;
        // Following writes keep their place relative to the remaining rows:
        // only a removal above the cursor moves it.
        if (row < t.cursorRow) --t.cursorRow;
    }
    return true;
}

void fitProtocolColumns(App& app) { app.protocol.fitColumns(); }

bool saveProtocol(App& app) {
    // Called before the empty check, so the workbook is saved even when no file dialog is shown.
    saveSheet(app); // the spreadsheet output's workbook, in the background
    if (app.protocol.empty()) return false;
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.owner = WindowId::ProtocolWindow;
    request.title = "Parlotek speichern: Log-Datei wählen"_l9;
    request.filter = "Protokoll-Daten (*.log)|*.log|CSV-Datei (*.csv)|*.csv";
    request.start = app.state.logDir;
    std::string path = app.ui.chooseFile(request);
    if (path.empty()) return false;
    // A name ending in ".csv" is saved as CSV, any other as a protocol file.
    const bool csv = toLower(std::string_view(path).substr(path.size() >= 4 ? path.size() - 4 : 0)) == ".csv";
    // Any other name gets ".log". The suffix test ignores case, so "DATA.CSV" is written as CSV.
    if (!csv) path = withExtension(path, ".log");
    if (!overwriteAllowed(confirmOverwrite(app.ui, WindowId::ProtocolWindow, path))) return false;

    bool written = writeWholeFile(
        path, csv ? protocolCsvText(app, app.protocol.csvInternational() ? CsvInternational : CsvGerman)
                  : protocolFileText(app));
    if (written)
        app.protocol.setFileField(fileNameOf(path));
    else
        app.ui.showMessage(WindowId::ProtocolWindow,
                           "Parlotek Protokoll-Daten:", "Datei konnte nicht gespeichert werden!", IconWarning,
                           ButtonsOk);
    // Set even after a failed write, so the next dialog opens in the chosen directory.
    app.state.logDir = directoryOf(path);
    return written;
}

void copyProtocol(App& app, int entry) {
    // Only entries 1 to 4 are accepted; entry 0 of the menu is its title, and other settings
    // values copy nothing.
    if (entry < 1 || entry > 4) return;
    // Pressed and released around the copy, each change emitting clipboardButtonChanged.
    app.protocol.setClipboardPressed(true);
    app.ui.setClipboardText(clipboardText(app, entry));
    app.protocol.setClipboardPressed(false);
}

void copyProtocolForMessageBox(App& app) {
    const ApplicationPage& page = app.settings.application;
    copyProtocol(app, app.protocol.tableLayout() ? page.mbSaveTable : page.mbSaveList);
}

} // namespace pk
