// The chart panel with real widgets: it follows the table as cells are
// written, redraws coalesced, shows what is under the pointer and exports
// what it shows.
#include "chart/view/chart_panel.h"
#include "protocol/protocol.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <glib/gstdio.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

namespace pk::chart {
namespace {

// Builds a table layout on the grid, puts a ChartPanel into a shown toplevel window of 640x420 and
// waits for its first redraw, so every test starts from a drawn panel and can count redraws from
// there.
class ChartPanelGui : public ::testing::Test {
protected:
    void SetUp() override {
        grid.buildTableLayout(3, 60);
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 640, 420);
        // The layout callback reads grid.tableLayout() each time the panel calls it, so the panel
        // sees the grid's layout as it is at that moment, not as it was at construction.
        panel = std::make_unique<ChartPanel>(grid, [this] { return grid.tableLayout(); });
        gtk_container_add(GTK_CONTAINER(window), panel->widget());
        gtk_widget_show_all(window);
        // SetUp fails if no redraw comes within pumpUntil's default of 3000 ms.
        ASSERT_TRUE(pumpUntil([&] { return panel->redraws() > 0; }));
    }
    void TearDown() override {
        // The panel is released before the window that holds its widget is destroyed.
        panel.reset();
        gtk_widget_destroy(window);
    }
    // Checks done before each round, so a condition that already holds returns true without
    // pumping. Otherwise it runs every pending GTK event, sleeps 2 ms and checks again, returning
    // false once timeoutMs has passed.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
            g_usleep(2000);
        }
        return true;
    }
    void pump(int ms) {
        // The condition never holds, so this always spends the full ms pumping events; the false
        // result is ignored.
        pumpUntil([] { return false; }, ms);
    }
    // Row r gets r*0.5 in column 1 (row 4 gives "2.000000") and sin(r*0.3) in column 2. Row 3 gets
    // text that is not a number, which the chart shows as NaN at index 2.
    void fill(int rows) {
        grid.appendDataRows(rows);
        for (int r = 1; r <= rows; ++r) {
            grid.setCell(r, 1, formatRow(r * 0.5));
            grid.setCell(r, 2, r == 3 ? "Fehler" : formatRow(std::sin(r * 0.3)));
        }
    }
    static std::string formatRow(double v) {
        char b[64];
        // g_ascii_formatd always writes '.' as the decimal separator, whatever the locale.
        g_ascii_formatd(b, sizeof b, "%.6f", v);
        return b;
    }

    Protocol grid;
    GtkWidget* window = nullptr;
    std::unique_ptr<ChartPanel> panel;
};

TEST_F(ChartPanelGui, FollowsTheTableWithFewRedraws) {
    int before = panel->redraws();
    // Many single writes, as a run makes them, inside one redraw interval.
    fill(200);
    // Waits until both written columns appear as series.
    ASSERT_TRUE(pumpUntil([&] { return panel->picture().series.size() == 2; }));
    pump(ChartPanel::redrawInterval * 2);
    // 200 rows mean 400 setCell calls, yet at most 3 redraws are allowed beyond the count taken
    // before.
    EXPECT_LE(panel->redraws() - before, 3);
    EXPECT_EQ(panel->picture().series[0].y.size(), 200u);
    EXPECT_TRUE(std::isnan(panel->picture().series[1].y[2]));

    // Hidden, the panel draws nothing; shown again it catches up.
    gtk_widget_hide(window);
    pump(50);
    int hidden = panel->redraws();
    grid.setCell(5, 1, "100");
    pump(ChartPanel::redrawInterval * 2);
    EXPECT_EQ(panel->redraws(), hidden);
    gtk_widget_show(window);
    // Row 5 is index 4, because row r lands at index r-1.
    ASSERT_TRUE(pumpUntil([&] { return panel->picture().series[0].y[4] == 100; }));
}

TEST_F(ChartPanelGui, ColumnChoiceCrosshairAndZoom) {
    fill(50);
    grid.setCell(0, 2, "U/V");
    gtk_entry_set_text(GTK_ENTRY(panel->columnsField()), "U/V");
    ASSERT_EQ(panel->picture().series.size(), 1u);
    EXPECT_EQ(panel->picture().series[0].name, "U/V");
    pump(100);

    // Point at row 10's value through the mapping the picture was drawn with.
    const Series& s = panel->picture().series[0];
    ChartView view = panel->picture().view;
    ASSERT_TRUE(view.autoX);
    GtkAllocation a;
    gtk_widget_get_allocation(panel->drawingArea(), &a);
    // Search the pixel by moving along the plot: the status names the row.
    bool found = false;
    // Every x and every second y is tried. rfind(prefix, 0) == 0 tests only whether the status
    // starts with the prefix.
    for (int x = 0; x < a.width && !found; ++x)
        for (int y = 0; y < a.height && !found; y += 2) {
            panel->pointAt(x, y);
            found = panel->status().rfind("Zeile 10, Spalte U/V: ", 0) == 0;
        }
    ASSERT_TRUE(found) << panel->status();
    EXPECT_NE(panel->status().find(','), std::string::npos);
    (void)s;

    // Scrolling zooms around the pointer and fixes the ranges; Auto returns.
    GdkEvent* e = gdk_event_new(GDK_SCROLL);
    // gdk_event_free drops a reference to the event's window, so one is taken here first.
    e->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(panel->drawingArea())));
    e->scroll.direction = GDK_SCROLL_UP;
    e->scroll.x = a.width / 2.0;
    e->scroll.y = a.height / 2.0;
    gtk_widget_event(panel->drawingArea(), e);
    gdk_event_free(e);
    EXPECT_FALSE(panel->picture().view.autoX);
    // A default ChartView gives the unzoomed range to compare the zoomed span with.
    Range full = shownRangeX(ChartView{}, panel->picture().series);
    EXPECT_LT(panel->picture().view.x.span(), full.span());
    gtk_button_clicked(GTK_BUTTON(panel->autoButton()));
    EXPECT_TRUE(panel->picture().view.autoX);
    EXPECT_TRUE(panel->picture().view.autoY);
}

TEST_F(ChartPanelGui, ExportsWhatItShows) {
    fill(30);
    pump(ChartPanel::redrawInterval * 2);
    // g_mkdtemp replaces the XXXXXX in the buffer itself.
    char dirTemplate[] = "/tmp/chart_panel_XXXXXX";
    std::string dir = g_mkdtemp(dirTemplate);
    // exportTo returns an empty string on success; the .gif export must return a non-empty
    // message.
    EXPECT_EQ(panel->exportTo(dir + "/c.png", 300, 200), "");
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir + "/c.png").c_str());
    EXPECT_EQ(cairo_image_surface_get_width(png), 300);
    cairo_surface_destroy(png);
    EXPECT_NE(panel->exportTo(dir + "/c.gif", 300, 200), "");
    g_remove((dir + "/c.png").c_str());
    g_rmdir(dir.c_str());
    panel->copyToClipboard();
    // gtk_clipboard_wait_for_image runs a main loop until the image arrives or fails.
    GdkPixbuf* image = gtk_clipboard_wait_for_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    ASSERT_NE(image, nullptr);
    EXPECT_GT(gdk_pixbuf_get_width(image), 100);
    g_object_unref(image);
}

} // namespace
} // namespace pk::chart
