// The chart window ("Parlotek - Diagramm"): the chart panel over the
// protocol, opened from the protocol window.
#pragma once

#include "chart/view/chart_panel.h"
#include "app/app.h"
#include "ui/window_view.h"

#include <memory>

namespace pk {

class ChartWindow : public ui::WindowView {
public:
    explicit ChartWindow(App& app);
    ~ChartWindow() override;

    chart::ChartPanel& panel() { return *panel_; }

private:
    std::unique_ptr<chart::ChartPanel> panel_;
};

} // namespace pk
