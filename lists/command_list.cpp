#include "lists/command_list.h"

#include "base/text.h"

#include <algorithm>
#include <cstdio>

namespace pk {

CommandList::CommandList() : ListModel(Selection::Single) {
    setColumns({
        {"Typ", 35, Align::Right, false, false},
        {"Kommando:", 220, Align::Left, true, true},
        {"Pause:", 50, Align::Right, true, false},
        {"Beschreibung:", 400, Align::Left, true, true},
    });
}

CommandTemplate CommandList::templateAt(int row) const {
    CommandTemplate t;
    t.kind = parseKind(cell(row, ColKind));
    t.command = cell(row, ColCommand);
    t.pause = cell(row, ColPause);
    t.description = cell(row, ColDescription);
    t.unsortedPosition = rowData(row);
    return t;
}

void CommandList::setFileName(std::string name) {
    if (name == fileName_) return;
    fileName_ = std::move(name);
    fileNameChanged.emit();
}

void CommandList::reorder(const std::vector<int>& order) { reorderRows(order); }

void CommandList::sortBy(int column) {
    if (column != ColCommand && column != ColDescription) return;
    if (!sorted()) {
        for (int i = 0; i < rowCount(); ++i) setRowData(i, i + 1);
    }
    sortColumn_ = column;
    for (int c = 0; c < columnCount(); ++c)
        if (c != column) setSortIndicator(c, SortIndicator::None);
    descending_[column] = !descending_[column];
    bool descending = descending_[column];
    setSortIndicator(column, descending ? SortIndicator::Descending : SortIndicator::Ascending);

    // The sort key: the column's text in exactly 12 characters, the row's
    // selection state in 3, the whole row, the unsorted position. Only the
    // first 12 characters of the column count as such; ties are decided by
    // the rest, compared as bytes.
    std::vector<std::pair<std::string, int>> keys;
    keys.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i) {
        std::string key = cell(i, column).substr(0, 12);
        key.resize(12, ' ');
        char state[8];
        std::snprintf(state, sizeof state, "%3d", isSelected(i) ? 1 : 0);
        key += state;
        for (int c = 0; c < columnCount(); ++c) {
            key += cellText(i, c);
            key += '\n';
        }
        key += std::to_string(rowData(i));
        keys.emplace_back(std::move(key), i);
    }
    std::sort(keys.begin(), keys.end());
    if (descending) std::reverse(keys.begin(), keys.end());
    std::vector<int> order;
    order.reserve(keys.size());
    for (const auto& k : keys) order.push_back(k.second);
    reorder(order);
    sortStateChanged.emit();
}

void CommandList::restoreUnsortedOrder() {
    for (int c = 0; c < columnCount(); ++c) setSortIndicator(c, SortIndicator::None);
    // Rows by unsorted position; rows that have none (added while sorted)
    // keep their relative order after the others. Gaps left by deleted rows
    // do not disturb the order of the rest.
    std::vector<int> order(rowCount());
    for (int i = 0; i < rowCount(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        int pa = rowData(a), pb = rowData(b);
        if (pa <= 0 || pb <= 0) return pa > 0 && pb <= 0;
        return pa < pb;
    });
    if (!std::is_sorted(order.begin(), order.end())) reorder(order);
    bool wasSorted = sorted();
    sortColumn_ = -1;
    if (wasSorted) sortStateChanged.emit();
}

void CommandList::clearSortState() {
    for (int c = 0; c < columnCount(); ++c) setSortIndicator(c, SortIndicator::None);
    if (!sorted()) return;
    sortColumn_ = -1;
    sortStateChanged.emit();
}

int CommandList::find(std::string_view text, int from) const {
    if (text.empty()) return -1;
    std::string wanted = toLower(text);
    for (int i = std::max(from, 0); i < rowCount(); ++i)
        if (contains(toLower(cell(i, ColCommand)), wanted)) return i;
    return -1;
}

} // namespace pk
