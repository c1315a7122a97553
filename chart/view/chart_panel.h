// The content of the chart window ("Diagramm"): a row of choices (mode,
// columns, X column), the picture with legend, zoom, pan and crosshair, and
// a line telling what is under the pointer.
//
// The panel follows a protocol list through a ChartFeed: changes only mark
// the picture stale; it is drawn again at most every redrawInterval
// milliseconds and only while it is shown. While a run writes, the redraw
// waits for the next write and follows right after it, at the start of the
// run's pause, so that it does not delay the run's next step.
#pragma once

#include "chart/chart_feed.h"
#include "chart/chart_render.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace pk::chart {

class ChartPanel {
public:
    // Milliseconds between pictures while the protocol changes: at least
    // redrawInterval, longer after pictures that took long (a large table
    // on a slow machine), up to longestRedrawInterval.
    static constexpr int redrawInterval = 300;
    static constexpr int longestRedrawInterval = 3000;

    // tableLayout tells whether the list shows the table layout now.
    ChartPanel(const ListModel& protocol, std::function<bool()> tableLayout);
    ~ChartPanel();
    ChartPanel(const ChartPanel&) = delete;
    ChartPanel& operator=(const ChartPanel&) = delete;

    GtkWidget* widget() const { return box_; }

    // Reads the series again and redraws now.
    void refresh();
    // The picture as it is shown (series, zoom), for export and tests.
    const ChartPicture& picture() const { return picture_; }
    // Where the last picture put its plot area and values (pointer lookups).
    const Mapping& mapping() const { return mapping_; }
    // Back to ranges that follow the data.
    void resetView();
    void setSelection(const ChartSelection& selection);
    const ChartSelection& selection() const { return selection_; }

    // Writes the picture to a file; empty on success, else the reason.
    std::string exportTo(const std::string& path, int width, int height) const;
    // Puts the picture as shown on the clipboard as an image.
    void copyToClipboard() const;
    // Asks for a file name and size and exports.
    void exportDialog();

    // The text under the picture: what the crosshair points at.
    std::string status() const;
    // Moves the crosshair as the pointer would (tests).
    void pointAt(double x, double y);

    // Gadgets, for the window and tests.
    GtkWidget* drawingArea() const { return area_; }
    GtkWidget* modeCombo() const { return mode_; }
    GtkWidget* columnsField() const { return columns_; }
    GtkWidget* xField() const { return xColumn_; }
    GtkWidget* autoButton() const { return auto_; }
    GtkWidget* copyButton() const { return copy_; }
    GtkWidget* exportButton() const { return export_; }
    int redraws() const { return redraws_; }
    // The median time of the recent pictures (drawn and put on the screen).
    double drawMilliseconds() const;

private:
    void readChoices();
    void schedule();
    void redrawPicture(int width, int height);
    void zoomAt(double px, double py, double factor, bool xAxis, bool yAxis);
    void fixRanges();
    bool expose(GdkEventExpose* event);

    ChartFeed feed_;
    std::function<bool()> tableLayout_;
    ChartSelection selection_;
    ChartPicture picture_;
    // What the series were read for.
    ChartSelection readSelection_;
    bool readTable_ = false;
    Mapping mapping_;
    GtkWidget* box_;
    GtkWidget* mode_;
    GtkWidget* columns_;
    GtkWidget* xColumn_;
    GtkWidget* auto_;
    GtkWidget* copy_;
    GtkWidget* export_;
    GtkWidget* area_;
    GtkWidget* status_;
    cairo_surface_t* cache_ = nullptr; // the picture without the crosshair
    bool stale_ = true;
    void stopTimers();

    guint timer_ = 0;
    guint fallback_ = 0; // redraws when no further write comes
    guint idle_ = 0;
    bool ready_ = false; // the interval has passed: redraw after the next write
    int redraws_ = 0;
    double drawTime_ = 0;           // milliseconds, the last picture
    std::vector<double> drawTimes_; // milliseconds, the recent pictures
    bool pointer_ = false;
    double pointerX_ = 0, pointerY_ = 0;
    bool dragging_ = false;
    double dragX_ = 0, dragY_ = 0;
    std::string status_text_;
};

} // namespace pk::chart
