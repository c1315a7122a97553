/*
 * Builds the chart panel's GTK widgets and keeps a picture of the protocol's series up to date.
 * Feed changes go through schedule(): a low-priority timer waits out the redraw interval and then
 * sets ready_, so the next change refreshes from an idle right after the write, with a fallback
 * timer for when no write comes. refresh() reads the series again, only the changed rows where it
 * can, and marks the picture stale. expose() draws into the cached image surface only when the
 * picture is stale or resized, then paints the cache with the crosshair on top. Zoom and pan first
 * freeze automatic ranges and work through the mapping of the last drawn picture.
 */
#include "chart/view/chart_panel.h"

#include "base/text.h"
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace pk::chart {

namespace {

// The order matches the combo indices used by readChoices and setSelection: 0 rows, 1 X-Y, 2 list
// query.
const std::vector<std::string> modeNames = {"Zeilen", "X-Y", "Liste (Abfrage)"};

// A number for the pointer line: up to six significant digits, decimal
// comma, never the user's locale.
std::string valueText(double v) {
    // g_ascii_formatd always writes a point, so the replacement gives the comma: 3.14159265
    // becomes "3.14159", then "3,14159"; 1.5e-7 becomes "1,5e-07".
    char buffer[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_formatd(buffer, sizeof buffer, "%.6g", v);
    return replaceAll(buffer, ".", ",");
}

// Copies an RGB24 image surface into a new pixbuf without alpha, three bytes per pixel; the caller
// owns the result. Each cairo pixel is a native-endian 32-bit word with red in bits 16 to 23,
// green 8 to 15 and blue 0 to 7, so reading whole words and shifting works on either byte order.
GdkPixbuf* pixbufOf(cairo_surface_t* surface) {
    // Pending drawing must reach the pixel data before it is read.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    int srcStride = cairo_image_surface_get_stride(surface);
    unsigned char* dst = gdk_pixbuf_get_pixels(pb);
    int dstStride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < h; ++y) {
        // Each row start uses its own buffer's stride, since either buffer may pad its rows beyond
        // the pixel width.
        const guint32* s = reinterpret_cast<const guint32*>(src + y * srcStride);
        unsigned char* d = dst + y * dstStride;
        for (int x = 0; x < w; ++x) {
            d[3 * x] = (s[x] >> 16) & 0xff;
            d[3 * x + 1] = (s[x] >> 8) & 0xff;
            d[3 * x + 2] = s[x] & 0xff;
        }
    }
    return pb;
}

} // namespace

// Lays out the row of choices, the drawing area and the status line, connects the handlers, and
// ends with readChoices, which reads and shows the first picture.
ChartPanel::ChartPanel(const ListModel& protocol, std::function<bool()> tableLayout)
    : feed_(protocol), tableLayout_(std::move(tableLayout)) {
    box_ = gtk_vbox_new(FALSE, 2);
    // The panel holds its own reference to the box, so the box survives being removed from a
    // parent; the destructor drops it.
    g_object_ref_sink(box_);
    GtkWidget* row = gtk_hbox_new(FALSE, 4);
    gtk_container_set_border_width(GTK_CONTAINER(row), 3);
    mode_ = ui::comboBox(modeNames, 0, "Zeilen: Spalten \xfc" "ber der Zeilennummer; X-Y: Spalten \xfc"
                                       "ber der X-Spalte; Liste: Antworten einer Abfrage \xfc" "ber der Zeit");
    columns_ = ui::entry("");
    ui::setTooltip(columns_, "Spalten nach \xdc" "berschrift oder Nummer, getrennt mit ';' (leer: alle mit Zahlen); "
                             "in der Liste: die Abfrage");
    gtk_entry_set_width_chars(GTK_ENTRY(columns_), 14);
    xColumn_ = ui::entry("1");
    ui::setTooltip(xColumn_, "X-Spalte nach \xdc" "berschrift oder Nummer");
    gtk_entry_set_width_chars(GTK_ENTRY(xColumn_), 5);
    auto_ = ui::button("Auto", "Bereich wieder den Daten folgen lassen (Doppelklick ins Bild)");
    copy_ = ui::button("Kopieren", "Bild ins Clipboard");
    export_ = ui::button("Export...", "Bild als PNG, SVG oder PDF speichern");
    gtk_widget_set_name(mode_, "chart_mode");
    gtk_widget_set_name(columns_, "chart_columns");
    gtk_widget_set_name(xColumn_, "chart_x");
    gtk_widget_set_name(auto_, "chart_auto");
    gtk_widget_set_name(copy_, "chart_copy");
    gtk_widget_set_name(export_, "chart_export");
    gtk_box_pack_start(GTK_BOX(row), mode_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), ui::label("Spalten:"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), columns_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row), ui::label("X:"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), xColumn_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), auto_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), copy_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), export_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box_), row, FALSE, FALSE, 0);

    area_ = gtk_drawing_area_new();
    gtk_widget_set_name(area_, "chart_area");
    gtk_widget_set_size_request(area_, 200, 120);
    gtk_widget_set_double_buffered(area_, FALSE); // see expose()
    // A drawing area gets none of these events by default; without the masks the pan, zoom and
    // crosshair handlers would never run.
    gtk_widget_add_events(area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_SCROLL_MASK | GDK_LEAVE_NOTIFY_MASK);
    gtk_box_pack_start(GTK_BOX(box_), area_, TRUE, TRUE, 0);
    status_ = ui::label("");
    gtk_widget_set_name(status_, "chart_status");
    gtk_misc_set_padding(GTK_MISC(status_), 4, 2);
    gtk_box_pack_start(GTK_BOX(box_), status_, FALSE, FALSE, 0);
    gtk_widget_show_all(box_);

    ui::onChanged(mode_, [this] { readChoices(); });
    ui::onChanged(columns_, [this] { readChoices(); });
    ui::onChanged(xColumn_, [this] { readChoices(); });
    ui::onClicked(auto_, [this] { resetView(); });
    ui::onClicked(copy_, [this] { copyToClipboard(); });
    ui::onClicked(export_, [this] { exportDialog(); });

    ui::connect<gboolean, GtkWidget*, GdkEventExpose*>(area_, "expose-event",
                                                          [this](GtkWidget*, GdkEventExpose* e) -> gboolean { return expose(e); });
    ui::connect<gboolean, GtkWidget*, GdkEventMotion*>(area_, "motion-notify-event",
                                                          [this](GtkWidget*, GdkEventMotion* e) -> gboolean {
        if (dragging_) {
            // Panning: the values under the pointer follow it.
            double dx = mapping_.toValueX(dragX_) - mapping_.toValueX(e->x);
            double dy = mapping_.toValueY(dragY_) - mapping_.toValueY(e->y);
            // Automatic ranges become the fixed ranges now shown before shifting. The drag start
            // then moves to the pointer, so each event pans only by the step since the previous
            // one.
            fixRanges();
            picture_.view.x = panRange(picture_.view.x, dx);
            picture_.view.y = panRange(picture_.view.y, dy);
            dragX_ = e->x;
            dragY_ = e->y;
            stale_ = true;
        }
        // The crosshair and status follow the pointer while dragging too; pointAt also redraws a
        // stale picture, so the mapping used by the next motion event is current.
        pointAt(e->x, e->y);
        return TRUE;
    });
    ui::connect<gboolean, GtkWidget*, GdkEventCrossing*>(area_, "leave-notify-event",
                                                            [this](GtkWidget*, GdkEventCrossing*) -> gboolean {
        // Returning FALSE lets other handlers see the leave as well.
        pointer_ = false;
        gtk_widget_queue_draw(area_);
        return FALSE;
    });
    ui::connect<gboolean, GtkWidget*, GdkEventButton*>(area_, "button-press-event",
                                                          [this](GtkWidget*, GdkEventButton* e) -> gboolean {
        // Only the left button pans or resets; other buttons are passed on.
        if (e->button != 1) return FALSE;
        // GTK delivers a plain press before the double-click event, so the first press starts a
        // drag that the double click cancels before it resets the ranges.
        if (e->type == GDK_2BUTTON_PRESS) {
            dragging_ = false;
            resetView();
        } else if (e->type == GDK_BUTTON_PRESS) {
            dragging_ = true;
            dragX_ = e->x;
            dragY_ = e->y;
        }
        return TRUE;
    });
    ui::connect<gboolean, GtkWidget*, GdkEventButton*>(area_, "button-release-event",
                                                          [this](GtkWidget*, GdkEventButton*) -> gboolean {
        dragging_ = false;
        return TRUE;
    });
    ui::connect<gboolean, GtkWidget*, GdkEventScroll*>(area_, "scroll-event", [this](GtkWidget*, GdkEventScroll* e) -> gboolean {
        // Up shrinks the range to 0.8, down widens it by 1.25, so one step each way cancels out
        // (0.8 × 1.25 = 1). Other directions return FALSE and are passed on.
        double factor = e->direction == GDK_SCROLL_UP ? 0.8 : e->direction == GDK_SCROLL_DOWN ? 1.25 : 1.0;
        if (factor == 1.0) return FALSE;
        // Ctrl zooms the x axis only, Shift the y axis only.
        bool onlyX = e->state & GDK_CONTROL_MASK, onlyY = e->state & GDK_SHIFT_MASK;
        // With both Ctrl and Shift held, neither axis zooms, but the ranges are still frozen.
        zoomAt(e->x, e->y, factor, !onlyY, !onlyX);
        return TRUE;
    });
    ui::connect<void, GtkWidget*>(area_, "map", [this](GtkWidget*) {
        // schedule() does nothing while the area is unmapped, so changes made while hidden are
        // picked up here once it is shown.
        if (feed_.dirty()) schedule();
    });

    // Every change notification goes to schedule, which ignores it while a timer, fallback, idle
    // or ready state is already pending.
    feed_.onDirty = [this] { schedule(); };
    // This acts only in the ready state that follows the interval timer: it cancels the fallback
    // and refreshes from an idle. Earlier writes are left to the timer.
    feed_.onChange = [this] {
        if (!ready_ || idle_) return;
        ready_ = false;
        if (fallback_) g_source_remove(fallback_);
        fallback_ = 0;
        // Right after the handler that wrote, before anything else waits.
        idle_ = g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer self) -> gboolean {
            auto* panel = static_cast<ChartPanel*>(self);
            // The id is cleared before refresh, because refresh calls stopTimers, and this source
            // already ends by returning FALSE.
            panel->idle_ = 0;
            panel->refresh();
            return FALSE;
        }, this, nullptr);
    };
    readChoices();
}

