/*
 * Shows a ListModel in a GtkTreeView through PkRowStore, a GObject tree model that holds only a
 * row count and a stamp. The cell data functions receive row numbers from it and read text, icons
 * and colours from the model on demand. ListView follows the model's signals: small insertions,
 * removals and changes go to GTK row by row, while bulk changes and reorders reset the rows.
 * Selection is mirrored both ways, with syncingSelection_ stopping echoes. Redraws caused by the
 * program are held back by freezing the bin window. The view also handles single-click editing,
 * held selections for multi-row drags, column fitting and its own vertical grid lines.
 */
#include "ui/list_view.h"

#include "base/glib_text.h"
#include "base/text.h"
#include "ui/widgets.h"

#include <algorithm>
#include <array>

// ---- PkRowStore: a GtkTreeModel that hands out row numbers ---------------
//
// It knows only how many rows the view has been told about; the content is
// read from the ListModel by the cell data functions. It also acts as drag
// source and destination so GtkTreeView starts and accepts row drags; the
// data moved is irrelevant (the program's lists keep their own drag state).

extern "C" {
// rows is the count the view has been told about and is changed step by step as GTK is notified.
// stamp marks iterators, and resetRows changes it to invalidate old ones.
struct PkRowStore {
    GObject parent;
    int rows;
    int stamp;
};
struct PkRowStoreClass {
    GObjectClass parentClass;
};
}

static void pk_row_store_tree_model_init(GtkTreeModelIface* iface);
static void pk_row_store_drag_source_init(GtkTreeDragSourceIface* iface);
static void pk_row_store_drag_dest_init(GtkTreeDragDestIface* iface);

// Registers the type with the tree model interface and both drag interfaces; the class itself adds
// no methods.
G_DEFINE_TYPE_WITH_CODE(PkRowStore, pk_row_store, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, pk_row_store_tree_model_init)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_DRAG_SOURCE, pk_row_store_drag_source_init)
                                G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_DRAG_DEST, pk_row_store_drag_dest_init))

#define PK_ROW_STORE(obj) (reinterpret_cast<PkRowStore*>(obj))

static void pk_row_store_init(PkRowStore* store) {
    store->rows = 0;
    // A random starting stamp, so iterators from another store are unlikely to carry a matching
    // one.
    store->stamp = g_random_int();
}

static void pk_row_store_class_init(PkRowStoreClass*) {}

namespace {

// An iterator carries only its row number in user_data; setIter clears the other two fields.
int rowOf(GtkTreeIter* iter) { return GPOINTER_TO_INT(iter->user_data); }

void setIter(PkRowStore* store, GtkTreeIter* iter, int row) {
    iter->stamp = store->stamp;
    iter->user_data = GINT_TO_POINTER(row);
    iter->user_data2 = nullptr;
    iter->user_data3 = nullptr;
}

} // namespace

// A flat list with one int column whose value is the row number itself. Every lookup is checked
// against rows: with rows 3, get_iter for path 3 fails and iter_next from row 2 returns FALSE.
static void pk_row_store_tree_model_init(GtkTreeModelIface* iface) {
    iface->get_flags = [](GtkTreeModel*) { return GtkTreeModelFlags(GTK_TREE_MODEL_LIST_ONLY); };
    iface->get_n_columns = [](GtkTreeModel*) { return 1; };
    iface->get_column_type = [](GtkTreeModel*, gint) { return G_TYPE_INT; };
    iface->get_iter = [](GtkTreeModel* m, GtkTreeIter* iter, GtkTreePath* path) -> gboolean {
        PkRowStore* s = PK_ROW_STORE(m);
        if (gtk_tree_path_get_depth(path) != 1) return FALSE;
        int row = gtk_tree_path_get_indices(path)[0];
        if (row < 0 || row >= s->rows) return FALSE;
        setIter(s, iter, row);
        return TRUE;
    };
    iface->get_path = [](GtkTreeModel*, GtkTreeIter* iter) { return gtk_tree_path_new_from_indices(rowOf(iter), -1); };
    iface->get_value = [](GtkTreeModel*, GtkTreeIter* iter, gint, GValue* value) {
        g_value_init(value, G_TYPE_INT);
        g_value_set_int(value, rowOf(iter));
    };
    iface->iter_next = [](GtkTreeModel* m, GtkTreeIter* iter) -> gboolean {
        int next = rowOf(iter) + 1;
        if (next >= PK_ROW_STORE(m)->rows) return FALSE;
        setIter(PK_ROW_STORE(m), iter, next);
        return TRUE;
    };
    // Only the root has children: from the first row on, or none when the list is empty.
    iface->iter_children = [](GtkTreeModel* m, GtkTreeIter* iter, GtkTreeIter* parent) -> gboolean {
        if (parent || PK_ROW_STORE(m)->rows == 0) return FALSE;
        setIter(PK_ROW_STORE(m), iter, 0);
        return TRUE;
    };
    iface->iter_has_child = [](GtkTreeModel*, GtkTreeIter*) -> gboolean { return FALSE; };
    iface->iter_n_children = [](GtkTreeModel* m, GtkTreeIter* iter) -> gint {
        return iter ? 0 : PK_ROW_STORE(m)->rows;
    };
    iface->iter_nth_child = [](GtkTreeModel* m, GtkTreeIter* iter, GtkTreeIter* parent, gint n) -> gboolean {
        if (parent || n < 0 || n >= PK_ROW_STORE(m)->rows) return FALSE;
        setIter(PK_ROW_STORE(m), iter, n);
        return TRUE;
    };
    iface->iter_parent = [](GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) -> gboolean { return FALSE; };
}

