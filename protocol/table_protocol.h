// The table protocol: measured values placed into a grid by `CellPos` and
// `Write`.
//
// The cursor and the limits are a TableProtocol; the grid is the protocol
// model in its table layout. A write outside the limits is
// dropped and only flagged (limit indicator); rows and columns grow towards
// the cursor up to the limits even then.
#pragma once

#include "protocol/protocol.h"
#include "protocol/protocol_state.h"

#include <string>
#include <string_view>

namespace pk {

// How an answer becomes a cell text (the "Inhalt:" choice of the settings).
enum TableContent : int {
    ContentValues = 0,    // "Werte (linksbündig)": the number the text starts with
    ContentExtracted = 1, // "Werte (extrahiert)": the number in the digits and signs of the text
    ContentText = 2,      // "Text (kplt.)": the text unchanged
};

// The cell text of an answer for a content mode; never depends on the
// user's locale.
std::string tableCellText(std::string_view answer, int content);

// Writes a text at the cursor, growing the grid towards the cursor first
// (a list layout still shown is replaced by the grid).
void writeCell(Protocol& grid, TableProtocol& table, std::string_view text);

// Appends one data row / adds one data column to the grid.
void appendTableRow(Protocol& grid, TableProtocol& table);
void addTableColumn(Protocol& grid, TableProtocol& table);

// Rebuilds the grid: header row only, the configured columns, cursor at
// row 1 column 1, limit flags cleared.
void setTableLayout(Protocol& grid, TableProtocol& table);

// Shows the limits-exceeded flag on the window's indicator.
void updateLimitIndicator(Protocol& grid, const TableProtocol& table);

} // namespace pk
