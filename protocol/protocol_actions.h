// What the protocol window's buttons and row menu do to the protocol.
#pragma once

#include "app/app.h"
#include "protocol/protocol_export.h"

#include <string>

namespace pk {

// Clears the protocol: in the table protocol the grid is rebuilt and the
// "Datei:" field emptied, in the list protocol all rows are removed; with
// the protocol off nothing is cleared. With `ask` (the window's clear
// button) a protocol that holds rows is cleared only after a Yes to
// "Komplette Protokoll-Liste leeren?"; `ClearProt` of a program never asks.
void clearProtocol(App& app, bool ask = false);

// The row menu is offered while no program runs and a row is selected.
bool protocolRowMenuAvailable(const App& app);
// The disabled entry of the row menu: "Zeile " + the 1-based position.
std::string protocolRowMenuTitle(int row);

// "Zeile(n) löschen": removes the current row. The first row (the header
// row of the grid, the first entry of the list) stays, and nothing happens
// while a program runs. In the table the cursor moves up with the rows
// below the removed one. Returns whether a row was removed.
bool deleteProtocolRow(App& app);

// The column-fit button: every column sized to its contents.
void fitProtocolColumns(App& app);

// The protocol files and clipboard texts of the application's protocol.
inline std::string protocolFileText(const App& app) {
    return protocolFileText(app.protocol, app.state.table.columnCount);
}
inline std::string protocolCsvText(const App& app, CsvConvention convention) {
    return protocolCsvText(app.protocol, app.state.table.columnCount, convention);
}
inline std::string autosaveText(const App& app) {
    return autosaveText(app.protocol, app.state.table.columnCount);
}
inline std::string clipboardText(const App& app, int entry) {
    return clipboardText(app.protocol, app.state.table.columnCount, entry);
}

// Save button and Ctrl+S: asks for a file and writes the protocol file, or
// CSV when the name ends in ".csv" (German or international form as the
// window's option says). The spreadsheet output's workbook is written too.
// Returns whether a file was written.
bool saveProtocol(App& app);

// A clipboard menu entry: the button shows pressed while the text of the
// entry is put on the clipboard.
void copyProtocol(App& app, int entry);

// Before a program's message box: copies the protocol in the layout chosen
// on the settings page "Applikation" for the layout shown ("Listen-" or
// "Tabellen-Protokoll:"); "Nicht sichern" copies nothing.
void copyProtocolForMessageBox(App& app);

} // namespace pk