// Every row may be dragged, with a fixed three-byte payload. drag_data_delete returns FALSE, so
// GTK never gets the store to remove a moved row.
static void pk_row_store_drag_source_init(GtkTreeDragSourceIface* iface) {
    iface->row_draggable = [](GtkTreeDragSource*, GtkTreePath*) -> gboolean { return TRUE; };
    iface->drag_data_get = [](GtkTreeDragSource*, GtkTreePath*, GtkSelectionData* data) -> gboolean {
        static const guchar row[] = "row";
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, row, 3);
        return TRUE;
    };
    iface->drag_data_delete = [](GtkTreeDragSource*, GtkTreePath*) -> gboolean { return FALSE; };
}

// Drops are accepted everywhere, but the store never inserts anything itself. ListView's
// drag-data-received handler stops the signal and reports the drop instead.
static void pk_row_store_drag_dest_init(GtkTreeDragDestIface* iface) {
    iface->drag_data_received = [](GtkTreeDragDest*, GtkTreePath*, GtkSelectionData*) -> gboolean { return FALSE; };
    iface->row_drop_possible = [](GtkTreeDragDest*, GtkTreePath*, GtkSelectionData*) -> gboolean { return TRUE; };
}

namespace pk::ui {

namespace {
// Rows inserted or removed at once beyond this count rebuild the view.
constexpr int bulkRows = 256;
// Fitting never narrows a column's limit below this, however small the list.
constexpr int minimumFitWidth = 100;
// Changes made by the program are drawn at most this often (ms): with the
// first change after this time has passed since the first held one.
constexpr guint framePeriod = 40;

// Per-column data for the text cell function, allocated in rebuildColumns and deleted by the
// destroy notify passed along with the cell function.
struct ColumnData {
    ListView* view;
    ListModel* model;
    std::function<GdkPixbuf*(int)>* icons;
    int column;
    GtkCellRenderer* text;
};
} // namespace

// The scrolled window is sunk so it holds its own reference, which the destructor drops; the tree
// view lives in it as its child. Columns and rows are set up before the selection handler is
// connected, so the first fill reports nothing to userSelectionChanged.
ListView::ListView(ListModel& model)
    : model_(model), scrolled_(gtk_scrolled_window_new(nullptr, nullptr)), tree_(gtk_tree_view_new()),
      store_(G_OBJECT(g_object_new(pk_row_store_get_type(), nullptr))) {
    g_object_ref_sink(scrolled_);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled_), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled_), tree_);
    gtk_tree_view_set_enable_search(treeView(), FALSE);
    GtkTreeSelection* sel = gtk_tree_view_get_selection(treeView());
    gtk_tree_selection_set_mode(sel, model.selectionMode() == ListModel::Selection::Multiple ? GTK_SELECTION_MULTIPLE
                                                                                             : GTK_SELECTION_SINGLE);
    rebuildColumns();
    resetRows();

    // Changes GTK makes while the code itself syncs the selection are ignored; only user changes
    // are read back into the model and reported.
    connect<void, GtkTreeSelection*>(sel, "changed", [this](GtkTreeSelection*) {
        if (syncingSelection_) return;
        readViewSelection();
        if (userSelectionChanged) userSelectionChanged();
    });
    connect<gboolean, GtkWidget*, GdkEventButton*>(tree_, "button-press-event", [this](GtkWidget*, GdkEventButton* e) -> gboolean {
        // Presses on the headers or other subwindows are left to GTK; only the row area is
        // handled.
        if (e->window != gtk_tree_view_get_bin_window(treeView())) return FALSE;
        GtkTreePath* path = nullptr;
        GtkTreeViewColumn* col = nullptr;
        int row = -1, column = -1;
        if (gtk_tree_view_get_path_at_pos(treeView(), int(e->x), int(e->y), &path, &col, nullptr, nullptr)) {
            row = gtk_tree_path_get_indices(path)[0];
            auto it = std::find(columns_.begin(), columns_.end(), col);
            if (it != columns_.end()) column = int(it - columns_.begin());
        }
        // A double-click cancels any edit scheduled by its first click, so the row is reported as
        // double-clicked instead of being edited.
        if (e->type == GDK_2BUTTON_PRESS && e->button == 1) {
            if (pendingEdit_) g_source_remove(std::exchange(pendingEdit_, 0));
            if (path) gtk_tree_path_free(path);
            if (row >= 0 && doubleClicked) doubleClicked(row);
            return FALSE;
        }
        // A right click on an unselected row moves the cursor there first; on a selected row the
        // selection stays, so the menu acts on it. The event is consumed so GTK does not change
        // the selection again. The row is -1 below the rows.
        if (e->type == GDK_BUTTON_PRESS && e->button == 3) {
            if (row >= 0 && !model_.isSelected(row)) gtk_tree_view_set_cursor(treeView(), path, nullptr, FALSE);
            if (path) gtk_tree_path_free(path);
            if (rightClicked) rightClicked(row, e);
            return TRUE;
        }
        if (e->type == GDK_BUTTON_PRESS && e->button == 1 && row >= 0 && !sourceTarget_.empty() &&
            model_.isSelected(row) && model_.selectedCount() > 1 &&
            !(e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK))) {
            // A press on one of several selected rows may start a drag of the
            // selection (as in a file manager): the selection stays until the
            // button comes up without a drag, and only then becomes that row.
            holdSelection_ = true;
            heldRow_ = row;
        }
        if (e->type == GDK_BUTTON_PRESS && e->button == 1 && row >= 0 && column >= 0 &&
            model_.column(column).editable && model_.isSelected(row) && model_.selectedCount() == 1 &&
            !(e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK))) {
            // A click into an editable cell of the selected row edits it, unless
            // it turns out to be the first click of a double-click.
            gint doubleClickTime = 250;
            // The 250 ms default is overwritten by the toolkit setting. The timer waits 10 ms
            // longer than that, so a second click comes first.
            g_object_get(gtk_widget_get_settings(tree_), "gtk-double-click-time", &doubleClickTime, nullptr);
            // A newer click replaces any edit still pending.
            if (pendingEdit_) g_source_remove(pendingEdit_);
            pendingRow_ = row;
            pendingColumn_ = column;
            // The timer runs once and clears pendingEdit_ before editing, so later code does not
            // remove a source that has already run.
            pendingEdit_ = g_timeout_add(guint(doubleClickTime) + 10, [](gpointer self) -> gboolean {
                auto* v = static_cast<ListView*>(self);
                v->pendingEdit_ = 0;
                v->editCell(v->pendingRow_, v->pendingColumn_);
                return FALSE;
            }, this);
        }
        if (path) gtk_tree_path_free(path);
        return FALSE;
    });

    // While a selection is held, user clicks cannot change it in GTK; the code's own syncing still
    // can.
    gtk_tree_selection_set_select_function(
        sel,
        [](GtkTreeSelection*, GtkTreeModel*, GtkTreePath*, gboolean, gpointer self) -> gboolean {
            auto* v = static_cast<ListView*>(self);
            return !v->holdSelection_ || v->syncingSelection_;
        },
        this, nullptr);
    connect<gboolean, GtkWidget*, GdkEventButton*>(tree_, "button-release-event", [this](GtkWidget*, GdkEventButton* e) -> gboolean {
        if (e->button != 1 || !holdSelection_) return FALSE;
        holdSelection_ = false;
        // No drag came of it: a plain click, which selects the row alone.
        if (heldRow_ >= 0 && heldRow_ < PK_ROW_STORE(store_)->rows) {
            GtkTreePath* path = gtk_tree_path_new_from_indices(heldRow_, -1);
            gtk_tree_view_set_cursor(treeView(), path, nullptr, FALSE);
            gtk_tree_path_free(path);
        }
        return FALSE;
    });

    // Every model connection is kept in connections_, which the destructor clears first so no
    // handler runs on a dying view.
    connections_.push_back(model.columnsChanged.connect([this] { updateColumns(); }));
    // rows is raised by one before each row_inserted, so GTK's count always matches the rows
    // announced so far. E.g. first 5, count 2 takes rows from n to n+1, then n+2, with inserts at
    // 5 and 6. More than bulkRows at once resets the rows instead.
    connections_.push_back(model.rowsInserted.connect([this](int first, int count) {
        holdDrawing();
        auto* s = PK_ROW_STORE(store_);
        if (count > bulkRows) {
            resetRows();
            return;
        }
        // With icons, the first column is widened for the new rows before GTK lays them out.
        if (iconProvider_) widenFirstColumnFor(first, std::min(count, bulkRows));
        for (int i = first; i < first + count; ++i) {
            ++s->rows;
            GtkTreeIter iter;
            setIter(s, &iter, i);
            GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
            gtk_tree_model_row_inserted(GTK_TREE_MODEL(store_), path, &iter);
            gtk_tree_path_free(path);
        }
    }));
    // Removals are announced at index first, count times, because each deletion moves the later
    // rows up. The loop stops once rows has fallen to first. Selection echoes are suppressed
    // meanwhile, and the model's selection is shown afterwards.
    connections_.push_back(model.rowsRemoved.connect([this](int first, int count) {
        holdDrawing();
        auto* s = PK_ROW_STORE(store_);
        if (count > bulkRows) {
            resetRows();
            return;
        }
        syncingSelection_ = true;
        for (int k = 0; k < count && s->rows > first; ++k) {
            --s->rows;
            GtkTreePath* path = gtk_tree_path_new_from_indices(first, -1);
            gtk_tree_model_row_deleted(GTK_TREE_MODEL(store_), path);
            gtk_tree_path_free(path);
        }
        syncingSelection_ = false;
        showModelSelection();
    }));
    // Changes are clipped to the rows the view knows; a bulk change simply redraws the whole tree.
    connections_.push_back(model.rowsChanged.connect([this](int first, int count) {
        holdDrawing();
        if (count > bulkRows) {
            gtk_widget_queue_draw(tree_);
            return;
        }
        auto* s = PK_ROW_STORE(store_);
        for (int i = first; i < first + count && i < s->rows; ++i) {
            GtkTreeIter iter;
            setIter(s, &iter, i);
            GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
            gtk_tree_model_row_changed(GTK_TREE_MODEL(store_), path, &iter);
            gtk_tree_path_free(path);
        }
    }));
    // A reorder keeps the count but moves rows, so the whole view is rebuilt.
    connections_.push_back(model.rowsReordered.connect([this] {
        holdDrawing();
        resetRows();
    }));
    connections_.push_back(model.selectionChanged.connect([this] {
        holdDrawing();
        showModelSelection();
    }));
    connections_.push_back(model.enabledChanged.connect([this] { gtk_widget_set_sensitive(tree_, model_.enabled()); }));
    // Rows out of range are ignored; a row in range is scrolled to the vertical middle.
    connections_.push_back(model.scrollRequested.connect([this](int row) {
        if (row < 0 || row >= PK_ROW_STORE(store_)->rows) return;
        holdDrawing();
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_scroll_to_cell(treeView(), path, nullptr, TRUE, 0.5f, 0.0f);
        gtk_tree_path_free(path);
    }));
    connections_.push_back(model.focusRequested.connect([this] { gtk_widget_grab_focus(tree_); }));
    // Gives the model the index of the last row at least partly visible, or -1 when nothing is
    // shown. The destructor clears it.
    model.lastVisibleRowQuery = [this] {
        GtkTreePath *start = nullptr, *end = nullptr;
        if (!gtk_tree_view_get_visible_range(treeView(), &start, &end)) return -1;
        int last = gtk_tree_path_get_indices(end)[0];
        gtk_tree_path_free(start);
        gtk_tree_path_free(end);
        return last;
    };
    // fitColumnsRequested passes per-column upper limits; fitColumns applies them.
    connections_.push_back(model.fitColumnsRequested.connect([this](std::vector<int> limits) { fitColumns(limits); }));
    gtk_widget_set_sensitive(tree_, model.enabled());
    // Another font, other character widths.
    connect<void, GtkWidget*, GtkStyle*>(tree_, "style-set", [this](GtkWidget*, GtkStyle*) { advancesKnown_ = false; });
    // The held window goes with the widget's realisation.
    unrealizeHandler_ = connect<void, GtkWidget*>(tree_, "unrealize", [this](GtkWidget*) { releaseDrawing(); });
}

