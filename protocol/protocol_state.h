// The protocol's global state: the mode in effect, the table cursor and
// limits, and the autosave record.
#pragma once

#include <string>

namespace pk {

// The form of the protocol in effect. The values are those the settings
// and files know.
enum ProtocolMode : int { ProtocolOff = 1, ProtocolList = 4, ProtocolTable = 8 };

struct TableProtocol {
    int cursorRow = 1;      // row of the next write; row 0 is the header row
    int cursorColumn = 1;   // column of the next write; column 0 holds row numbers
    int columnCount = 10;   // data columns the table has or is built with
    int maxColumns = 24;    // highest data column that may exist or be written
    int maxRows = 4096;     // highest data row that may exist or be written
    int columnWidth = 60;   // pixels, for new data columns
    int lastRow = 0;        // index of the last row of the grid
    bool columnOutOfRange = false;
    bool rowOutOfRange = false;
    bool limitsExceeded = false; // sticky until the table layout is rebuilt
};

struct AutosaveState {
    bool active = false;
    int intervalMs = 0;
    std::string fileName;
    bool failing = false;      // the last write failed
    bool failureTold = false;  // the user has been told in this run
};

} // namespace pk
