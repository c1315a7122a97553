// What the protocol window's buttons and row menu do to the protocol.
#pragma once

#include "app/app.h"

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

} // namespace pk