// Model connections go first, then the widget handlers that could call into this object. Taking
// the store out of the view before the unref lets the store be freed.
ListView::~ListView() {
    connections_.clear();
    g_signal_handler_disconnect(tree_, unrealizeHandler_);
    if (gridHandler_) g_signal_handler_disconnect(tree_, gridHandler_);
    // Thaws any held window and removes the frame timers, which point at this object.
    releaseDrawing();
    model_.lastVisibleRowQuery = nullptr;
    // The edit timer also points at this object.
    if (pendingEdit_) g_source_remove(pendingEdit_);
    gtk_tree_view_set_model(treeView(), nullptr);
    g_object_unref(store_);
    g_object_unref(scrolled_);
}

// Freezes the bin window at the first change and arranges its thaw. A timeout fires after twice
// the frame period if changes stop; a high-priority idle fires once changes keep coming past one
// frame period. With 40 ms, a stream of changes is drawn about every 40 ms, and a single change
// after 80 ms.
void ListView::holdDrawing() {
    if (held_) {
        // A frame is due: it is drawn once the change under way is complete
        // (right after a run's step, the furthest from its next one), not by
        // a timer that may fall due together with that step.
        if (!frameNow_ && g_get_monotonic_time() - heldSince_ >= gint64(framePeriod) * 1000)
            frameNow_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer self) -> gboolean {
                auto* v = static_cast<ListView*>(self);
                v->frameNow_ = 0;
                v->releaseDrawing();
                return FALSE;
            }, this, nullptr);
        return;
    }
    // Before realisation there is no bin window and nothing is drawn anyway, so nothing is held.
    if (!gtk_widget_get_realized(tree_)) return;
    GdkWindow* bin = gtk_tree_view_get_bin_window(treeView());
    if (!bin) return;
    // The reference keeps the window until it is thawed; the unrealize handler also releases it.
    held_ = GDK_WINDOW(g_object_ref(bin));
    heldSince_ = g_get_monotonic_time();
    gdk_window_freeze_updates(held_);
    // When no further change comes, the frame is drawn after a while all
    // the same.
    frameEnd_ = g_timeout_add(2 * framePeriod, [](gpointer self) -> gboolean {
        auto* v = static_cast<ListView*>(self);
        v->frameEnd_ = 0;
        v->releaseDrawing();
        return FALSE;
    }, this);
}

