/*
 * Keeps a list's columns, rows, selection and colours, and tells list views of each change through
 * the model's signals. Every row change goes through rowChanged, which inside a Batch only widens
 * a gathered span that flushChanged emits later. Inserting, removing and reordering rows call
 * flushChanged first, so the gathered row numbers are told before they shift. selectedCount_
 * always matches the rows whose selected flag is set, and cursor_ is moved with its row, so
 * unselectAll, selectedRows and current can stop early.
 */
#include "base/list_model.h"

#include "base/text.h"

#include <algorithm>
#include <utility>

namespace pk {

namespace {
// Returned by reference for a column number outside the list, so it must outlive every call.
const ColumnInfo noColumn{};
}

const ColumnInfo& ListModel::column(int c) const {
    return c >= 0 && c < columnCount() ? columns_[c] : noColumn;
}

// startWidths_ is rebuilt to match the new columns, so restoreStartWidths has exactly one entry
// per column.
void ListModel::setColumns(std::vector<ColumnInfo> columns) {
    columns_ = std::move(columns);
    startWidths_.clear();
    for (const ColumnInfo& c : columns_) startWidths_.push_back(c.width);
    columnsChanged.emit();
}

void ListModel::addColumn(ColumnInfo column) {
    startWidths_.push_back(column.width);
    columns_.push_back(std::move(column));
    columnsChanged.emit();
}

// Rows with fewer cells or styles than `first` stay as they are; first 0 removes every column.
void ListModel::removeColumnsFrom(int first) {
    if (first < 0 || first >= columnCount()) return;
    columns_.resize(first);
    startWidths_.resize(first);
    for (Row& r : rows_) {
        if (static_cast<int>(r.cells.size()) > first) r.cells.resize(first);
        if (static_cast<int>(r.cellStyles.size()) > first) r.cellStyles.resize(first);
    }
    columnsChanged.emit();
}

void ListModel::setColumnWidth(int c, int width) {
    if (c < 0 || c >= columnCount()) return;
    columns_[c].width = width;
    columnsChanged.emit();
}

// Depends on startWidths_ being as long as columns_, which setColumns, addColumn and
// removeColumnsFrom keep true. Emits only if some width really differed.
void ListModel::restoreStartWidths() {
    bool changed = false;
    for (int c = 0; c < columnCount(); ++c) {
        if (columns_[c].width == startWidths_[c]) continue;
        columns_[c].width = startWidths_[c];
        changed = true;
    }
    if (changed) columnsChanged.emit();
}

void ListModel::setSortIndicator(int c, SortIndicator sort) {
    if (c < 0 || c >= columnCount()) return;
    columns_[c].sort = sort;
    columnsChanged.emit();
}

const ListModel::Row* ListModel::rowAt(int row) const { return validRow(row) ? &rows_[row] : nullptr; }
ListModel::Row* ListModel::rowAt(int row) { return validRow(row) ? &rows_[row] : nullptr; }

std::string ListModel::cell(int row, int column) const {
    const Row* r = rowAt(row);
    if (!r || column < 0 || column >= static_cast<int>(r->cells.size())) return {};
    return r->cells[column];
}

std::string_view ListModel::cellText(int row, int column) const {
    const Row* r = rowAt(row);
    if (!r || column < 0 || column >= static_cast<int>(r->cells.size())) return {};
    return r->cells[column];
}

// Inside a batch only the outer bounds are kept. Changes to rows 3 and 9 give one rowsChanged(3,
// 7), which also covers rows 4 to 8.
void ListModel::rowChanged(int row) {
    if (batchDepth_ == 0) {
        rowsChanged.emit(row, 1);
        return;
    }
    if (changedFirst_ < 0) {
        changedFirst_ = changedLast_ = row;
        return;
    }
    changedFirst_ = std::min(changedFirst_, row);
    changedLast_ = std::max(changedLast_, row);
}

// The span is reset before the signal. Its last row is clipped to the list's end, and nothing is
// told when no row of the span is left.
void ListModel::flushChanged() {
    if (changedFirst_ < 0) return;
    int first = std::exchange(changedFirst_, -1);
    int last = std::exchange(changedLast_, -1);
    last = std::min(last, rowCount() - 1);
    if (last >= first) rowsChanged.emit(first, last - first + 1);
}

// Always has columnCount entries; cells the row lacks are empty strings.
std::vector<std::string> ListModel::rowCells(int row) const {
    std::vector<std::string> cells(columnCount());
    if (const Row* r = rowAt(row))
        for (int c = 0; c < columnCount() && c < static_cast<int>(r->cells.size()); ++c) cells[c] = r->cells[c];
    return cells;
}

std::string ListModel::rowText(int row) const { return join(rowCells(row), "\n"); }

// A missing cell already reads as empty, so setting "" on it changes nothing and does not grow the
// row. Unchanged text emits nothing.
void ListModel::setCell(int row, int column, std::string_view text) {
    Row* r = rowAt(row);
    if (!r || column < 0 || column >= columnCount()) return;
    if (static_cast<int>(r->cells.size()) <= column) {
        if (text.empty()) return;
        r->cells.resize(column + 1);
    }
    if (r->cells[column] == text) return;
    r->cells[column] = std::string(text);
    rowChanged(row);
}

int ListModel::addRow(std::string_view text) { return insertRow(rowCount(), text); }

int ListModel::insertRow(int index, std::string_view text) {
    std::vector<std::string> cells = split(text, "\n");
    return insertRowCells(index, std::move(cells));
}

// Extra cells are dropped. Pending changes are flushed under the old row numbers. cursor_ follows
// its row: inserting at 2 moves a cursor of 5 to 6 and leaves 1 alone.
int ListModel::insertRowCells(int index, std::vector<std::string> cells) {
    if (static_cast<int>(cells.size()) > columnCount()) cells.resize(columnCount());
    if (index < 0 || index > rowCount()) index = rowCount();
    flushChanged();
    Row r;
    r.cells = std::move(cells);
    rows_.insert(rows_.begin() + index, std::move(r));
    if (cursor_ >= index) ++cursor_;
    rowsInserted.emit(index, 1);
    return index;
}

// Example of the growth rule: with 100 rows and capacity 100, appending one row reserves 150.
void ListModel::appendRows(std::vector<std::vector<std::string>> rows) {
    if (rows.empty()) return;
    flushChanged();
    int first = rowCount();
    // Room for all at once, but growing by at least half: a table that grows
    // a row at a time must not move every row it has on every append.
    const std::size_t needed = rows_.size() + rows.size();
    if (needed > rows_.capacity()) rows_.reserve(std::max(needed, rows_.capacity() + rows_.capacity() / 2));
    for (auto& cells : rows) {
        if (static_cast<int>(cells.size()) > columnCount()) cells.resize(columnCount());
        Row r;
        r.cells = std::move(cells);
        rows_.push_back(std::move(r));
    }
    rowsInserted.emit(first, static_cast<int>(rows.size()));
}

void ListModel::removeRow(int row) { removeRows(row, 1); }

// count is clipped to the list's end: first 8 and count 5 on 10 rows removes rows 8 and 9. A
// cursor behind the block moves back by count, a cursor inside it becomes -1. selectionChanged
// comes only when a selected row was removed.
void ListModel::removeRows(int first, int count) {
    if (first < 0 || count <= 0 || first >= rowCount()) return;
    count = std::min(count, rowCount() - first);
    flushChanged();
    int lost = 0;
    for (int i = first; i < first + count; ++i) lost += rows_[i].selected ? 1 : 0;
    const bool selectionLost = lost > 0;
    selectedCount_ -= lost;
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    if (cursor_ >= first + count) cursor_ -= count;
    else if (cursor_ >= first) cursor_ = -1;
    rowsRemoved.emit(first, count);
    if (selectionLost) selectionChanged.emit();
}

// The gathered span is dropped rather than told, because its rows no longer exist.
void ListModel::clear() {
    if (rows_.empty()) return;
    changedFirst_ = changedLast_ = -1;
    int n = rowCount();
    rows_.clear();
    cursor_ = -1;
    selectedCount_ = 0;
    rowsRemoved.emit(0, n);
    selectionChanged.emit();
}

// place maps each old index to its new one and also finds repeats. Order {2,0,1} gives place
// {1,2,0}, so a cursor on old row 0 moves to 1. An index that repeats or lies outside the list
// returns before any row moves.
void ListModel::reorderRows(const std::vector<int>& order) {
    const int n = rowCount();
    if (static_cast<int>(order.size()) != n) return;
    std::vector<int> place(n, -1); // old index -> new index
    for (int i = 0; i < n; ++i) {
        int from = order[i];
        if (from < 0 || from >= n || place[from] >= 0) return;
        place[from] = i;
    }
    flushChanged();
    std::vector<Row> moved;
    moved.reserve(n);
    for (int from : order) moved.push_back(std::move(rows_[from]));
    rows_.swap(moved);
    if (cursor_ >= 0) cursor_ = place[cursor_];
    rowsReordered.emit();
    if (selectedCount_ > 0) selectionChanged.emit();
}

int ListModel::rowData(int row) const {
    const Row* r = rowAt(row);
    return r ? r->data : 0;
}

void ListModel::setRowData(int row, int value) {
    if (Row* r = rowAt(row)) r->data = value;
}

// -1 for a row outside the list, the same value as "no icon".
int ListModel::rowIcon(int row) const {
    const Row* r = rowAt(row);
    return r ? r->icon : -1;
}

void ListModel::setRowIcon(int row, int icon) {
    Row* r = rowAt(row);
    if (!r || r->icon == icon) return;
    r->icon = icon;
    rowChanged(row);
}

// Each cell's own foreground is reset so the row colour shows in every cell. Clearing such an
// override alone also counts as a change.
void ListModel::setRowForeground(int row, Colour colour) {
    Row* r = rowAt(row);
    if (!r) return;
    bool changed = r->style.foreground != colour;
    r->style.foreground = colour;
    for (CellStyle& s : r->cellStyles) {
        changed |= s.foreground != DefaultColour;
        s.foreground = DefaultColour;
    }
    if (changed) rowChanged(row);
}

void ListModel::setRowBackground(int row, Colour colour) {
    Row* r = rowAt(row);
    if (!r) return;
    bool changed = r->style.background != colour;
    r->style.background = colour;
    for (CellStyle& s : r->cellStyles) {
        changed |= s.background != DefaultColour;
        s.background = DefaultColour;
    }
    if (changed) rowChanged(row);
}

// cellStyles is lengthened with default styles up to the column, so shorter rows stay short until
// a cell colour is set.
void ListModel::setCellBackground(int row, int column, Colour colour) {
    Row* r = rowAt(row);
    if (!r || column < 0 || column >= columnCount()) return;
    if (static_cast<int>(r->cellStyles.size()) <= column) r->cellStyles.resize(column + 1);
    if (r->cellStyles[column].background == colour) return;
    r->cellStyles[column].background = colour;
    rowChanged(row);
}

// The row's style, with the cell's own colours on top where they are not the default.
CellStyle ListModel::cellStyle(int row, int column) const {
    const Row* r = rowAt(row);
    if (!r) return {};
    CellStyle s = r->style;
    if (column >= 0 && column < static_cast<int>(r->cellStyles.size())) {
        const CellStyle& own = r->cellStyles[column];
        if (own.foreground != DefaultColour) s.foreground = own.foreground;
        if (own.background != DefaultColour) s.background = own.background;
    }
    return s;
}

bool ListModel::isSelected(int row) const {
    const Row* r = rowAt(row);
    return r && r->selected;
}

// In Single mode the other rows are cleared silently first, so only one selectionChanged is sent.
// A row being selected becomes the cursor. Unselecting leaves cursor_ where it is; current() then
// falls back to the first selected row.
void ListModel::setSelected(int row, bool selected) {
    Row* r = rowAt(row);
    if (!r || r->selected == selected) return;
    if (selected && selectionMode_ == Selection::Single) unselectAll();
    r->selected = selected;
    selectedCount_ += selected ? 1 : -1;
    if (selected) cursor_ = row;
    selectionChanged.emit();
}

// Emits nothing; callers send the signal. The short path is only correct because selectedCount_ is
// exact.
void ListModel::unselectAll() {
    if (selectedCount_ == 0) return;
    // The usual case, one row selected and current, costs one row whatever
    // the length of the list (a run adds a current protocol row per line).
    if (selectedCount_ == 1 && validRow(cursor_) && rows_[cursor_].selected) {
        rows_[cursor_].selected = false;
    } else {
        for (Row& r : rows_) r.selected = false;
    }
    selectedCount_ = 0;
}

// A row outside the list, such as -1, leaves nothing selected and no cursor, and selectionChanged
// is still emitted.
void ListModel::selectOnly(int row) {
    unselectAll();
    cursor_ = -1;
    if (Row* r = rowAt(row)) {
        r->selected = true;
        selectedCount_ = 1;
        cursor_ = row;
    }
    selectionChanged.emit();
}

void ListModel::clearSelection() { selectOnly(-1); }

// Ignored in Single mode. Emits even when every row was already selected.
void ListModel::selectAll() {
    if (selectionMode_ == Selection::Single) return;
    for (Row& r : rows_) r.selected = true;
    selectedCount_ = rowCount();
    selectionChanged.emit();
}

// When the cursor row is the only selected one, it is returned without scanning.
std::vector<int> ListModel::selectedRows() const {
    std::vector<int> out;
    if (selectedCount_ == 0) return out;
    if (selectedCount_ == 1 && validRow(cursor_) && rows_[cursor_].selected) return {cursor_};
    for (int i = 0; i < rowCount(); ++i)
        if (rows_[i].selected) out.push_back(i);
    return out;
}

int ListModel::selectedCount() const { return selectedCount_; }

// Without a selected cursor row, the list is scanned for the lowest selected index.
int ListModel::current() const {
    if (validRow(cursor_) && rows_[cursor_].selected) return cursor_;
    if (selectedCount_ == 0) return -1;
    for (int i = 0; i < rowCount(); ++i)
        if (rows_[i].selected) return i;
    return -1;
}

void ListModel::setCurrent(int row) { selectOnly(row); }

// Emits no selectionChanged. Repeated or out-of-range rows are skipped and never counted twice.
// The cursor is kept even when it is not among the rows; current() then falls back to a scan.
void ListModel::setSelectionFromView(std::vector<int> rows, int cursor) {
    unselectAll();
    for (int i : rows)
        if (Row* r = rowAt(i); r && !r->selected) {
            r->selected = true;
            ++selectedCount_;
        }
    cursor_ = validRow(cursor) ? cursor : -1;
}

// Emits only on a real change.
void ListModel::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    enabledChanged.emit();
}

} // namespace pk
