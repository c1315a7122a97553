// Pieces the command-list and program windows share: toolbar buttons, the
// pop-up menus built from the menu tables of the routes, the size limits and
// growth of a window with an entry panel, double clicks that disable the
// list, keys that belong to a text field, and the bookkeeping of handlers.
#pragma once

#include "lists/list_routes.h"
#include "ui/popup_menu.h"

#include <gtk/gtk.h>

#include <functional>
#include <string_view>
#include <vector>

namespace pk::listview {

// The private drag targets of the two lists.
inline constexpr const char* commandRowTarget = "PARLOTEK_COMMAND_ROW";
inline constexpr const char* programLineTarget = "PARLOTEK_PROGRAM_LINE";

// Signal handlers a window connected to its widgets, disconnected when the
// window object goes away (before its widgets are destroyed).
class Handlers {
public:
    Handlers() = default;
    ~Handlers();
    Handlers(const Handlers&) = delete;
    Handlers& operator=(const Handlers&) = delete;
    void add(gpointer instance, gulong id) { handlers_.push_back({instance, id}); }

private:
    std::vector<std::pair<gpointer, gulong>> handlers_;
};

// A toolbar button showing a picture, with its tooltip (Latin-9).
GtkToolItem* toolButton(const char* pictureName, std::string_view tooltip);
GtkToolItem* toggleToolButton(const char* pictureName, std::string_view tooltip);
// A widget (a field, a label) as a toolbar item.
GtkToolItem* toolItem(GtkWidget* child, bool expand = false);
// The button inside a tool item (what the user clicks).
GtkWidget* buttonOf(GtkToolItem* item);

// A menu table of the routes as the widget layer builds it: entries naming
// the same submenu are gathered under one item with that label; `enabled`
// decides per menu item.
std::vector<ui::MenuEntry> menuFromTable(const std::vector<MenuEntry>& table,
                                         const std::function<bool(int item)>& enabled = {});

// Sets the size limits of a window (-1: no upper limit in that direction).
void setSizeLimits(GtkWindow* window, int minWidth, int minHeight, int maxWidth, int maxHeight);

// Keeps track of a window's height while the program resizes it, so that two
// resizes in a row (the panel opened and closed before the window manager
// answered) add up instead of starting from a stale size.
class WindowHeight {
public:
    explicit WindowHeight(GtkWindow* window);
    ~WindowHeight();
    WindowHeight(const WindowHeight&) = delete;
    WindowHeight& operator=(const WindowHeight&) = delete;
    // Makes the window `delta` pixels higher (negative: lower).
    void growBy(int delta);
    int height() const;

private:
    GtkWindow* window_;
    int pending_ = -1; // the height last asked for, until the window reports a size
};

// A double click on a list acts once the mouse button is released. The
// action disables the list, and a disabled list never sees the release: it
// would stay in the middle of a click (a multi-selection list goes on
// selecting with a rubber band and takes the window's keys from then on).
class AfterRelease {
public:
    AfterRelease(GtkWidget* widget, std::function<void()> action);
    ~AfterRelease();
    AfterRelease(const AfterRelease&) = delete;
    AfterRelease& operator=(const AfterRelease&) = delete;
    // The double click happened: act after the release.
    void arm() { armed_ = true; }

private:
    GtkWidget* widget_;
    std::function<void()> action_;
    bool armed_ = false;
    gulong handler_ = 0;
    guint idle_ = 0;
};

// Text fields keep their editing keys: while an editable field has the focus,
// Delete and Ctrl+C/V/X go to the field before the window's shortcuts see them.
void giveEditingKeysToFields(GtkWidget* window);

} // namespace pk::listview