// Cancels both pending sources and thaws at most once. With nothing held it only clears the
// timers.
void ListView::releaseDrawing() {
    if (frameEnd_) g_source_remove(std::exchange(frameEnd_, 0));
    if (frameNow_) g_source_remove(std::exchange(frameNow_, 0));
    if (!held_) return;
    GdkWindow* window = std::exchange(held_, nullptr);
    gdk_window_thaw_updates(window);
    g_object_unref(window);
}

void ListView::setGridLines(bool on) {
    // The toolkit draws the horizontal lines row by row, but every vertical
    // line over the whole height of the list, dash by dash, at every expose:
    // millions of dashes per frame in a list of 100 000 rows. The vertical
    // lines are drawn here instead, where the list is exposed, pixel for
    // pixel as the toolkit draws them.
    gtk_tree_view_set_grid_lines(treeView(), on ? GTK_TREE_VIEW_GRID_LINES_HORIZONTAL : GTK_TREE_VIEW_GRID_LINES_NONE);
    // Connected after the default handler, so the lines are drawn over the rows. The handler id is
    // kept so that turning the lines off disconnects it.
    if (on && !gridHandler_)
        gridHandler_ = g_signal_connect_after(tree_, "expose-event", G_CALLBACK(+[](GtkWidget*, GdkEventExpose* e, gpointer self) -> gboolean {
            static_cast<ListView*>(self)->drawVerticalGridLines(e);
            return FALSE;
        }), this);
    else if (!on && gridHandler_)
        g_signal_handler_disconnect(tree_, std::exchange(gridHandler_, 0));
}