// The timers go first, because their callbacks hold a raw pointer to this panel.
ChartPanel::~ChartPanel() {
    stopTimers();
    if (cache_) cairo_surface_destroy(cache_);
    gtk_widget_destroy(box_);
    g_object_unref(box_);
}

// The columns field holds the query in list mode and a column list otherwise. The X field counts
// only in X-Y mode, so text left in the disabled field does not change the selection in other
// modes.
void ChartPanel::readChoices() {
    ChartSelection s;
    int mode = gtk_combo_box_get_active(GTK_COMBO_BOX(mode_));
    s.mode = mode == 1 ? ChartMode::XY : mode == 2 ? ChartMode::ListQuery : ChartMode::Rows;
    std::string columns = ui::text(columns_);
    if (s.mode == ChartMode::ListQuery)
        s.query = trimBlanks(columns);
    else
        s.columns = splitChoice(columns);
    if (s.mode == ChartMode::XY) s.xColumn = trimBlanks(ui::text(xColumn_));
    gtk_widget_set_sensitive(xColumn_, s.mode == ChartMode::XY);
    // Same selection, nothing new in the feed, and series present: nothing to read again.
    if (s == selection_ && !feed_.dirty() && !picture_.series.empty()) return;
    selection_ = s;
    // A new selection drops any zoom or pan, because the old ranges belong to other data.
    picture_.view = ChartView{};
    refresh();
}

