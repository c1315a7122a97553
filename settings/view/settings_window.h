// The settings window ("Parlotek - Einstellungen").
#pragma once

#include "ui/window_view.h"

namespace pk {

class SettingsWindow : public ui::WindowView {
public:
    SettingsWindow(App& app, GtkWindow* mainWindow);
};

} // namespace pk