// Draws one line at the right edge of each visible column, over the exposed stretch and never past
// the end of the last row.
void ListView::drawVerticalGridLines(GdkEventExpose* event) {
    if (event->window != gtk_tree_view_get_bin_window(treeView())) return;
    const int rows = PK_ROW_STORE(store_)->rows;
    if (rows == 0) return;
    // The lines run from the top of the bin window to the end of the rows.
    GtkTreePath* last = gtk_tree_path_new_from_indices(rows - 1, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(treeView(), last, nullptr, &area);
    gtk_tree_path_free(last);
    int binX = 0, binY = 0;
    gtk_tree_view_convert_tree_to_bin_window_coords(treeView(), 0, 0, &binX, &binY);
    const int height = area.y + area.height - binY;

    gint lineWidth = 1;
    gchar* pattern = nullptr;
    gtk_widget_style_get(tree_, "grid-line-width", &lineWidth, "grid-line-pattern", &pattern, nullptr);
    double dashes[2] = {0, 0};
    // The style's pattern string gives dash and gap lengths from its first two bytes. A one-byte
    // pattern uses that length for both; an empty one draws solid lines.
    if (pattern && pattern[0]) {
        dashes[0] = static_cast<unsigned char>(pattern[0]);
        dashes[1] = pattern[1] ? static_cast<unsigned char>(pattern[1]) : dashes[0];
    }
    g_free(pattern);
    // Only the exposed stretch, begun at a whole period of the dash pattern
    // so the dashes fall where they would from the top.
    const int period = std::max(1, static_cast<int>(dashes[0] + dashes[1]));
    // E.g. period 2, area.y 37: top = (18 - 1) * 2 = 34, a whole period at or above the exposed
    // area. bottom reaches one period below it, but never past the rows.
    const int top = std::max(0, (event->area.y / period - 1) * period);
    const int bottom = std::min(height, event->area.y + event->area.height + period);
    if (bottom <= top) return;

    cairo_t* cr = gdk_cairo_create(event->window);
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, lineWidth);
    // The line coordinates are offset by half a pixel so a one-pixel line covers whole pixels; the
    // dashes start at the same half-pixel offset.
    if (dashes[0] > 0) cairo_set_dash(cr, dashes, 2, 0.5);
    int x = 0;
    for (GtkTreeViewColumn* column : columns_) {
        if (!gtk_tree_view_column_get_visible(column)) continue;
        // x adds up the visible columns' widths, so each line sits in the last pixel column of its
        // column; hidden columns add nothing.
        x += gtk_tree_view_column_get_width(column);
        cairo_move_to(cr, x - 1 + 0.5, top + 0.5);
        cairo_line_to(cr, x - 1 + 0.5, bottom + 0.5);
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
}

void ListView::setAlternatingRows(bool on) { gtk_tree_view_set_rules_hint(treeView(), on); }

// Rebuilds the columns, because the first column gets a pixbuf renderer only while a provider is
// set.
void ListView::setIconProvider(std::function<GdkPixbuf*(int icon)> provider) {
    iconProvider_ = std::move(provider);
    rebuildColumns();
}

void ListView::rebuildColumns() {
    for (GtkTreeViewColumn* c : columns_) gtk_tree_view_remove_column(treeView(), c);
    columns_.clear();
    for (int c = 0; c < model_.columnCount(); ++c) {
        GtkTreeViewColumn* column = gtk_tree_view_column_new();
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_resizable(column, TRUE);
        if (c == 0 && iconProvider_) {
            GtkCellRenderer* pix = gtk_cell_renderer_pixbuf_new();
            // A fixed width: with fixed-height rows only the first row is
            // measured, and a first row without an icon would hide them all.
            gtk_cell_renderer_set_fixed_size(pix, ListIconWidth, -1);
            gtk_tree_view_column_pack_start(column, pix, FALSE);
            gtk_tree_view_column_set_cell_data_func(
                column, pix,
                [](GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel*, GtkTreeIter* iter, gpointer data) {
                    auto* d = static_cast<ListView*>(data);
                    // A negative icon or no provider clears the picture. The background follows
                    // column 0's style, so the icon cell matches the text beside it.
                    int icon = d->model_.rowIcon(rowOf(iter));
                    g_object_set(r, "pixbuf", icon >= 0 && d->iconProvider_ ? d->iconProvider_(icon) : nullptr, nullptr);
                    CellStyle style = d->model_.cellStyle(rowOf(iter), 0);
                    if (style.background != DefaultColour)
                        g_object_set(r, "cell-background", colourText(style.background).c_str(), nullptr);
                    g_object_set(r, "cell-background-set", style.background != DefaultColour, nullptr);
                },
                this, nullptr);
        }
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        gtk_tree_view_column_pack_start(column, text, TRUE);
        // The text cell function finds its column through this ColumnData, which the column's
        // destroy notify deletes.
        auto* data = new ColumnData{this, &model_, &iconProvider_, c, text};
        gtk_tree_view_column_set_cell_data_func(
            column, text,
            [](GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel*, GtkTreeIter* iter, gpointer user) {
                auto* d = static_cast<ColumnData*>(user);
                int row = rowOf(iter);
                std::string utf8 = toUtf8(d->model->cell(row, d->column));
                CellStyle style = d->model->cellStyle(row, d->column);
                g_object_set(r, "text", utf8.c_str(), nullptr);
                if (style.foreground != DefaultColour)
                    g_object_set(r, "foreground", colourText(style.foreground).c_str(), nullptr);
                g_object_set(r, "foreground-set", style.foreground != DefaultColour, nullptr);
                if (style.background != DefaultColour)
                    g_object_set(r, "cell-background", colourText(style.background).c_str(), nullptr);
                g_object_set(r, "cell-background-set", style.background != DefaultColour, nullptr);
            },
            data, [](gpointer d) { delete static_cast<ColumnData*>(d); });
        connect<void, GtkCellRendererText*, gchar*, gchar*>(
            text, "edited", [this, c](GtkCellRendererText* r, gchar* path, gchar* newText) {
                g_object_set(r, "editable", FALSE, nullptr);
                editing_ = false;
                int row = std::atoi(path);
                if (cellEdited) cellEdited(row, c, fromUtf8(newText));
                if (editingEnded) editingEnded();
            });
        connect<void, GtkCellRenderer*>(text, "editing-canceled", [this](GtkCellRenderer* r) {
            g_object_set(r, "editable", FALSE, nullptr);
            editing_ = false;
            if (editingEnded) editingEnded();
        });
        connect<void, GtkCellRenderer*, GtkCellEditable*, gchar*>(
            text, "editing-started", [this](GtkCellRenderer*, GtkCellEditable*, gchar*) {
                editing_ = true;
                if (editingStarted) editingStarted();
            });
        connect<void, GtkTreeViewColumn*>(column, "clicked", [this, c](GtkTreeViewColumn*) {
            if (headerClicked) headerClicked(c);
        });
        gtk_tree_view_append_column(treeView(), column);
        columns_.push_back(column);
    }
    // Fixed-height mode needs every column to use fixed sizing, as set above.
    gtk_tree_view_set_fixed_height_mode(treeView(), TRUE);
    updateColumns();
}

// If the column count changed, rebuildColumns runs and calls back here. Otherwise titles, widths,
// alignment and sort indicators are updated in place, and a width below 1 is passed as 1.
void ListView::updateColumns() {
    if (int(columns_.size()) != model_.columnCount()) {
        rebuildColumns();
        return;
    }
    for (int c = 0; c < model_.columnCount(); ++c) {
        const ColumnInfo& info = model_.column(c);
        GtkTreeViewColumn* column = columns_[c];
        gtk_tree_view_column_set_title(column, toUtf8(info.header).c_str());
        gtk_tree_view_column_set_fixed_width(column, std::max(info.width, 1));
        gtk_tree_view_column_set_clickable(column, info.clickable);
        gtk_tree_view_column_set_alignment(column, info.align == Align::Right ? 1.0f : 0.0f);
        gtk_tree_view_column_set_sort_indicator(column, info.sort != SortIndicator::None);
        if (info.sort != SortIndicator::None)
            gtk_tree_view_column_set_sort_order(column, info.sort == SortIndicator::Ascending ? GTK_SORT_ASCENDING
                                                                                              : GTK_SORT_DESCENDING);
        // The alignment is set on text renderers only; the icon renderer in column 0 keeps its
        // own.
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        for (GList* l = cells; l; l = l->next)
            if (GTK_IS_CELL_RENDERER_TEXT(l->data))
                g_object_set(l->data, "xalign", info.align == Align::Right ? 1.0f : 0.0f, nullptr);
        g_list_free(cells);
    }
}

// The model is taken off the view while rows and stamp change, so GTK never meets a new count
// without notice, and the new stamp invalidates every old iterator. Selection echoes are
// suppressed meanwhile, and the model's selection is shown again afterwards.
void ListView::resetRows() {
    syncingSelection_ = true;
    gtk_tree_view_set_model(treeView(), nullptr);
    auto* s = PK_ROW_STORE(store_);
    s->rows = model_.rowCount();
    ++s->stamp;
    gtk_tree_view_set_model(treeView(), GTK_TREE_MODEL(store_));
    syncingSelection_ = false;
    // Taking the model away clears the columns' sort indicators.
    for (int c = 0; c < int(columns_.size()) && c < model_.columnCount(); ++c)
        gtk_tree_view_column_set_sort_indicator(columns_[c], model_.column(c).sort != SortIndicator::None);
    showModelSelection();
}

// Pushes the model's current row and selection into the view. The cursor is set before the
// selected rows are added, because moving the cursor changes GTK's selection.
void ListView::showModelSelection() {
    syncingSelection_ = true;
    GtkTreeSelection* sel = gtk_tree_view_get_selection(treeView());
    gtk_tree_selection_unselect_all(sel);
    int current = model_.current();
    if (current >= 0 && current < PK_ROW_STORE(store_)->rows) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(current, -1);
        gtk_tree_view_set_cursor(treeView(), path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    for (int row : model_.selectedRows()) {
        // The loop ends at the first row past the view's count; any rows after it are not shown as
        // selected.
        if (row >= PK_ROW_STORE(store_)->rows) break;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_selection_select_path(sel, path);
        gtk_tree_path_free(path);
    }
    syncingSelection_ = false;
}

// Collects GTK's selected rows and cursor row (-1 if there is none) and hands them to the model in
// one call.
void ListView::readViewSelection() {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(treeView());
    GList* paths = gtk_tree_selection_get_selected_rows(sel, nullptr);
    std::vector<int> rows;
    for (GList* l = paths; l; l = l->next) rows.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(l->data))[0]);
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(treeView(), &cursor, nullptr);
    int cursorRow = cursor ? gtk_tree_path_get_indices(cursor)[0] : -1;
    if (cursor) gtk_tree_path_free(cursor);
    model_.setSelectionFromView(rows, cursorRow);
}

