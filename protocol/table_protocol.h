// The table protocol: measured values placed into a grid by `CellPos` and
// `Write`.
//
// The cursor and the limits are AppState::table; the grid is the protocol
// model (App::protocol) in its table layout. A write outside the limits is
// dropped and only flagged (limit indicator); rows and columns grow towards
// the cursor up to the limits even then.
#pragma once

#include "app/app.h"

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

// Table output of the protocol entry point (protocol mode 8): an answer
// (kind 255) is converted by the content mode and written, then the cursor
// moves down one row when answers are split into pieces; a `Write` value
// (kind 8) is written unchanged; other kinds are ignored. Opens the
// protocol and program windows first.
void tableOutput(App& app, std::string_view text, int kind);

// Writes a text at the cursor (protocol mode 8 only), growing the grid
// towards the cursor first.
void writeCell(App& app, std::string_view text);

// Appends one data row / adds one data column to the grid.
void appendTableRow(App& app);
void addTableColumn(App& app);

// Rebuilds the grid: header row only, the configured columns, cursor at
// row 1 column 1, limit flags cleared.
void setTableLayout(App& app);

// Shows the limits-exceeded flag on the window's indicator.
void updateLimitIndicator(App& app);

} // namespace pk
