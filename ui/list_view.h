// A list gadget showing a ListModel.
//
// The view never holds the rows: a thin GtkTreeModel hands GtkTreeView the
// row numbers, and the cells, colours and icons are read from the ListModel
// when a row is drawn. Insertions and removals of many rows at once (a table
// jump to row 65535, clearing a long protocol) rebuild the view in one go.
// The user's selection is written back to the model; the model's selection
// (set by the program) is shown.
//
// Changes the program makes draw at the display's pace: the first change
// holds the window's drawing for one frame, and everything changed meanwhile
// (rows added, a mark moved, the list scrolled) is drawn once at its end,
// right after the change that completes the frame (in a run, right after a
// step, so the drawing keeps out of the way of the next).
#pragma once

#include "base/list_model.h"

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace pk::ui {

class ListView {
public:
    explicit ListView(ListModel& model);
    ~ListView();
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    // The scrolled window to put into a window, and the tree view in it.
    GtkWidget* widget() const { return scrolled_; }
    GtkTreeView* treeView() const { return GTK_TREE_VIEW(tree_); }
    ListModel& model() const { return model_; }

    void setGridLines(bool on);
    bool gridLines() const { return gridHandler_ != 0; }
    void setAlternatingRows(bool on);
    // Column 0 shows a picture before its text: the row's icon number mapped
    // to a pixbuf (not owned). The column widens to show the whole text of
    // the rows as they are added.
    void setIconProvider(std::function<GdkPixbuf*(int icon)> provider);

    // What the user did.
    std::function<void(int row, int column, const std::string& text)> cellEdited; // Latin-9
    std::function<void()> editingStarted;
    std::function<void()> editingEnded;
    std::function<void(int column)> headerClicked;
    std::function<void()> userSelectionChanged;
    std::function<void(int row, GdkEventButton* event)> rightClicked; // row -1: empty area
    std::function<void(int row)> doubleClicked;

    // Drag and drop of rows. A drag offers the given target (a name private to
    // the program) with the given actions; a drop target accepts the targets
    // listed and reports the row under the drop point (-1 below the last row)
    // and whether the action was a move.
    void enableDragSource(const std::string& target, GdkDragAction actions);
    void enableDropTarget(const std::vector<std::string>& targets, GdkDragAction actions);
    std::function<void(int row)> dragBegan;
    std::function<void()> dragEnded;
    std::function<void(const std::string& target, int row, bool move)> dropped;

    // Row and column under a point of the tree view's bin window; -1 none.
    int rowAt(int x, int y) const;

    // Starts editing a cell (as a click into it does).
    void editCell(int row, int column);
    bool editing() const { return editing_; }

    // The widths the columns would need for their content (header and rows).
    std::vector<int> naturalWidths() const;

private:
    void rebuildColumns();
    void updateColumns();
    void resetRows();
    void showModelSelection();
    void readViewSelection();
    void fitColumns(const std::vector<int>& limits);
    // Lists with icons (the protocol): the first column grows to show the
    // whole text of the rows added, measured in the list's font.
    void widenFirstColumnFor(int first, int count);
    // The width of the list's visible area (the window's when not laid out).
    int visibleWidth() const;
    void holdDrawing();
    void releaseDrawing();
    void drawVerticalGridLines(GdkEventExpose* event);
    // The advance widths (Pango units) of the 256 characters in the list's
    // font, measured once per font.
    const std::array<int, 256>& advances() const;

    ListModel& model_;
    GtkWidget* scrolled_;
    GtkWidget* tree_;
    GObject* store_;
    std::function<GdkPixbuf*(int)> iconProvider_;
    std::vector<GtkTreeViewColumn*> columns_;
    std::vector<Connection> connections_;
    bool syncingSelection_ = false;
    // A press on one of several selected rows keeps the selection for a drag.
    bool holdSelection_ = false;
    int heldRow_ = -1;
    bool editing_ = false;
    guint pendingEdit_ = 0;
    int pendingRow_ = -1, pendingColumn_ = -1;
    std::vector<std::string> dropTargets_;
    std::string sourceTarget_;
    GdkWindow* held_ = nullptr; // drawing held until the frame ends
    gint64 heldSince_ = 0;      // monotonic, microseconds
    guint frameEnd_ = 0;        // the frame's end when no change comes
    guint frameNow_ = 0;        // the frame's end after the change under way
    gulong unrealizeHandler_ = 0;
    gulong gridHandler_ = 0; // draws the vertical grid lines
    mutable std::array<int, 256> advances_{};
    mutable bool advancesKnown_ = false;
};

} // namespace pk::ui