// x and y are in the coordinates gtk_tree_view_get_path_at_pos takes; the result is -1 when no row
// is there.
int ListView::rowAt(int x, int y) const {
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(treeView(), x, y, &path, nullptr, nullptr, nullptr)) return -1;
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

// Checks row, column and editability again, since the call may come from the timer after the list
// changed. The text renderer is made editable only for this edit; the edited and canceled handlers
// turn it off.
void ListView::editCell(int row, int column) {
    if (row < 0 || row >= PK_ROW_STORE(store_)->rows || column < 0 || column >= int(columns_.size())) return;
    if (!model_.column(column).editable) return;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(columns_[column]));
    GtkCellRenderer* text = nullptr;
    for (GList* l = cells; l; l = l->next)
        if (GTK_IS_CELL_RENDERER_TEXT(l->data)) text = GTK_CELL_RENDERER(l->data);
    g_list_free(cells);
    if (!text) return;
    g_object_set(text, "editable", TRUE, nullptr);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_widget_grab_focus(tree_);
    // The final TRUE opens the editor at once on that cell.
    gtk_tree_view_set_cursor_on_cell(treeView(), path, columns_[column], text, TRUE);
    gtk_tree_path_free(path);
}

std::vector<int> ListView::naturalWidths() const {
    // Every cell is measured by its characters' advance widths; only the few
    // widest by that measure are laid out by Pango, which also counts
    // kerning. So a fit costs a sum per cell, however long the list.
    constexpr std::size_t candidates = 8;
    PangoLayout* layout = gtk_widget_create_pango_layout(tree_, nullptr);
    auto pixelWidth = [layout](std::string_view latin9) {
        int w = 0, h = 0;
        pango_layout_set_text(layout, toUtf8(latin9).c_str(), -1);
        pango_layout_get_pixel_size(layout, &w, &h);
        return w;
    };
    const std::array<int, 256>& advance = advances();
    std::vector<int> widths;
    const int rows = model_.rowCount();
    for (int c = 0; c < model_.columnCount(); ++c) {
        // The lower bound is the header's width plus 14 pixels. Cells get 10 pixels of padding,
        // and the icon column gets 20 more.
        int widest = pixelWidth(model_.column(c).header) + 14;
        // The rows with the widest estimates, narrowest first.
        std::vector<std::pair<long, int>> best;
        for (int r = 0; r < rows; ++r) {
            std::string_view cell = model_.cellText(r, c);
            if (cell.empty()) continue;
            long estimate = 0;
            for (unsigned char ch : cell) estimate += advance[ch];
            // best stays sorted ascending and holds at most candidates entries. A new estimate
            // enters only if it beats the smallest, which is then dropped: with eight entries
            // whose smallest is 500, 480 is skipped and 620 replaces the 500 entry.
            if (best.size() == candidates && estimate <= best.front().first) continue;
            if (best.size() == candidates) best.erase(best.begin());
            best.insert(std::upper_bound(best.begin(), best.end(), std::pair{estimate, r}), {estimate, r});
        }
        for (const auto& [estimate, r] : best) widest = std::max(widest, pixelWidth(model_.cellText(r, c)) + 10);
        if (c == 0 && iconProvider_) widest += 20;
        widths.push_back(widest);
    }
    g_object_unref(layout);
    return widths;
}

