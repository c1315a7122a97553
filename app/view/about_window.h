// The About window: logo, what the program is for, version and toolchain.
#pragma once

#include "app/app.h"
#include "ui/window_view.h"

namespace pk {

class AboutWindow : public ui::WindowView {
    App& app_;

  public:
    explicit AboutWindow(App& app, GtkWindow* mainWindow);
    GtkWidget* okayButton() const { return okay_; }

private:
    GtkWidget* okay_;
};

// The version line and the build-toolchain line of the About window.
std::string aboutVersionLine();
std::string aboutToolchainLine();

} // namespace pk
