// The base of every window of the program.
//
// A WindowView owns one top-level GtkWindow and turns what happens to it
// into events of the program's loop: a close request from the window
// manager, a resize, keyboard shortcuts (as menu events), clicks of gadgets.
// Windows are built once and afterwards only shown and hidden; a close
// request never destroys a window by itself.
#pragma once

#include "base/event_loop.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <map>
#include <string_view>

namespace pk::ui {

class WindowView {
  public:
    WindowView(EventLoop& loop, WindowId id, int width, int height, bool resizable);
    virtual ~WindowView();
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    WindowId id() const { return id_; }
    GtkWidget* window() const { return window_; }
    bool visible() const { return gtk_widget_get_visible(window_); }
    virtual void show();
    virtual void hide();
    void setTitle(std::string_view latin9);

    // Keyboard shortcuts, delivered as menu events with the given number.
    void addShortcut(int menuItem, guint key, GdkModifierType modifiers = GdkModifierType(0));
    void removeShortcut(int menuItem);
    bool hasShortcut(int menuItem) const { return shortcuts_.count(menuItem) > 0; }

protected:
    // Dispatches an event of this window through the loop.
    void emit(EventKind kind, int item = 0, Subtype subtype = Subtype::None, int data = 0);
    // A gadget's click becomes a gadget event of this window.
    void emitOnClick(GtkWidget* gadget, int item);

    EventLoop& loop_;
    WindowId id_;
    GtkWidget* window_;

private:
    struct Shortcut {
        guint key;
        GdkModifierType modifiers;
        GClosure* closure;
    };
    GtkAccelGroup* accel_;
    std::map<int, Shortcut> shortcuts_;
    int lastWidth_ = 0, lastHeight_ = 0;
};

} // namespace pk::ui
