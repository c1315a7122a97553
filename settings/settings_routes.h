// The dispatch routes of the settings window and of the port access
// window, and the program window's port toggle: what their gadgets and
// shortcuts do.
#pragma once

#include "app/app.h"

namespace pk {

// The settings window's events (settings/settings_items.h): device files,
// assigning the device page to a port, the port choice and index labels,
// port access and rediscovery, the protocol page, the file choosers of the
// automatic loading and the speaker test.
void installSettingsRoutes(App& app);

// The port access window's buttons (serial/port_access_items.h) and its
// close request.
void installPortAccessRoutes(App& app);

// The program window's port toggle opens or closes the current port.
void connectPortToggle(App& app);

// All three.
inline void installPortRoutes(App& app) {
    installSettingsRoutes(app);
    installPortAccessRoutes(app);
    connectPortToggle(app);
}

// "..." of "Kommandoliste" / "Programm" in the automatic loading frame: a
// file chooser; the chosen file goes into the field, and its directory
// becomes the directory of command lists / programs.
void chooseAutoLoadFile(App& app, WindowId list);

} // namespace pk
