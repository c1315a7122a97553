// The frame both list windows share: a toolbar, the list and an entry panel
// under it that opens and closes with the window growing by its height; the
// list's clicks, edits and drags as events of the window; the title, the
// focus coming back to the list, and the keys every list window has.
#pragma once

#include "app/app.h"
#include "lists/view/list_window_parts.h"
#include "ui/list_view.h"
#include "ui/window_view.h"

#include <memory>
#include <vector>

namespace pk::listview {

// The numbers of the window's list gadget and shortcuts in its route table.
struct ListWindowItems {
    int list;
    int keyNew, keyOpen, keySave;
    int keyReturn, keyEscape, keyDelete;
};

class ListWindow : public ui::WindowView {
public:
    ui::ListView& list() { return *list_; }
    GtkWidget* panel() const { return panel_; }

protected:
    // `cellEditing` is the model's flag for a cell editor being open.
    ListWindow(App& app, WindowId id, int width, int height, ListModel& model, bool& cellEditing,
               const ListWindowItems& items);

    // Puts toolbar, list and (hidden) panel into the window and connects
    // what both windows do alike. Called by the window's constructor once it
    // has built its toolbar and panel.
    void assemble(GtkWidget* toolbar, GtkWidget* panel);

    // Opens or closes the entry panel as the application state says.
    virtual void showPanel() = 0;
    // The shortcuts that depend on a cell editor or the panel being open:
    // Return, Escape and Delete here, a window's own ones in ownShortcuts.
    void updateShortcuts();
    virtual void ownShortcuts(bool /*editing*/) {}
    // Adds or removes a shortcut.
    void setShortcut(int item, guint key, GdkModifierType modifiers, bool on);

    // Shows a pop-up menu at the right click that asked for it.
    void popup(const std::vector<ui::MenuEntry>& entries);

    App& app_;
    std::unique_ptr<ui::ListView> list_;
    GtkWidget* panel_ = nullptr;
    WindowHeight height_;
    bool panelShown_ = false;
    bool syncing_ = false; // the program is filling the fields
    Handlers handlers_;
    std::vector<Connection> connections_;

private:
    ListModel& model_;
    bool& cellEditing_;
    ListWindowItems items_;
    std::unique_ptr<AfterRelease> doubleClick_;
    GdkEventButton* rightClick_ = nullptr;
};

} // namespace pk::listview
