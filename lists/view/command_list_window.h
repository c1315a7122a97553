// The command-list window ("Parlotek - Gerätekommandoliste"): the device's
// command templates in a sortable list, a toolbar with the file buttons and
// the search, and the kind editor under the list.
#pragma once

#include "lists/view/list_window.h"

namespace pk {

class CommandListWindow : public listview::ListWindow {
public:
    explicit CommandListWindow(App& app);
    ~CommandListWindow() override;

    // The gadgets, by their numbers in lists/list_routes.h: toolbar buttons
    // (CmdToolNew ... CmdToolSearch) and panel gadgets (CmdGadgetSearchField
    // ... CmdGadgetNameField); null for other numbers.
    GtkWidget* toolButton(int item) const;
    GtkWidget* gadget(int item) const;

private:
    GtkWidget* buildToolbar();
    GtkWidget* buildPanel();
    void connectList();
    void connectModel();

    void showEditorFields();
    void showSearchField();
    void showPanel() override;
    void searchFieldEdited();
    void shake();

    GtkToolItem* tools_[5]{}; // new, open, save, restore, search
    GtkWidget* searchField_ = nullptr;
    GtkWidget* nameField_ = nullptr;
    GtkWidget* kindChoice_ = nullptr;
    GtkWidget* commandField_ = nullptr;
    GtkWidget* descriptionField_ = nullptr;
    GtkWidget* pauseField_ = nullptr;
    GtkWidget* okay_ = nullptr;
    GtkWidget* cancel_ = nullptr;

    guint searchIdle_ = 0;
    guint shakeTimer_ = 0;
    int shakeStep_ = 0, shakeX_ = 0, shakeY_ = 0;
};

} // namespace pk
