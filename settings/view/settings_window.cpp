#include "settings/view/settings_window.h"

namespace pk {

SettingsWindow::SettingsWindow(App& app, GtkWindow* mainWindow)
    : WindowView(app, WindowId::SettingsWindow, 560, 470, false) {
    if (mainWindow) gtk_window_set_transient_for(GTK_WINDOW(window_), mainWindow);
    gtk_window_move(GTK_WINDOW(window_), 200, 400);
}

} // namespace pk
