// The one entry point through which the program writes to the protocol,
// and the layouts of the protocol window's list.
#pragma once

#include "app/app.h"
#include "protocol/table_protocol.h"

#include <string>
#include <string_view>

namespace pk {

// Records an event. `text` holds the leading columns separated by line
// feeds, `kind` is a command kind number, -1 (port and status rows) or 255
// (an answer), `extra` the text for the last column.
//  - Nothing is recorded while no port is current.
//  - List protocol: a row is added (and selected); an empty `text` appends
//    `extra` to the last column of the last row instead.
//  - Table protocol: answers and `Write` values go into the grid
//    (tableOutput); `extra` is not used.
//  - Protocol off: nothing.
void protocolOutput(App& app, std::string_view text, int kind, std::string_view extra = {});

// Bytes that went over a serial line: to app.traceOutput, and as a hex
// trace row ("Hex >" sent, "Hex <" received) in the list protocol while
// the window's hex trace is on.
void protocolTrace(App& app, bool sent, std::string_view bytes);

// The pause shown with a list row of the given kind: while a program runs
// the pause of the line being executed (answers: the device's "vor
// Antwort:" delay); otherwise empty.
std::string protocolPauseText(const App& app, int kind);

// Rebuilds the list for a protocol mode: the table layout for 8, the list
// layout otherwise. Empties the protocol and clears the limit flags.
void setProtocolLayout(App& app, int mode);

// Opens the protocol window and the program window where they are not
// open (protocol output does this before recording).
void openProtocolWindows(App& app);

// To be called when the protocol window has been built: gives its list
// the layout of the protocol mode, unless that has been done since the
// mode last changed.
void protocolWindowBuilt(App& app);

// Table output (protocol mode 8): an answer (kind 255) is converted by the
// content mode and written, then the cursor moves down one row when answers
// are split into pieces; a `Write` value (kind 8) is written unchanged;
// other kinds are ignored. Opens the protocol and program windows first.
void tableOutput(App& app, std::string_view text, int kind);

// The table protocol's operations on the application's grid and cursor.
// writeCell writes in protocol mode 8 only.
void writeCell(App& app, std::string_view text);
inline void appendTableRow(App& app) {
    appendTableRow(app.protocol, app.state.table);
}
inline void addTableColumn(App& app) {
    addTableColumn(app.protocol, app.state.table);
}
inline void setTableLayout(App& app) {
    setTableLayout(app.protocol, app.state.table);
}
inline void updateLimitIndicator(App& app) {
    updateLimitIndicator(app.protocol, app.state.table);
}

} // namespace pk
