// The list model's selection bookkeeping: the count of selected rows, the
// selected rows and the current row must agree with the rows' own flags
// through every kind of change, since the cheap paths rely on them.
#include "base/list_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pk {
namespace {

// Reads the selection the slow way, from each row's own flag, as the reference the model's
// counters and lists are held to.
std::vector<int> scanSelected(const ListModel& m) {
    std::vector<int> out;
    for (int i = 0; i < m.rowCount(); ++i)
        if (m.isSelected(i)) out.push_back(i);
    return out;
}

// Ten rows in every step, one column, row i holding its index as text.
void fill(ListModel& m, int rows) {
    m.setColumns({ColumnInfo{"A"}});
    for (int i = 0; i < rows; ++i) m.addRow(std::to_string(i));
}

struct Step {
    const char* name;
    ListModel::Selection mode;
    std::function<void(ListModel&)> change;
    // Expected selected rows, ascending, as both the flag scan and selectedRows must report them.
    std::vector<int> selected;
    // Expected current row, -1 for none.
    int current;
};

TEST(ListModelSelection, CountRowsAndCurrentAgreeWithTheFlags) {
    using S = ListModel::Selection;
    const Step steps[] = {
        {"setCurrent moves the single selection", S::Single,
         [](ListModel& m) {
             m.setCurrent(2);
             m.setCurrent(7);
         },
         {7}, 7},
        {"setCurrent(-1) clears", S::Single,
         [](ListModel& m) {
             m.setCurrent(3);
             m.setCurrent(-1);
         },
         {}, -1},
        {"single mode: setSelected replaces", S::Single,
         [](ListModel& m) {
             m.setSelected(1, true);
             m.setSelected(4, true);
         },
         {4}, 4},
        {"multiple rows, then selectOnly", S::Multiple,
         [](ListModel& m) {
             m.setSelected(1, true);
             m.setSelected(4, true);
             m.setSelected(6, true);
             m.selectOnly(5);
         },
         {5}, 5},
        {"current row deselected: first selected counts", S::Multiple,
         [](ListModel& m) {
             m.setSelected(6, true);
             m.setSelected(2, true);
             // Deselecting the current row 2 makes the first selected row, 6, current.
             m.setSelected(2, false);
         },
         {6}, 6},
        {"removing selected rows", S::Multiple,
         [](ListModel& m) {
             m.setSelected(1, true);
             m.setSelected(3, true);
             m.setSelected(8, true);
             // Rows 2, 3 and 4 go, so the shift for row 8 is three.
             m.removeRows(2, 3); // drops row 3, row 8 becomes 5
         },
         {1, 5}, 5},
        {"inserting before the current row shifts it", S::Single,
         [](ListModel& m) {
             m.setCurrent(4);
             m.insertRow(0, "new");
         },
         {5}, 5},
        {"selectAll then clearSelection", S::Multiple,
         [](ListModel& m) {
             m.selectAll();
             m.clearSelection();
             m.setSelected(9, true);
         },
         {9}, 9},
        {"the view's selection, with repeats and a cursor outside it", S::Multiple,
         [](ListModel& m) {
             m.setCurrent(0);
             // Duplicates collapse and the out-of-range 99 is dropped; cursor 5, not being
             // selected, gives way to the first selected row, 2.
             m.setSelectionFromView({2, 2, 7, 99}, 5);
         },
         {2, 7}, 2},
        {"reordering keeps the selection with its rows", S::Multiple,
         [](ListModel& m) {
             m.setSelected(1, true);
             m.setSelected(3, true);
             // Row i takes old row order[i], so the old rows 1 and 3 land at 8 and 6, and the
             // current row 3 follows to 6.
             m.reorderRows({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
         },
         {6, 8}, 6},
        {"an order that is no permutation changes nothing", S::Single,
         [](ListModel& m) {
             m.setCurrent(2);
             // A repeated index and a too-short order are both rejected whole.
             m.reorderRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 8});
             m.reorderRows({1, 0});
         },
         {2}, 2},
        {"clear empties the selection", S::Single,
         [](ListModel& m) {
             m.setCurrent(3);
             m.clear();
             // After clear, new rows come unselected with no current row.
             for (int i = 0; i < 3; ++i) m.addRow("x");
         },
         {}, -1},
    };
    // Each step starts from a fresh ten-row model in its own selection mode.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ListModel m(s.mode);
        fill(m, 10);
        s.change(m);
        EXPECT_EQ(scanSelected(m), s.selected);
        EXPECT_EQ(m.selectedRows(), s.selected);
        EXPECT_EQ(m.selectedCount(), static_cast<int>(s.selected.size()));
        EXPECT_EQ(m.current(), s.current);
        // And the next change starts from a consistent state.
        m.setCurrent(m.rowCount() - 1);
        EXPECT_EQ(scanSelected(m), std::vector<int>{m.rowCount() - 1});
        EXPECT_EQ(m.selectedCount(), 1);
    }
}

