#include "protocol/protocol.h"

#include <string>
#include <utility>

namespace pk {

ProtocolIcon protocolIconForKind(int kind) {
    switch (kind) {
    case 0:  // Command
    case 12: // SetDTR
    case 13: // SetRTS
        return IconExclamation;
    case 1: return IconQuestionMark; // Query
    case 255: return IconEquals;     // an answer
    default: return NoProtocolIcon;
    }
}

Protocol::Protocol() : ListModel(Selection::Single) { buildListLayout(); }

void Protocol::buildListLayout() {
    clear();
    setColumns({
        // 80 pixels for the label and room for the kind icon in front of it.
        {"COM-Port:", 80 + ListIconWidth, Align::Left},
        {"Senden / Empfangen", 220, Align::Left},
        {"Pause", 50, Align::Right},
        {"Fehlercode / Steuerkommando:", 216, Align::Left},
    });
    shadedRows_.clear();
    layout_ = ProtocolLayout::List;
    layoutChanged.emit();
}

void Protocol::buildTableLayout(int dataColumns, int width) {
    clear();
    std::vector<ColumnInfo> columns{{"", 30, Align::Left}};
    std::vector<std::string> header{""};
    for (int c = 1; c <= dataColumns; ++c) {
        columns.push_back({std::to_string(c), width, Align::Right});
        header.push_back(std::to_string(c));
    }
    setColumns(std::move(columns));
    shadedRows_.assign(columnCount(), 0);
    insertRowCells(0, std::move(header));
    layout_ = ProtocolLayout::Table;
    layoutChanged.emit();
}

int Protocol::addDataColumn(int width) {
    int index = columnCount();
    addColumn({std::to_string(index), width, Align::Right});
    shadedRows_.resize(columnCount(), 0);
    shadedRows_[index] = rowCount();
    setCell(0, index, std::to_string(index));
    return index;
}

void Protocol::appendDataRows(int last) {
    int first = rowCount();
    if (last < first) return;
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(last - first + 1));
    for (int r = first; r <= last; ++r) rows[r - first].push_back(std::to_string(r));
    appendRows(std::move(rows));
}

void Protocol::removeDataColumnsFrom(int first) {
    if (first < 1) return;
    removeColumnsFrom(first);
    if (static_cast<int>(shadedRows_.size()) > columnCount()) shadedRows_.resize(columnCount());
}

void Protocol::removeProtocolRow(int row) {
    if (!validRow(row)) return;
    removeRow(row);
    for (int& count : shadedRows_)
        if (count > row) --count;
}

void Protocol::setFileField(std::string text) {
    fileField_ = std::move(text);
    fileFieldChanged.emit();
}

void Protocol::setClipboardPressed(bool pressed) {
    if (clipboardPressed_ == pressed) return;
    clipboardPressed_ = pressed;
    clipboardButtonChanged.emit();
}

void Protocol::setLimitWarning(bool warning) {
    if (limitWarning_ == warning) return;
    limitWarning_ = warning;
    limitIndicatorChanged.emit();
}

CellStyle Protocol::cellStyle(int row, int column) const {
    CellStyle style = ListModel::cellStyle(row, column);
    if (layout_ != ProtocolLayout::Table || !validRow(row)) return style;
    if (row == 0 || column == 0) return {TableHeaderText, TableHeaderBackground};
    bool shaded = column > 0 && column < static_cast<int>(shadedRows_.size()) && row < shadedRows_[column] &&
                  row >= 2 && row % 2 == 0;
    if (shaded) style.background = TableShadeBackground;
    return style;
}

} // namespace pk
