// The program window ("Parlotek - Programm"): the program's lines coloured by
// kind, the toolbar that prepares, starts, pauses and stops a run, the port
// display and the line editor under the list.
#pragma once

#include "app/app.h"
#include "lists/view/list_window_parts.h"
#include "ui/list_view.h"
#include "ui/window_view.h"

#include <memory>
#include <vector>

namespace pk {

class ProgramWindow : public ui::WindowView {
    App& app_;

  public:
    explicit ProgramWindow(App& app);
    ~ProgramWindow() override;

    ui::ListView& list() { return *list_; }

    // The gadgets, by their numbers in lists/list_routes.h: toolbar buttons
    // (PrgToolNew ... PrgToolInfo) and the other gadgets (PrgGadgetList ...
    // PrgGadgetNameField); null for other numbers.
    GtkWidget* toolButton(int item) const;
    GtkWidget* gadget(int item) const;
    GtkWidget* panel() const { return panel_; }
    // The picture the info button shows now ("info_empty" or "info_present").
    const char* infoPicture() const { return infoPicture_; }

private:
    GtkWidget* buildToolbar();
    GtkWidget* buildPanel();
    void connectList();
    void connectModel();

    void showControls();
    void showEditorFields();
    void showPanel();
    void updateShortcuts();

    std::unique_ptr<ui::ListView> list_;
    std::unique_ptr<listview::AfterRelease> doubleClick_;
    GtkWidget* panel_ = nullptr;
    GtkToolItem* tools_[9]{};
    GtkWidget* infoImage_ = nullptr;
    const char* infoPicture_ = "info_empty";
    GtkWidget* portLabel_ = nullptr;
    GtkWidget* nameField_ = nullptr;
    GtkWidget* commandField_ = nullptr;
    GtkWidget* kindField_ = nullptr;
    GtkWidget* pauseField_ = nullptr;
    GtkWidget* parametersField_ = nullptr;
    GtkWidget* okay_ = nullptr;
    GtkWidget* cancel_ = nullptr;

    listview::WindowHeight height_;
    bool panelShown_ = false;
    bool syncing_ = false; // the program is filling the fields or setting toggles
    GdkEventButton* rightClick_ = nullptr;

    listview::Handlers handlers_;
    std::vector<Connection> connections_;
};

} // namespace pk
