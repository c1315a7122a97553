/*
 * Implements RowPrinter. It follows the protocol's row signals and holds back the newest list row
 * with its cells until a later row is inserted, that row is removed, or finish is called. Only
 * then are the cells given visible control bytes, joined by tabs, converted to UTF-8 and written.
 */
#include "cli/row_printer.h"

#include "base/text.h"

namespace pk {

RowPrinter::RowPrinter(App& app, std::FILE* out) : app_(app), out_(out) {
    Protocol& p = app.protocol;
    connections_.push_back(p.rowsInserted.connect([this](int first, int count) {
        // Nothing is held or printed unless the layout is the list and the list protocol mode is
        // active.
        if (!listShown()) return;
        for (int row = first; row < first + count; ++row) {
            // Each inserted row first prints the row held before it, so in a block of three the
            // first two are printed at once and the third is held.
            flush();
            pendingRow_ = row;
            pending_ = app_.protocol.rowCells(row);
        }
    }));
    connections_.push_back(p.rowsChanged.connect([this](int first, int count) {
        // Refreshes the held cells, so text added to the row later is printed with it.
        if (pendingRow_ >= first && pendingRow_ < first + count) pending_ = app_.protocol.rowCells(pendingRow_);
    }));
    connections_.push_back(p.rowsRemoved.connect([this](int first, int count) {
        if (pendingRow_ < 0) return;
        // When the held row is removed, its last cells are printed. Rows removed before it shift
        // its index down: held row 5, rows 0 and 1 removed, held row 3.
        if (pendingRow_ >= first && pendingRow_ < first + count) flush();
        else if (pendingRow_ >= first + count) pendingRow_ -= count;
    }));
}

bool RowPrinter::listShown() const {
    return app_.protocol.layout() == ProtocolLayout::List && app_.state.protocolMode == ProtocolList;
}

std::string visibleControls(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

void RowPrinter::flush() {
    if (pendingRow_ < 0) return;
    std::vector<std::string> cells;
    cells.reserve(pending_.size());
    for (const std::string& cell : pending_) cells.push_back(visibleControls(cell));
    std::string line = toUtf8(join(cells, "\t")) + "\n";
    // Written with its length: the row is one line whatever bytes a device sent.
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
    pendingRow_ = -1;
    pending_.clear();
}

void RowPrinter::finish() { flush(); }

} // namespace pk