// Setting the combo and the fields fires their changed handlers, each calling readChoices on a
// partly updated state; the final call sees all of them. The X field keeps its old text when the
// selection has no X column.
void ChartPanel::setSelection(const ChartSelection& selection) {
    int mode = selection.mode == ChartMode::XY ? 1 : selection.mode == ChartMode::ListQuery ? 2 : 0;
    gtk_combo_box_set_active(GTK_COMBO_BOX(mode_), mode);
    ui::setText(columns_, selection.mode == ChartMode::ListQuery ? selection.query : join(selection.columns, ";"));
    if (!selection.xColumn.empty()) ui::setText(xColumn_, selection.xColumn);
    readChoices();
}

void ChartPanel::schedule() {
    // Any pending stage of a redraw absorbs further changes, so a burst of writes leads to one
    // timer.
    if (timer_ || fallback_ || idle_ || ready_) return;
    // Hidden: stay stale; showing the panel schedules again.
    if (!gtk_widget_get_mapped(area_)) return;
    // A picture that took long waits longer for the next one: the pictures
    // take at most about a hundredth of the time, whatever the size of the
    // table and the speed of the machine.
    const int interval = std::clamp(static_cast<int>(drawTime_ * 100), redrawInterval, longestRedrawInterval);
    timer_ = g_timeout_add_full(G_PRIORITY_LOW, interval, [](gpointer self) -> gboolean {
        auto* panel = static_cast<ChartPanel*>(self);
        panel->timer_ = 0;
        // Wait for the next write; if none comes soon, draw anyway.
        panel->ready_ = true;
        // If no write arrives within a third of the shortest interval (100 ms), this ends the wait
        // and refreshes anyway.
        panel->fallback_ = g_timeout_add_full(G_PRIORITY_LOW, redrawInterval / 3, [](gpointer self) -> gboolean {
            auto* panel = static_cast<ChartPanel*>(self);
            panel->fallback_ = 0;
            panel->ready_ = false;
            panel->refresh();
            return FALSE;
        }, panel, nullptr);
        return FALSE;
    }, this, nullptr);
}

