// Pop-up menus: built from a description when they are shown; choosing an
// entry posts a menu event of the window.
#pragma once

#include "base/event_loop.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace pk::ui {

struct MenuEntry {
    std::string label; // Latin-9; empty with separator set: a separator line
    int item = 0;      // menu item number of the event
    bool enabled = true;
    bool separator = false;
    std::vector<MenuEntry> submenu;

    static MenuEntry line() { return MenuEntry{{}, 0, true, true, {}}; }
};

// Builds the menu; entries post Event{window, Menu, item} when chosen.
GtkWidget* buildMenu(EventLoop& loop, WindowId window, const std::vector<MenuEntry>& entries);
// Shows a menu under the pointer (event may be null); it is destroyed after use.
void popupMenu(EventLoop& loop, WindowId window, const std::vector<MenuEntry>& entries,
               GdkEventButton* event);

} // namespace pk::ui
