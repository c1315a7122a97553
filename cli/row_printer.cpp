#include "cli/row_printer.h"

#include "base/text.h"

namespace pk {

RowPrinter::RowPrinter(App& app, std::FILE* out) : app_(app), out_(out) {
    Protocol& p = app.protocol;
    connections_.push_back(p.rowsInserted.connect([this](int first, int count) {
        if (!listShown()) return;
        for (int row = first; row < first + count; ++row) {
            flush();
            pendingRow_ = row;
            pending_ = app_.protocol.rowCells(row);
        }
    }));
    connections_.push_back(p.rowsChanged.connect([this](int first, int count) {
        if (pendingRow_ >= first && pendingRow_ < first + count) pending_ = app_.protocol.rowCells(pendingRow_);
    }));
    connections_.push_back(p.rowsRemoved.connect([this](int first, int count) {
        if (pendingRow_ < 0) return;
        if (pendingRow_ >= first && pendingRow_ < first + count) flush();
        else if (pendingRow_ >= first + count) pendingRow_ -= count;
    }));
}

bool RowPrinter::listShown() const {
    return app_.protocol.layout() == ProtocolLayout::List && app_.state.protocolMode == ProtocolList;
}

void RowPrinter::flush() {
    if (pendingRow_ < 0) return;
    std::string line = toUtf8(join(pending_, "\t")) + "\n";
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
    pendingRow_ = -1;
    pending_.clear();
}

void RowPrinter::finish() { flush(); }

} // namespace pk
