// The list gadget with the real toolkit: what it draws itself must look as
// the toolkit's own drawing would.
#include "base/list_model.h"
#include "ui/list_view.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <string>

namespace pk::ui {
namespace {

void settle() {
    for (int i = 0; i < 20; ++i) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        gdk_window_process_all_updates();
        g_usleep(2000);
    }
}

GdkPixbuf* snapshot(GtkWidget* window) {
    settle();
    int w = 0, h = 0;
    gdk_drawable_get_size(window->window, &w, &h);
    return gdk_pixbuf_get_from_drawable(nullptr, window->window, nullptr, 0, 0, 0, 0, w, h);
}

int differingPixelRows(GdkPixbuf* a, GdkPixbuf* b) {
    int rows = 0;
    const int stride = gdk_pixbuf_get_rowstride(a);
    const int bytes = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
    for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
        rows += std::memcmp(gdk_pixbuf_get_pixels(a) + y * stride, gdk_pixbuf_get_pixels(b) + y * stride, bytes) != 0;
    return rows;
}

// The list draws its vertical grid lines only where it is exposed (the
// toolkit would draw them over the whole height of the list, dash by dash);
// the picture is the toolkit's, pixel for pixel: scrolled to the top, by an
// odd number of pixels, sideways, and with fewer rows than the window holds.
TEST(ListViewGrid, VerticalLinesLookAsTheToolkitDrawsThem) {
    for (int rows : {5, 500}) {
        ListModel model;
        model.setColumns({{"Typ", 35, Align::Right}, {"Kommando:", 150}, {"Beschreibung:", 400}});
        for (int i = 0; i < rows; ++i) model.addRow("1\nCMD " + std::to_string(i) + "\nText");
        auto owned = std::make_unique<ListView>(model);
        ListView& view = *owned;
        view.setGridLines(true);
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 420, 300);
        gtk_container_add(GTK_CONTAINER(window), view.widget());
        gtk_widget_show_all(window);
        GtkAdjustment* down = gtk_tree_view_get_vadjustment(view.treeView());
        GtkAdjustment* across = gtk_tree_view_get_hadjustment(view.treeView());
        for (double scroll : {0.0, 37.0, 1001.0})
            for (double sideways : {0.0, 13.0}) {
                SCOPED_TRACE(std::to_string(rows) + " rows, scrolled " + std::to_string(scroll) + " down, " +
                             std::to_string(sideways) + " across");
                settle();
                gtk_adjustment_set_value(down, std::min(scroll, gtk_adjustment_get_upper(down) -
                                                                    gtk_adjustment_get_page_size(down)));
                gtk_adjustment_set_value(across, sideways);
                view.setGridLines(true);
                gtk_widget_queue_draw(GTK_WIDGET(view.treeView()));
                GdkPixbuf* ours = snapshot(window);
                view.setGridLines(false);
                gtk_tree_view_set_grid_lines(view.treeView(), GTK_TREE_VIEW_GRID_LINES_BOTH);
                GdkPixbuf* toolkit = snapshot(window);
                EXPECT_EQ(differingPixelRows(ours, toolkit), 0);
                g_object_unref(ours);
                g_object_unref(toolkit);
            }
        owned.reset(); // before the window, as the program's windows do
        gtk_widget_destroy(window);
        settle();
    }
}

} // namespace
} // namespace pk::ui