void ChartPanel::stopTimers() {
    // Ids are zeroed so that schedule and onChange see no pending source; clearing ready_ also
    // ends any wait for a write.
    for (guint* id : {&timer_, &fallback_, &idle_})
        if (*id) {
            g_source_remove(*id);
            *id = 0;
        }
    ready_ = false;
}

// Reads the series, records what they were read for, and marks the picture stale; drawing happens
// later in expose, or at once in pointAt.
void ChartPanel::refresh() {
    stopTimers();
    // Without a layout callback, the table layout is assumed.
    bool table = tableLayout_ ? tableLayout_() : true;
    // A run writes a cell at a time: then only the rows written are read
    // again, not the whole table.
    bool updated = !feed_.structural() && table && table == readTable_ && selection_ == readSelection_ &&
                   (feed_.changedLast() < feed_.changedFirst() ||
                    updateSeries(picture_.series, feed_.list(), selection_, feed_.changedFirst(), feed_.changedLast()));
    if (!updated) picture_.series = extractSeries(feed_.list(), table, selection_, feed_.arrival());
    readTable_ = table;
    readSelection_ = selection_;
    feed_.take();
    picture_.xTitle = chartXTitle(feed_.list(), table, selection_);
    // Whole-number x values apply only to row numbers in the table layout.
    picture_.wholeX = table && selection_.mode == ChartMode::Rows;
    stale_ = true;
    // Updates the status line for the new data under a pointer that has not moved.
    if (pointer_) pointAt(pointerX_, pointerY_);
    gtk_widget_queue_draw(area_);
}

// Keeps the series; only the ranges change, so the picture is just marked stale and queued for
// drawing.
void ChartPanel::resetView() {
    picture_.view = ChartView{};
    stale_ = true;
    gtk_widget_queue_draw(area_);
}

// Zoom and pan thus start from what the user sees; afterwards the ranges stop following new data
// until resetView.
void ChartPanel::fixRanges() {
    if (picture_.view.autoX) picture_.view.x = shownRangeX(picture_.view, picture_.series);
    if (picture_.view.autoY) picture_.view.y = shownRangeY(picture_.view, picture_.series);
    picture_.view.autoX = picture_.view.autoY = false;
}

// The fixed point is the value under the pointer, taken from the last picture's mapping; pointAt
// then redraws at once, so the mapping matches the new ranges.
void ChartPanel::zoomAt(double px, double py, double factor, bool xAxis, bool yAxis) {
    fixRanges();
    if (xAxis) picture_.view.x = zoomRange(picture_.view.x, factor, mapping_.toValueX(px));
    if (yAxis) picture_.view.y = zoomRange(picture_.view.y, factor, mapping_.toValueY(py));
    stale_ = true;
    pointAt(px, py);
}

