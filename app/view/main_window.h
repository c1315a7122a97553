// The main window: the program's small control panel.
#pragma once

#include "app/app.h"
#include "ui/window_view.h"

namespace pk {

class MainWindow : public ui::WindowView {
    App& app_;

  public:
    explicit MainWindow(App& app);
    // Presses the window's toggle button exactly while that window is shown.
    void syncMainButton(WindowId window);
    GtkWidget* toggleButtonOf(WindowId window) const;

private:
    GtkWidget* toggles_[4]{};
};

} // namespace pk
