// The command-list window ("Parlotek - Gerätekommandoliste"): the device's
// command templates in a sortable list, a toolbar with the file buttons and
// the search, and the kind editor under the list.
#pragma once

#include "app/app.h"
#include "lists/view/list_window_parts.h"
#include "ui/list_view.h"
#include "ui/window_view.h"

#include <memory>
#include <vector>

namespace pk {

class CommandListWindow : public ui::WindowView {
    App& app_;

  public:
    explicit CommandListWindow(App& app);
    ~CommandListWindow() override;

    ui::ListView& list() { return *list_; }

    // The gadgets, by their numbers in lists/list_routes.h: toolbar buttons
    // (CmdToolNew ... CmdToolSearch) and panel gadgets (CmdGadgetSearchField
    // ... CmdGadgetNameField); null for other numbers.
    GtkWidget* toolButton(int item) const;
    GtkWidget* gadget(int item) const;
    GtkWidget* panel() const { return panel_; }

private:
    GtkWidget* buildToolbar();
    GtkWidget* buildPanel();
    void connectList();
    void connectModel();

    void showEditorFields();
    void showSearchField();
    void showPanel();
    void updateShortcuts();
    void searchFieldEdited();
    void shake();

    std::unique_ptr<ui::ListView> list_;
    std::unique_ptr<listview::AfterRelease> doubleClick_;
    GtkWidget* panel_ = nullptr;
    GtkToolItem* tools_[5]{}; // new, open, save, restore, search
    GtkWidget* searchField_ = nullptr;
    GtkWidget* nameField_ = nullptr;
    GtkWidget* kindChoice_ = nullptr;
    GtkWidget* commandField_ = nullptr;
    GtkWidget* descriptionField_ = nullptr;
    GtkWidget* pauseField_ = nullptr;
    GtkWidget* okay_ = nullptr;
    GtkWidget* cancel_ = nullptr;

    listview::WindowHeight height_;
    bool panelShown_ = false;
    bool syncing_ = false; // the program is filling the fields
    GdkEventButton* rightClick_ = nullptr;
    guint searchIdle_ = 0;
    guint shakeTimer_ = 0;
    int shakeStep_ = 0, shakeX_ = 0, shakeY_ = 0;

    listview::Handlers handlers_;
    std::vector<Connection> connections_;
};

} // namespace pk
