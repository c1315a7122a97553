/*
 * Builds the chart window, which is resizable and opens at 720x460 with a minimum size of 360x240,
 * and fills it with a chart panel over the app's protocol.
 */
#include "chart/view/chart_window.h"

namespace pk {

namespace {
constexpr int windowWidth = 720, windowHeight = 460;
} // namespace

ChartWindow::ChartWindow(App& app) : WindowView(app.loop, WindowId::ChartWindow, windowWidth, windowHeight, true) {
    Protocol& protocol = app.protocol;
    // The lambda holds the protocol by reference and asks it for its layout on each call, so the
    // protocol must outlive the panel.
    panel_ = std::make_unique<chart::ChartPanel>(protocol, [&protocol] { return protocol.tableLayout(); });
    GdkGeometry minimum{};
    minimum.min_width = 360;
    minimum.min_height = 240;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window_), panel_->widget());
}

ChartWindow::~ChartWindow() {
    // Detaches the panel's widget from the window before the member destructor destroys the panel.
    if (panel_) gtk_container_remove(GTK_CONTAINER(window_), panel_->widget());
}

} // namespace pk
