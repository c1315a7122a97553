// The lists of the program's windows: rows of text cells.
//
// The command list, the program, the protocol and the port access list are
// all ListModels. The model holds the rows, the columns with their headers
// and widths, each row's selection state, the current row and the colours;
// a list view of the front end shows it and feeds the user's selection back.
// Operations read and write cells as text (ISO-8859-15), and a row can be
// added as one text whose columns are separated by line feeds.
//
// Row and column numbers start at 0. Functions given a row or column outside
// the list do nothing and read as empty.
#pragma once

#include "base/signal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

// Colours are 24-bit values R + 256*G + 65536*B; -1 means the default.
using Colour = std::int32_t;
inline constexpr Colour DefaultColour = -1;
constexpr Colour rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The width list views give the icon in front of a row's first cell.
inline constexpr int ListIconWidth = 20;

enum class Align { Left, Right };
enum class SortIndicator { None, Ascending, Descending };

struct ColumnInfo {
    std::string header;
    int width = 60;
    Align align = Align::Left;
    bool editable = false;
    bool clickable = false; // header sends a click
    SortIndicator sort = SortIndicator::None;
};

struct CellStyle {
    Colour foreground = DefaultColour;
    Colour background = DefaultColour;
    bool operator==(const CellStyle&) const = default;
};

class ListModel {
public:
    enum class Selection { Single, Multiple };

    explicit ListModel(Selection mode = Selection::Single) : selectionMode_(mode) {}
    virtual ~ListModel() = default;
    ListModel(const ListModel&) = delete;
    ListModel& operator=(const ListModel&) = delete;

    // ---- columns ----
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const ColumnInfo& column(int c) const;
    void setColumns(std::vector<ColumnInfo> columns);
    void addColumn(ColumnInfo column);
    void removeColumnsFrom(int first); // removes columns first .. end
    void setColumnWidth(int c, int width);
    // Gives every column back the width it was created with (fitting and
    // the user's resizing are undone).
    void restoreStartWidths();
    void setSortIndicator(int c, SortIndicator sort);

    // ---- rows ----
    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    std::string cell(int row, int column) const;
    // The same without a copy; valid until the row changes.
    std::string_view cellText(int row, int column) const;
    std::vector<std::string> rowCells(int row) const;
    // The columns of a row joined by line feeds.
    std::string rowText(int row) const;
    void setCell(int row, int column, std::string_view text);
    // Adds a row from text whose columns are separated by line feeds; pieces
    // beyond the last column are dropped. Returns the new row's index.
    int addRow(std::string_view text);
    int insertRow(int index, std::string_view text); // index out of range appends
    int insertRowCells(int index, std::vector<std::string> cells);
    // Appends many rows at once (one notification).
    void appendRows(std::vector<std::vector<std::string>> rows);
    void removeRow(int row);
    void removeRows(int first, int count);
    void clear();
    // Puts the rows into a new order: order[i] is the index of the row that
    // goes to place i, each row once. Every row keeps its cells, data, icon,
    // colours and selection; the current row stays current. One
    // rowsReordered (and selectionChanged when rows are selected). An order
    // that is not such a permutation changes nothing.
    void reorderRows(const std::vector<int>& order);

    // A hidden integer per row (the unsorted position of a template, the
    // saved kind of a program line).
    int rowData(int row) const;
    void setRowData(int row, int value);

    // Icon per row (front-end image number; -1 none).
    int rowIcon(int row) const;
    void setRowIcon(int row, int icon);

    // ---- colours ----
    void setRowForeground(int row, Colour colour);
    void setRowBackground(int row, Colour colour);
    void setCellBackground(int row, int column, Colour colour);
    // The style in effect for a cell; models with rule-based colours override it.
    virtual CellStyle cellStyle(int row, int column) const;

    // ---- selection and the current row ----
    Selection selectionMode() const { return selectionMode_; }
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    void selectOnly(int row); // -1 clears the selection
    void clearSelection();
    void selectAll();
    std::vector<int> selectedRows() const;
    int selectedCount() const;
    // The current row: the row the user last chose, while it is selected;
    // otherwise the first selected row; -1 when nothing is selected.
    int current() const;
    // Makes a row the current one: selects it alone (-1 clears).
    void setCurrent(int row);
    // Views report the user's selection without echo: they call these and
    // the model emits selectionChanged only to others.
    void setSelectionFromView(std::vector<int> rows, int cursor);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Asks the views to scroll a row into view, centred vertically.
    void scrollTo(int row) { scrollRequested.emit(row); }
    // The last row the view shows, -1 when no view answers (then every row
    // counts as out of sight). The view showing the list sets the query.
    int lastVisibleRow() const { return lastVisibleRowQuery ? lastVisibleRowQuery() : -1; }
    std::function<int()> lastVisibleRowQuery;
    // Asks the views to give the list the keyboard focus.
    void requestFocus() { focusRequested.emit(); }
    // Asks the views to size every column to its content, none wider than
    // the list's visible area; a column whose limit is given (> 0) is
    // narrowed to it afterwards.
    void fitColumns(std::vector<int> limits = {}) { fitColumnsRequested.emit(limits); }

    // ---- changing many rows ----
    // While a Batch lives, the cells and colours changed are told in one
    // rowsChanged for the stretch of rows they lie in, when the (outermost)
    // batch ends, not row by row. Rows inserted or removed meanwhile are
    // told at once, after the changes gathered until then.
    class Batch {
    public:
        explicit Batch(ListModel& model) : model_(model) { ++model_.batchDepth_; }
        ~Batch() {
            if (--model_.batchDepth_ == 0) model_.flushChanged();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ListModel& model_;
    };

    // ---- notifications ----
    Signal<> columnsChanged;       // headers, widths, count
    Signal<int, int> rowsInserted; // first, count
    Signal<int, int> rowsRemoved;  // first, count
    Signal<int, int> rowsChanged;  // first, count: text or colours
    Signal<> rowsReordered;        // the same rows in another order
    Signal<> selectionChanged;     // selection or current row changed by the program
    Signal<> enabledChanged;
    Signal<int> scrollRequested;
    Signal<> focusRequested;
    Signal<std::vector<int>> fitColumnsRequested;

protected:
    struct Row {
        std::vector<std::string> cells; // may be shorter than the column count
        int data = 0;
        int icon = -1;
        bool selected = false;
        CellStyle style;                      // the whole row
        std::vector<CellStyle> cellStyles;    // per cell, overrides the row; may be short
    };
    const Row* rowAt(int row) const;
    Row* rowAt(int row);
    bool validRow(int row) const { return row >= 0 && row < rowCount(); }

private:
    std::vector<ColumnInfo> columns_;
    std::vector<int> startWidths_; // per column, the width it was created with
    std::vector<Row> rows_;
    // Clears every row's selection flag, touching only selected rows when it can.
    void unselectAll();
    // A row's text or colours changed: told now, or gathered in a batch.
    void rowChanged(int row);
    void flushChanged();
    int batchDepth_ = 0;
    int changedFirst_ = -1, changedLast_ = -1; // gathered by a batch

    Selection selectionMode_;
    int cursor_ = -1;
    int selectedCount_ = 0; // rows whose flag is set
    bool enabled_ = true;
};

} // namespace pk
