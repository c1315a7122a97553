/*
 * Implements the protocol list model's two layouts and the window state kept beside them. The
 * build functions clear everything, set the columns and emit layoutChanged. The table helpers add
 * columns and rows and keep shadedRows_ (one entry per column) in step, and cellStyle reads it to
 * shade rows. The option and window setters store the value and emit their signal; all but
 * setFileField do so only when the value differs.
 */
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

namespace {

std::vector<ColumnInfo> listColumns(bool timestamps) {
    std::vector<ColumnInfo> columns{
        // 80 pixels for the label and room for the kind icon in front of it.
        {"COM-Port:", 80 + ListIconWidth, Align::Left},
        {"Senden / Empfangen", 220, Align::Left},
        {"Pause", 50, Align::Right},
        {"Fehlercode / Steuerkommando:", 216, Align::Left},
    };
    // The kind icon stands in front of the first column, here the time.
    if (timestamps) columns.insert(columns.begin(), ColumnInfo{"Zeit", 155 + ListIconWidth, Align::Left});
    return columns;
}

} // namespace

void Protocol::buildListLayout() {
    clear();
    setColumns(listColumns(timestamps_));
    shadedRows_.clear();
    layout_ = ProtocolLayout::List;
    layoutChanged.emit();
}

void Protocol::buildTableLayout(int dataColumns, int width) {
    clear();
    // Column 0 holds the row numbers; dataColumns 3 gives the columns "", "1", "2", "3" and a
    // header row with the same texts.
    std::vector<ColumnInfo> columns{{"", 30, Align::Left}};
    std::vector<std::string> header{""};
    for (int c = 1; c <= dataColumns; ++c) {
        columns.push_back({std::to_string(c), width, Align::Right});
        header.push_back(std::to_string(c));
    }
    setColumns(std::move(columns));
    // All zeros, so the layout's own columns are never shaded.
    shadedRows_.assign(columnCount(), 0);
    insertRowCells(0, std::move(header));
    layout_ = ProtocolLayout::Table;
    layoutChanged.emit();
}

int Protocol::addDataColumn(int width) {
    int index = columnCount();
    addColumn({std::to_string(index), width, Align::Right});
    shadedRows_.resize(columnCount(), 0);
    // The new column is shaded on the rows that exist now: added to a grid of 7 rows, it shades
    // rows 2, 4 and 6.
    shadedRows_[index] = rowCount();
    setCell(0, index, std::to_string(index));
    return index;
}

void Protocol::appendDataRows(int last) {
    int first = rowCount();
    // Nothing happens when the rows already reach last; with 5 rows and last 8, rows 5 to 8 are
    // appended, showing "5" to "8".
    if (last < first) return;
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(last - first + 1));
    for (int r = first; r <= last; ++r) rows[r - first].push_back(std::to_string(r));
    appendRows(std::move(rows));
}

void Protocol::removeDataColumnsFrom(int first) {
    // Column 0, the row-number column, is never removed.
    if (first < 1) return;
    removeColumnsFrom(first);
    if (static_cast<int>(shadedRows_.size()) > columnCount()) shadedRows_.resize(columnCount());
}

void Protocol::removeProtocolRow(int row) {
    if (!validRow(row)) return;
    removeRow(row);
    // A shading limit above the removed row shrinks by one, so it still covers the same remaining
    // rows: a limit of 6 becomes 5 when row 3 goes.
    for (int& count : shadedRows_)
        if (count > row) --count;
}

void Protocol::setTimestamps(bool on) {
    if (timestamps_ == on) return;
    timestamps_ = on;
    if (layout_ == ProtocolLayout::List) {
        // The rows stay; they gain an empty time or lose theirs.
        struct Kept {
            std::vector<std::string> cells;
            int icon, data;
        };
        std::vector<Kept> kept;
        for (int r = 0; r < rowCount(); ++r) {
            std::vector<std::string> cells = rowCells(r);
            // Resizing first fixes every row at the old column count. Turning the option on then
            // gives five cells with an empty time; turning it off drops the time and keeps four.
            cells.resize(on ? 4 : 5);
            if (on) cells.insert(cells.begin(), std::string());
            else cells.erase(cells.begin());
            kept.push_back({std::move(cells), rowIcon(r), rowData(r)});
        }
        // The current row, icons and row data are saved before clear() and put back afterwards,
        // since appendRows takes only the texts.
        const int current = this->current();
        clear();
        setColumns(listColumns(on));
        std::vector<std::vector<std::string>> rows;
        for (Kept& k : kept) rows.push_back(std::move(k.cells));
        appendRows(std::move(rows));
        for (int r = 0; r < static_cast<int>(kept.size()); ++r) {
            setRowIcon(r, kept[r].icon);
            setRowData(r, kept[r].data);
        }
        if (current >= 0) setCurrent(current);
        layoutChanged.emit();
    }
    // Emitted in either layout; layoutChanged is emitted only when the list was rebuilt.
    optionsChanged.emit();
}

void Protocol::setHexTrace(bool on) {
    if (hexTrace_ == on) return;
    hexTrace_ = on;
    optionsChanged.emit();
}

void Protocol::setCsvInternational(bool on) {
    if (csvInternational_ == on) return;
    csvInternational_ = on;
    optionsChanged.emit();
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
    // The header row and column replace the base style entirely.
    if (row == 0 || column == 0) return {TableHeaderText, TableHeaderBackground};
    // Only even rows from 2 up to below the column's limit are shaded; columns with limit 0 never
    // are.
    bool shaded = column > 0 && column < static_cast<int>(shadedRows_.size()) && row < shadedRows_[column] &&
                  row >= 2 && row % 2 == 0;
    if (shaded) style.background = TableShadeBackground;
    return style;
}

} // namespace pk
