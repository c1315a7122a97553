// The window of a run that waits for its device to come back: it names the
// port and the adapter, says since when the device is gone and that the run
// waits, and offers "Abbrechen", which stops the run. Built once, shown
// while a run waits and hidden when the device is back or the run ends.
#pragma once

#include "app/app.h"
#include "base/signal.h"
#include "ui/window_view.h"

namespace pk {

class DeviceWaitWindow : public ui::WindowView {
    App& app_;

  public:
    static constexpr int width = 420;
    static constexpr int height = 178;

    explicit DeviceWaitWindow(App& app);

    // Shows the window with the waiting run's port, the focus on "Abbrechen".
    void show() override;

    GtkWidget* textField() const { return text_; }
    GtkWidget* cancelButton() const { return cancel_; }

  private:
    void refresh();
    GtkWidget* text_ = nullptr;
    GtkWidget* cancel_ = nullptr;
    Connection changed_;
    Connection updated_;
};

} // namespace pk