// Measures each byte from 32 to 255 once, converted with toUtf8 as the cells are, in Pango units
// rather than pixels. Bytes below 32 get the width of '?'. The style-set handler clears the cache.
const std::array<int, 256>& ListView::advances() const {
    if (advancesKnown_) return advances_;
    PangoLayout* layout = gtk_widget_create_pango_layout(tree_, nullptr);
    for (int c = 32; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        int w = 0, h = 0;
        pango_layout_set_text(layout, toUtf8(std::string_view(&ch, 1)).c_str(), -1);
        pango_layout_get_size(layout, &w, &h);
        advances_[c] = w;
    }
    for (int c = 0; c < 32; ++c) advances_[c] = advances_['?'];
    g_object_unref(layout);
    advancesKnown_ = true;
    return advances_;
}

void ListView::widenFirstColumnFor(int first, int count) {
    if (model_.columnCount() == 0) return;
    const std::array<int, 256>& advance = advances();
    // The cell's padding and focus line, and the place of the icon in front
    // (every row keeps it, so the texts line up).
    constexpr int extra = 10 + ListIconWidth;
    int needed = model_.column(0).width;
    PangoLayout* layout = nullptr;
    for (int r = first; r < first + count && r < model_.rowCount(); ++r) {
        std::string_view cell = model_.cellText(r, 0);
        if (cell.empty()) continue;
        // Most rows (a run's "Comnd:", "Return:") fit by their characters'
        // widths with room to spare; only the others are laid out.
        long estimate = 0;
        for (unsigned char ch : cell) estimate += advance[ch];
        // The estimate is in Pango units. Adding 5 per cent and 4 pixels makes it a generous
        // guess, so only rows that might not fit are laid out. E.g. 102400 units: 102400 * 21 / 20
        // / 1024 = 105, plus 4 plus extra, compared with needed.
        if (estimate * 21 / 20 / PANGO_SCALE + 4 + extra <= needed) continue;
        // The layout is created only when some row needs one.
        if (!layout) layout = gtk_widget_create_pango_layout(tree_, nullptr);
        int w = 0, h = 0;
        pango_layout_set_text(layout, toUtf8(cell).c_str(), -1);
        pango_layout_get_pixel_size(layout, &w, &h);
        needed = std::max(needed, w + extra);
    }
    if (layout) g_object_unref(layout);
    // Only widens; a smaller result leaves the width as it is.
    if (needed > model_.column(0).width) model_.setColumnWidth(0, needed);
}

