// Prints the rows of the list protocol to a stream as they become complete:
// a row is complete when the next one is added, when the protocol is
// cleared, or at the end (finish), so texts appended to a row later (a
// device's error text) are part of it. Columns are joined by tabs, text is
// converted to UTF-8. Table rows are not printed.
#pragma once

#include "app/app.h"

#include <cstdio>
#include <string>
#include <vector>

namespace pk {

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