void ChartPanel::redrawPicture(int width, int height) {
    // The cache is reused when its size still fits and recreated otherwise; the mapping comes from
    // this very drawing, so pointer lookups match the cache.
    if (cache_ && (cairo_image_surface_get_width(cache_) != width || cairo_image_surface_get_height(cache_) != height)) {
        cairo_surface_destroy(cache_);
        cache_ = nullptr;
    }
    if (!cache_) cache_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(cache_);
    mapping_ = drawChart(cr, picture_, width, height);
    cairo_destroy(cr);
    stale_ = false;
    ++redraws_;
}

bool ChartPanel::expose(GdkEventExpose* event) {
    GtkAllocation a;
    gtk_widget_get_allocation(area_, &a);
    // Areas narrower or lower than 2 pixels are skipped.
    if (a.width < 2 || a.height < 2) return TRUE;
    const std::int64_t started = g_get_monotonic_time();
    bool drawn = false;
    // The size is checked as well, because a resize does not set stale_.
    if (stale_ || !cache_ || cairo_image_surface_get_width(cache_) != a.width ||
        cairo_image_surface_get_height(cache_) != a.height) {
        redrawPicture(a.width, a.height);
        drawn = true;
    }
    GdkWindow* window = gtk_widget_get_window(area_);
    const bool crosshair = pointer_ && mapping_.inside(pointerX_, pointerY_);
    // The area is not double-buffered: a picture goes straight onto the
    // window, which spares the X server an off-screen copy of the whole
    // area on every picture of a run. Only with the crosshair on top are
    // both put together off screen first, so that the lines do not flicker.
    if (crosshair) gdk_window_begin_paint_region(window, event->region);
    cairo_t* cr = gdk_cairo_create(window);
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);
    cairo_set_source_surface(cr, cache_, 0, 0);
    cairo_paint(cr);
    if (crosshair) {
        // The crosshair, and a ring on the point it found.
        cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.7);
        cairo_set_line_width(cr, 1.0);
        // Floor plus 0.5 puts the 1-pixel lines on pixel centres: a pointer at 103.7 draws at
        // 103.5 and covers pixel 103 only, instead of blurring over two.
        double x = std::floor(pointerX_) + 0.5, y = std::floor(pointerY_) + 0.5;
        cairo_move_to(cr, mapping_.left, y);
        cairo_line_to(cr, mapping_.left + mapping_.width, y);
        cairo_move_to(cr, x, mapping_.top);
        cairo_line_to(cr, x, mapping_.top + mapping_.height);
        cairo_stroke(cr);
        // This uses the same 20 as pointAt, so the ring and the status line name the same point.
        auto hit = nearestPoint(picture_.series, mapping_, pointerX_, pointerY_, 20);
        if (hit) {
            Rgb c = seriesColour(hit->series);
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_set_line_width(cr, 2.0);
            cairo_arc(cr, mapping_.toPixelX(hit->x), mapping_.toPixelY(hit->y), 5, 0, 2 * M_PI);
            cairo_stroke(cr);
        }
    }
    cairo_destroy(cr);
    if (crosshair) gdk_window_end_paint(window);
    if (drawn) {
        // Monotonic time is in microseconds; divided by 1000 it gives milliseconds. Times are
        // recorded only for redraws, and only the latest 16 are kept.
        drawTime_ = (g_get_monotonic_time() - started) / 1000.0;
        if (drawTimes_.size() >= 16) drawTimes_.erase(drawTimes_.begin());
        drawTimes_.push_back(drawTime_);
    }
    return TRUE;
}

