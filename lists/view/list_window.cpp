/*
 * Builds the frame both list windows share and turns the list's clicks, edits and drags into
 * window events. A derived window builds its toolbar and panel first, then calls assemble, which
 * packs them around the list and leaves the panel hidden until showPanel opens it. cellEditing_
 * refers to the model's own flag, so writing it here changes the model too. When a cell editor
 * opens or closes, updateShortcuts adds or removes the keys that the editor needs for itself.
 */
#include "lists/view/list_window.h"

#include "app/shell.h"

namespace pk::listview {

// height_ wraps window_, which the WindowView base holds by this point because base classes are
// built before members.
ListWindow::ListWindow(App& app, WindowId id, int width, int height, ListModel& model, bool& cellEditing,
                       const ListWindowItems& items)
    : WindowView(app.loop, id, width, height, true), app_(app), list_(std::make_unique<ui::ListView>(model)),
      height_(GTK_WINDOW(window_)), model_(model), cellEditing_(cellEditing), items_(items) {}

void ListWindow::assemble(GtkWidget* toolbar, GtkWidget* panel) {
    panel_ = panel;
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_box_pack_start(GTK_BOX(box), toolbar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), list_->widget(), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), panel_, FALSE, FALSE, 0);
    gtk_widget_show_all(box);
    // Showing everything and then hiding only the panel leaves its children marked visible, so a
    // later gtk_widget_show on the panel brings it up complete.
    gtk_widget_hide(panel_);

    ui::ListView& l = *list_;
    // doubleClicked only arms this, and the double-click event fires from an idle call after the
    // list has handled the button release.
    doubleClick_ = std::make_unique<AfterRelease>(GTK_WIDGET(l.treeView()), [this] {
        emit(EventKind::Gadget, items_.list, Subtype::DoubleClick);
    });
    l.doubleClicked = [this](int) { doubleClick_->arm(); };
    l.rightClicked = [this](int, GdkEventButton* event) {
        // rightClick_ points at the GDK event only while the event is emitted, so a popup call
        // made by a handler of that event can place its menu there; afterwards it is null again.
        rightClick_ = event;
        emit(EventKind::Gadget, items_.list, Subtype::RightClick);
        rightClick_ = nullptr;
    };
    l.editingStarted = [this] {
        cellEditing_ = true;
        updateShortcuts();
    };
    l.editingEnded = [this] {
        cellEditing_ = false;
        updateShortcuts();
    };
    l.dragBegan = [this](int) { emit(EventKind::Gadget, items_.list, Subtype::DragStart); };

    connections_.push_back(app_.titleChanged.connect([this](WindowId w) {
        if (w == id_) setTitle(listWindowTitle(app_, id_));
    }));
    connections_.push_back(app_.entryPanelChanged.connect([this](WindowId w) {
        if (w == id_) showPanel();
    }));
    // Back from the editor, the keys go to the list again.
    connections_.push_back(model_.enabledChanged.connect([this] {
        // The list takes the focus back only while the panel is closed; while it is open, the
        // focus stays in the panel.
        if (model_.enabled() && !panelShown_) gtk_widget_grab_focus(GTK_WIDGET(list_->treeView()));
    }));

    addShortcut(items_.keyNew, GDK_n, GDK_CONTROL_MASK);
    addShortcut(items_.keyOpen, GDK_o, GDK_CONTROL_MASK);
    addShortcut(items_.keySave, GDK_s, GDK_CONTROL_MASK);
    updateShortcuts();
    giveEditingKeysToFields(window_);
    setTitle(listWindowTitle(app_, id_));
}

void ListWindow::setShortcut(int item, guint key, GdkModifierType modifiers, bool on) {
    if (on) addShortcut(item, key, modifiers);
    else removeShortcut(item);
}

void ListWindow::updateShortcuts() {
    // A cell editor receives Return, Escape and Delete itself; the panel's
    // fields receive Delete.
    const bool editing = cellEditing_;
    const auto plain = GdkModifierType(0);
    setShortcut(items_.keyReturn, GDK_Return, plain, !editing);
    setShortcut(items_.keyEscape, GDK_Escape, plain, !editing);
    setShortcut(items_.keyDelete, GDK_Delete, plain, !editing && !entryPanelOpen(app_, id_));
    // The derived window applies the same rule to its own keys, such as Ctrl+C and Ctrl+V in the
    // program window.
    ownShortcuts(editing);
}

void ListWindow::popup(const std::vector<ui::MenuEntry>& entries) {
    ui::popupMenu(app_.loop, id_, entries, rightClick_);
}

} // namespace pk::listview
