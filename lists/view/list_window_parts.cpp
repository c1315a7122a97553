/*
 * Implements the helpers the list windows share: tool items built from named pictures, conversion
 * of route menu tables into the widget layer's menus, size hints, a height tracker for resizes the
 * program asks for, a deferred double-click action, and key routing to text fields. Handlers,
 * WindowHeight and AfterRelease each connect GTK signal handlers and disconnect them in their
 * destructors. WindowHeight and AfterRelease pass their own address as the handler data.
 */
#include "lists/view/list_window_parts.h"

#include "base/text.h"
#include "ui/widgets.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

namespace pk::listview {

Handlers::~Handlers() {
    // Each id is checked first, so a handler that is already disconnected is skipped rather than
    // disconnected twice.
    for (auto [instance, id] : handlers_)
        if (g_signal_handler_is_connected(instance, id)) g_signal_handler_disconnect(instance, id);
}

GtkToolItem* toolButton(const char* pictureName, std::string_view tooltip) {
    GtkToolItem* item = gtk_tool_button_new(ui::image(pictureName), nullptr);
    gtk_tool_item_set_tooltip_text(item, toUtf8(tooltip).c_str());
    gtk_widget_set_name(GTK_WIDGET(item), pictureName);
    return item;
}

GtkToolItem* toggleToolButton(const char* pictureName, std::string_view tooltip) {
    GtkToolItem* item = gtk_toggle_tool_button_new();
    gtk_tool_button_set_icon_widget(GTK_TOOL_BUTTON(item), ui::image(pictureName));
    gtk_tool_item_set_tooltip_text(item, toUtf8(tooltip).c_str());
    gtk_widget_set_name(GTK_WIDGET(item), pictureName);
    return item;
}

GtkToolItem* toolItem(GtkWidget* child, bool expand) {
    GtkToolItem* item = gtk_tool_item_new();
    gtk_container_add(GTK_CONTAINER(item), child);
    gtk_tool_item_set_expand(item, expand);
    return item;
}

GtkWidget* buttonOf(GtkToolItem* item) { return gtk_bin_get_child(GTK_BIN(item)); }

std::vector<ui::MenuEntry> menuFromTable(const std::vector<MenuEntry>& table,
                                         const std::function<bool(int item)>& enabled) {
    std::vector<ui::MenuEntry> menu;
    for (const MenuEntry& e : table) {
        // An item number of 0 in the table stands for a separator line.
        if (e.item == 0) {
            menu.push_back(ui::MenuEntry::line());
            continue;
        }
        // With no enabled function, every entry is enabled.
        ui::MenuEntry entry{std::string(e.label), e.item, !enabled || enabled(e.item), false, {}};
        if (e.submenu.empty()) {
            menu.push_back(std::move(entry));
            continue;
        }
        // Only consecutive entries that name the same submenu share a parent. For example,
        // submenus A, A, B, A give the parents A (two entries), B and A (one entry). A plain entry
        // never counts as a parent, because its submenu is empty. Each parent has item 0 and is
        // always enabled.
        if (menu.empty() || menu.back().submenu.empty() || menu.back().label != e.submenu)
            menu.push_back(ui::MenuEntry{std::string(e.submenu), 0, true, false, {}});
        menu.back().submenu.push_back(std::move(entry));
    }
    return menu;
}

void setSizeLimits(GtkWindow* window, int minWidth, int minHeight, int maxWidth, int maxHeight) {
    GdkGeometry hints{};
    hints.min_width = minWidth;
    hints.min_height = minHeight;
    // A negative maximum becomes G_MAXSHORT, which in practice means no upper limit.
    hints.max_width = maxWidth < 0 ? G_MAXSHORT : maxWidth;
    hints.max_height = maxHeight < 0 ? G_MAXSHORT : maxHeight;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

namespace {
// -1 means that no asked-for height is waiting for the window's answer.
void forgetPending(GtkWidget*, GdkEvent*, gpointer self) { *static_cast<int*>(self) = -1; }
} // namespace

WindowHeight::WindowHeight(GtkWindow* window) : window_(window) {
    // Once the window reports a size, that size is the truth again.
    g_signal_connect(window_, "configure-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent* e, gpointer self) -> gboolean {
                         forgetPending(w, e, self);
                         return FALSE;
                     }),
                     &pending_);
    g_signal_connect(window_, "unmap-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent* e, gpointer self) -> gboolean {
                         forgetPending(w, e, self);
                         return FALSE;
                     }),
                     &pending_);
}

