// The port access window ("Existing ComPort authorisation ..."): the serial
// ports found with the current user's access to them, and the buttons that
// rescan them, grant or withdraw access and take the accessible ports over
// into the program.
#pragma once

#include "app/app.h"
#include "ui/list_view.h"
#include "ui/window_view.h"

#include <memory>

namespace pk {

class PortAccessWindow : public ui::WindowView {
    App& app_;

  public:
    explicit PortAccessWindow(App& app);

    ui::ListView& list() { return *list_; }
    GtkWidget* statusLabel() const { return status_; }
    GtkWidget* grantButton() const { return grant_; }
    GtkWidget* revokeButton() const { return revoke_; }

  private:
    void showStatus();
    void showSelection();

    std::unique_ptr<ui::ListView> list_;
    GtkWidget* status_ = nullptr;
    GtkWidget* grant_ = nullptr;
    GtkWidget* revoke_ = nullptr;
    Connection statusChanged_;
    Connection selectionChanged_;
};

} // namespace pk
