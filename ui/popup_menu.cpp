/*
 * Builds GTK menus from MenuEntry lists and shows them as pop-ups. buildMenu recurses into
 * submenus and makes each enabled or disabled leaf post a Menu event with its item number to the
 * window when activated. popupMenu owns the menu it builds and destroys it from an idle callback
 * after it closes.
 */
#include "ui/popup_menu.h"

#include "base/text.h"
#include "ui/widgets.h"

namespace pk::ui {

GtkWidget* buildMenu(EventLoop& loop, WindowId window, const std::vector<MenuEntry>& entries) {
    GtkWidget* menu = gtk_menu_new();
    for (const MenuEntry& e : entries) {
        GtkWidget* item = e.separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(toUtf8(e.label).c_str());
        if (!e.separator) {
            gtk_widget_set_sensitive(item, e.enabled);
            if (!e.submenu.empty()) {
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(loop, window, e.submenu));
            } else {
                int number = e.item;
                // The item number is copied so the handler does not refer into entries after the
                // call. The loop is captured by reference, so it must outlive the menu.
                connect<void, GtkMenuItem*>(item, "activate", [&loop, window, number](GtkMenuItem*) {
                    loop.post(Event{window, EventKind::Menu, number});
                });
            }
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    return menu;
}

void popupMenu(EventLoop& loop, WindowId window, const std::vector<MenuEntry>& entries,
               GdkEventButton* event) {
    GtkWidget* menu = buildMenu(loop, window, entries);
    // An unparented pop-up menu stays floating; sinking it gives this code the reference that the
    // idle callback drops.
    g_object_ref_sink(menu);
    connect<void, GtkMenuShell*>(menu, "deactivate", [menu](GtkMenuShell*) {
        // Destroyed once the activation of the chosen entry has run.
        g_idle_add([](gpointer m) -> gboolean {
            gtk_widget_destroy(GTK_WIDGET(m));
            g_object_unref(m);
            return FALSE;
        }, menu);
    });
    // With no event, button 0 and the current event's time are passed.
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, event ? event->button : 0,
                   event ? event->time : gtk_get_current_event_time());
}

} // namespace pk::ui