WindowHeight::~WindowHeight() { g_signal_handlers_disconnect_by_data(window_, &pending_); }

int WindowHeight::height() const {
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    // The reported size can lag behind a resize asked for a mapped window; while a pending height
    // is set, it is used instead.
    if (pending_ >= 0 && gtk_widget_get_mapped(GTK_WIDGET(window_))) return pending_;
    return height;
}

// Example: the window reports 400 and growBy(90) asks for 490 and records it. A growBy(-90) before
// the configure event then starts from 490 and asks for 400, not the 310 that the stale size would
// give.
void WindowHeight::growBy(int delta) {
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    // The target is clamped to at least 1 pixel.
    int target = std::max(this->height() + delta, 1);
    gtk_window_resize(window_, width, target);
    // The target is recorded only for a mapped window, because height() ignores pending_
    // otherwise.
    if (gtk_widget_get_mapped(GTK_WIDGET(window_))) pending_ = target;
}

AfterRelease::AfterRelease(GtkWidget* widget, std::function<void()> action)
    : widget_(widget), action_(std::move(action)) {
    handler_ = ui::connect<gboolean, GtkWidget*, GdkEventButton*>(widget_, "button-release-event",
                                                                  [this](GtkWidget*, GdkEventButton*) -> gboolean {
        // A second release before the idle call runs adds no second action, because idle_ is still
        // set.
        if (armed_ && !idle_) {
            // After the list has handled the release itself.
            idle_ = g_idle_add([](gpointer self) -> gboolean {
                auto* a = static_cast<AfterRelease*>(self);
                // idle_ is cleared before the action runs, so while the action runs the object
                // counts as having no pending call.
                a->idle_ = 0;
                a->action_();
                return FALSE;
            }, this);
        }
        // armed_ is cleared on every release, so a release without an arm before it does nothing.
        armed_ = false;
        // Returning FALSE lets the list handle the release as well.
        return FALSE;
    });
}

AfterRelease::~AfterRelease() {
    // A pending idle call is removed, because it holds this object's address.
    if (idle_) g_source_remove(idle_);
    if (g_signal_handler_is_connected(widget_, handler_)) g_signal_handler_disconnect(widget_, handler_);
}

void giveEditingKeysToFields(GtkWidget* window) {
    ui::connect<gboolean, GtkWidget*, GdkEventKey*>(window, "key-press-event", [](GtkWidget* w, GdkEventKey* e) -> gboolean {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w));
        // Only an editable GtkEntry that has the focus keeps these keys.
        if (!focus || !GTK_IS_ENTRY(focus) || !gtk_editable_get_editable(GTK_EDITABLE(focus))) return FALSE;
        // Modifiers outside the default accelerator mask, such as Num Lock, are ignored. The key
        // is lowered so that an upper-case keyval, for example with Caps Lock on, still matches.
        guint mods = e->state & gtk_accelerator_get_default_mod_mask();
        guint key = gdk_keyval_to_lower(e->keyval);
        bool editingKey = (mods == 0 && (key == GDK_Delete || key == GDK_KP_Delete)) ||
                          (mods == GDK_CONTROL_MASK && (key == GDK_c || key == GDK_v || key == GDK_x));
        if (!editingKey) return FALSE;
        // gtk_window_propagate_key_event offers the key to the focused widget ahead of the
        // window's accelerators, and its result tells GTK whether the key was handled.
        return gtk_window_propagate_key_event(GTK_WINDOW(w), e);
    });
}

} // namespace pk::listview