// Sorts a copy, so drawTimes_ keeps its arrival order for dropping the oldest. With an even count
// it takes the upper middle: {2, 3, 5, 9} gives 5.
double ChartPanel::drawMilliseconds() const {
    if (drawTimes_.empty()) return 0;
    std::vector<double> t = drawTimes_;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A stale picture is redrawn first when the area is realized, so the lookup uses the current
// mapping. The status names the nearest point within 20; otherwise the coordinates under the
// pointer inside the plot; otherwise it stays empty.
void ChartPanel::pointAt(double x, double y) {
    pointer_ = true;
    pointerX_ = x;
    pointerY_ = y;
    std::string text;
    if (stale_ && gtk_widget_get_realized(area_)) {
        GtkAllocation a;
        gtk_widget_get_allocation(area_, &a);
        if (a.width > 1 && a.height > 1) redrawPicture(a.width, a.height);
    }
    if (auto hit = nearestPoint(picture_.series, mapping_, x, y, 20)) {
        const Series& s = picture_.series[hit->series];
        // rows maps a point's index to its row in the protocol list.
        int row = s.rows[hit->point];
        bool table = tableLayout_ ? tableLayout_() : true;
        if (table) {
            // The table layout labels the row by its first cell; the other layout uses a one-based
            // row number, with x in seconds.
            text = "Zeile " + trimBlanks(feed_.list().cell(row, 0)) + ", Spalte " + s.name + ": " + valueText(hit->y);
            if (selection_.mode == ChartMode::XY) text += " (X " + valueText(hit->x) + ")";
        } else {
            text = "Zeile " + std::to_string(row + 1) + ", " + s.name + ": " + valueText(hit->y) + " nach " +
                   valueText(hit->x) + " s";
        }
    } else if (mapping_.inside(x, y)) {
        text = "X " + valueText(mapping_.toValueX(x)) + ", Y " + valueText(mapping_.toValueY(y));
    }
    // The label is set only when its text changed.
    if (text != status_text_) {
        status_text_ = text;
        ui::setLabelText(status_, text);
    }
    gtk_widget_queue_draw(area_);
}

std::string ChartPanel::status() const { return status_text_; }

std::string ChartPanel::exportTo(const std::string& path, int width, int height) const {
    ImageFormat format;
    // Unknown extensions are rejected before any file is written.
    if (!imageFormatFor(path, format)) return "Unbekanntes Bildformat (PNG, SVG oder PDF)";
    return exportChart(picture_, path, format, width, height);
}

void ChartPanel::copyToClipboard() const {
    GtkAllocation a;
    gtk_widget_get_allocation(area_, &a);
    // Draws a fresh picture without the crosshair, at least 320 × 200 even when the area is
    // smaller or not yet allocated.
    int w = std::max(a.width, 320), h = std::max(a.height, 200);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    drawChart(cr, picture_, w, h);
    cairo_destroy(cr);
    GdkPixbuf* pb = pixbufOf(surface);
    cairo_surface_destroy(surface);
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pb);
    g_object_unref(pb);
}

// Runs modally. The default size is 1200 × 800, within limits of 50 to 20000.
void ChartPanel::exportDialog() {
    GtkWidget* toplevel = gtk_widget_get_toplevel(box_);
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        "Diagramm exportieren", GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
        GTK_FILE_CHOOSER_ACTION_SAVE, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_SAVE, GTK_RESPONSE_ACCEPT,
        nullptr);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "Diagramm.png");
    GtkWidget* extra = gtk_hbox_new(FALSE, 4);
    GtkWidget* width = gtk_spin_button_new_with_range(50, 20000, 10);
    GtkWidget* height = gtk_spin_button_new_with_range(50, 20000, 10);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(width), 1200);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(height), 800);
    gtk_box_pack_start(GTK_BOX(extra), ui::label("Breite:"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(extra), width, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(extra), ui::label("H\xf6he:"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(extra), height, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(extra), ui::label("(Endung .png, .svg oder .pdf w\xe4hlt das Format)"), FALSE, FALSE,
                       0);
    gtk_widget_show_all(extra);
    gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(dialog), extra);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        std::string path = name ? name : "";
        g_free(name);
        ImageFormat format;
        // A name without a known extension gets ".png", so exportTo cannot then reject the format
        // of a non-empty name.
        if (!path.empty() && !imageFormatFor(path, format)) path += ".png";
        std::string error = exportTo(path, gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(width)),
                                     gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(height)));
        if (!error.empty()) {
            // The error goes in as a %s argument, so a percent sign in it is shown rather than
            // read as a format.
            GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(dialog), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                                    GTK_BUTTONS_OK, "%s",
                                                    toUtf8("Bild konnte nicht gespeichert werden!\n" + error).c_str());
            gtk_window_set_title(GTK_WINDOW(box), "Parlotek");
            gtk_dialog_run(GTK_DIALOG(box));
            gtk_widget_destroy(box);
        }
    }
    gtk_widget_destroy(dialog);
}

} // namespace pk::chart