TEST(ListModelSelection, SetCurrentTellsTheViewsOnce) {
    ListModel m;
    fill(m, 5);
    int notices = 0;
    // Each setCurrent sends exactly one selectionChanged.
    Connection c = m.selectionChanged.connect([&] { ++notices; });
    m.setCurrent(1);
    m.setCurrent(2);
    EXPECT_EQ(notices, 2);
}

// Changes made in a batch reach the views as one notice for the stretch of
// rows they touched, after the outermost batch; rows inserted meanwhile are
// told in their place, after the changes gathered before them.
TEST(ListModelNotices, ABatchTellsItsChangesOnceInOrderWithInsertions) {
    ListModel m;
    fill(m, 10);
    std::vector<std::string> notices;
    Connection changed = m.rowsChanged.connect(
        [&](int first, int count) { notices.push_back("changed " + std::to_string(first) + "+" + std::to_string(count)); });
    Connection inserted = m.rowsInserted.connect(
        [&](int first, int count) { notices.push_back("inserted " + std::to_string(first) + "+" + std::to_string(count)); });
    {
        // The outer batch gathers row 5, then 2 and 3 from the inner one, into the single stretch
        // 2+4. Adding row 10 first tells that stretch, then the insertion, and row 8 waits for the
        // outer batch to end.
        ListModel::Batch outer(m);
        m.setCell(5, 0, "five");
        {
            ListModel::Batch inner(m);
            m.setRowForeground(2, rgb(255, 0, 0));
            m.setCell(3, 0, "three");
        }
        EXPECT_TRUE(notices.empty()) << "told before the outermost batch ended";
        m.addRow("new");
        m.setCellBackground(8, 0, rgb(0, 0, 255));
    }
    // Outside any batch a change is told at once.
    m.setCell(0, 0, "zero");
    EXPECT_EQ(notices, (std::vector<std::string>{"changed 2+4", "inserted 10+1", "changed 8+1", "changed 0+1"}));
    EXPECT_EQ(m.cell(5, 0), "five");
    EXPECT_EQ(m.cellStyle(2, 0).foreground, rgb(255, 0, 0));
}

TEST(ListModelNotices, ReorderingMovesWholeRowsWithOneNotice) {
    ListModel m;
    m.setColumns({ColumnInfo{"A"}, ColumnInfo{"B"}});
    for (const char* row : {"a\n1", "b\n2", "c\n3"}) m.addRow(row);
    // Data, icon and a cell background set on different rows check that everything of a row
    // travels with it.
    m.setRowData(0, 10);
    m.setRowIcon(1, 4);
    m.setCellBackground(2, 1, rgb(1, 2, 3));
    int reordered = 0, other = 0;
    Connection c1 = m.rowsReordered.connect([&] { ++reordered; });
    Connection c2 = m.rowsRemoved.connect([&](int, int) { ++other; });
    Connection c3 = m.rowsInserted.connect([&](int, int) { ++other; });
    // New row i takes old row order[i], giving c, a, b, with a single rowsReordered notice and no
    // removal or insertion.
    m.reorderRows({2, 0, 1});
    EXPECT_EQ(reordered, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(m.rowText(0), "c\n3");
    EXPECT_EQ(m.rowText(1), "a\n1");
    EXPECT_EQ(m.rowText(2), "b\n2");
    EXPECT_EQ(m.rowData(1), 10);
    EXPECT_EQ(m.rowIcon(2), 4);
    EXPECT_EQ(m.cellStyle(0, 1).background, rgb(1, 2, 3));
}

} // namespace
} // namespace pk
