/*
 * Wraps one top-level GtkWindow and turns its signals into events of the program's loop. The
 * constructor wires the close request and size changes, addShortcut wires keys through the accel
 * group, and emitOnClick wires gadget clicks; all of them end in the loop with this window's id.
 * The destructor disconnects the shortcuts before destroying the window.
 */
#include "ui/window_view.h"

#include "base/text.h"
#include "ui/widgets.h"

namespace pk::ui {

WindowView::WindowView(EventLoop& loop, WindowId id, int width, int height, bool resizable)
    : loop_(loop), id_(id), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), accel_(gtk_accel_group_new()) {
    // Takes a reference of its own, which the destructor releases after gtk_widget_destroy.
    g_object_ref_sink(window_);
    setTitle(windowTitle(id));
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    if (!resizable) {
        // The size request fixes the minimum at the given size, so with resizing off the window
        // stays exactly width by height.
        gtk_widget_set_size_request(window_, width, height);
        gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    }
    gtk_window_add_accel_group(GTK_WINDOW(window_), accel_);
    connect<gboolean, GtkWidget*, GdkEvent*>(window_, "delete-event", [this](GtkWidget*, GdkEvent*) -> gboolean {
        emit(EventKind::CloseRequest);
        // TRUE stops the default handler from destroying the window; closing is left to whoever
        // handles CloseRequest.
        return TRUE;
    });
    connect<gboolean, GtkWidget*, GdkEventConfigure*>(
        window_, "configure-event", [this](GtkWidget*, GdkEventConfigure* e) -> gboolean {
            // Moves also send configure-event; only a changed size is posted, so moving a 400x300
            // window leaves lastWidth_/lastHeight_ equal and posts nothing.
            if (e->width != lastWidth_ || e->height != lastHeight_) {
                lastWidth_ = e->width;
                lastHeight_ = e->height;
                loop_.post(Event{id_, EventKind::Resize});
            }
            return FALSE;
        });
}

WindowView::~WindowView() {
    for (auto& [item, s] : shortcuts_) gtk_accel_group_disconnect(accel_, s.closure);
    g_object_unref(accel_);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
}

void WindowView::show() { gtk_widget_show(window_); }
void WindowView::hide() {
    // A hidden window forgets where it was; move it back to that place at
    // once, so it reappears there and its position can still be asked for
    // while it is hidden (the configuration file keeps it at exit).
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    gtk_widget_hide(window_);
    gtk_window_move(GTK_WINDOW(window_), x, y);
}

void WindowView::setTitle(std::string_view latin9) {
    gtk_window_set_title(GTK_WINDOW(window_), toUtf8(latin9).c_str());
}

void WindowView::emit(EventKind kind, int item, Subtype subtype, int data) {
    loop_.dispatch(Event{id_, kind, item, subtype, data});
}

void WindowView::emitOnClick(GtkWidget* gadget, int item) {
    onClicked(gadget, [this, item] { emit(EventKind::Gadget, item, Subtype::Click); });
}

namespace {
struct ShortcutData {
    WindowView* view;
    EventLoop* loop;
    WindowId id;
    int item;
};
} // namespace

void WindowView::addShortcut(int menuItem, guint key, GdkModifierType modifiers) {
    // A second shortcut for the same menu item is ignored; the first key stays.
    if (shortcuts_.count(menuItem)) return;
    auto* data = new ShortcutData{this, &loop_, id_, menuItem};
    GClosure* closure = g_cclosure_new(
        G_CALLBACK(+[](GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer user) -> gboolean {
            auto* d = static_cast<ShortcutData*>(user);
            d->loop->dispatch(Event{d->id, EventKind::Menu, d->item});
            // TRUE marks the key as handled.
            return TRUE;
        }),
        data, [](gpointer d, GClosure*) { delete static_cast<ShortcutData*>(d); });
    gtk_accel_group_connect(accel_, key, modifiers, GtkAccelFlags(0), closure);
    // The closure is kept so removeShortcut and the destructor can disconnect it.
    shortcuts_[menuItem] = Shortcut{key, modifiers, closure};
}

void WindowView::removeShortcut(int menuItem) {
    auto it = shortcuts_.find(menuItem);
    if (it == shortcuts_.end()) return;
    gtk_accel_group_disconnect(accel_, it->second.closure);
    shortcuts_.erase(it);
}

} // namespace pk::ui
