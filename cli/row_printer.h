// Prints the rows of the list protocol to a stream as they become complete:
// a row is complete when the next one is added, when the protocol is
// cleared, or at the end (finish), so texts appended to a row later (a
// device's error text) are part of it. Columns are joined by tabs, text is
// converted to UTF-8. Table rows are not printed.
//
// Control bytes inside a cell (a NUL, a tab, a line end or an escape sequence
// in a device's answer) are shown as "\t", "\r", "\n" or "\xNN", so every
// row stays one line of tab-separated columns and a terminal shows what came;
// the protocol file keeps the bytes as they are.
#pragma once

#include "app/app.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

// A cell's text with its control bytes (C0, DEL, C1) in the visible form
// above; other bytes unchanged.
std::string visibleControls(std::string_view text);

class RowPrinter {
public:
    RowPrinter(App& app, std::FILE* out);
    // Prints the last row, if any is still waiting.
    void finish();

private:
    bool listShown() const;
    void flush();

    App& app_;
    std::FILE* out_;
    int pendingRow_ = -1;
    std::vector<std::string> pending_;
    std::vector<Connection> connections_;
};

} // namespace pk