// Uses the tree's visible width once it is realised and allocated; a width of 0 or 1 counts as not
// yet allocated.
int ListView::visibleWidth() const {
    if (gtk_widget_get_realized(tree_)) {
        GdkRectangle visible;
        gtk_tree_view_get_visible_rect(treeView(), &visible);
        if (visible.width > 1) return visible.width;
    }
    // Not laid out yet: the window's width, less the list's frame and
    // scroll bar.
    GtkWidget* top = gtk_widget_get_toplevel(scrolled_);
    int width = 0, height = 0;
    if (GTK_IS_WINDOW(top)) gtk_window_get_size(GTK_WINDOW(top), &width, &height);
    // With no toplevel window this gives -30, which fitColumns raises to minimumFitWidth.
    return width - 30;
}

// Each column gets its natural width, capped by the visible width (at least minimumFitWidth) and
// by its limit when that is positive. E.g. natural 400, list 300 wide, limit 250 gives 250; a
// limit of 0 means none.
void ListView::fitColumns(const std::vector<int>& limits) {
    std::vector<int> widths = naturalWidths();
    // A column wider than the list would push the others and its own
    // header out of sight.
    const int widest = std::max(visibleWidth(), minimumFitWidth);
    for (int c = 0; c < int(widths.size()); ++c) {
        int w = std::min(widths[c], widest);
        if (c < int(limits.size()) && limits[c] > 0) w = std::min(w, limits[c]);
        model_.setColumnWidth(c, w);
    }
}

// The target is kept in sourceTarget_; the press handler uses held selections only while it is not
// empty. Drags are offered within the same application only.
void ListView::enableDragSource(const std::string& target, GdkDragAction actions) {
    sourceTarget_ = target;
    GtkTargetEntry entry{const_cast<gchar*>(sourceTarget_.c_str()), GTK_TARGET_SAME_APP, 0};
    gtk_tree_view_enable_model_drag_source(treeView(), GDK_BUTTON1_MASK, &entry, 1, actions);
    connect<void, GtkWidget*, GdkDragContext*>(tree_, "drag-begin", [this](GtkWidget*, GdkDragContext*) {
        // A starting drag cancels any pending edit and ends the selection hold, so the whole
        // selection is dragged.
        if (pendingEdit_) g_source_remove(std::exchange(pendingEdit_, 0));
        holdSelection_ = false; // the selection goes with the drag as it is
        if (dragBegan) dragBegan(model_.current());
    });
    connect<void, GtkWidget*, GdkDragContext*>(tree_, "drag-end", [this](GtkWidget*, GdkDragContext*) {
        if (dragEnded) dragEnded();
    });
}

void ListView::enableDropTarget(const std::vector<std::string>& targets, GdkDragAction actions) {
    dropTargets_ = targets;
    std::vector<GtkTargetEntry> entries;
    for (std::string& t : dropTargets_) entries.push_back({const_cast<gchar*>(t.c_str()), GTK_TARGET_SAME_APP, 0});
    gtk_tree_view_enable_model_drag_dest(treeView(), entries.data(), gint(entries.size()), actions);
    connect<void, GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint>(
        tree_, "drag-data-received",
        [this](GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint, guint time) {
            // Stopping the signal keeps GtkTreeView's own handler from running. The drop is
            // reported with the row under the pointer (-1 below the rows), the target name and
            // whether it is a move.
            g_signal_stop_emission_by_name(tree_, "drag-data-received");
            GtkTreePath* path = nullptr;
            int row = -1;
            int bx = 0, by = 0;
            gtk_tree_view_convert_widget_to_bin_window_coords(treeView(), x, y, &bx, &by);
            if (gtk_tree_view_get_path_at_pos(treeView(), bx, by, &path, nullptr, nullptr, nullptr)) {
                row = gtk_tree_path_get_indices(path)[0];
                gtk_tree_path_free(path);
            }
            std::string target = GlibText(gdk_atom_name(gtk_selection_data_get_target(data))).str();
            bool move = gdk_drag_context_get_selected_action(context) == GDK_ACTION_MOVE;
            // The drop is finished as a success without deleting at the source, before dropped is
            // called; a move is left to the dropped handler.
            gtk_drag_finish(context, TRUE, FALSE, time);
            if (dropped) dropped(target, row, move);
        });
}

} // namespace pk::ui
