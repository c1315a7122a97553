// The program window ("Parlotek - Programm"): the program's lines coloured by
// kind, the toolbar that prepares, starts, pauses and stops a run, the port
// display and the line editor under the list.
#pragma once

#include "lists/view/list_window.h"


namespace pk {

class ProgramWindow : public listview::ListWindow {
public:
    explicit ProgramWindow(App& app);
    ~ProgramWindow() override;

    // The gadgets, by their numbers in lists/list_routes.h: toolbar buttons
    // (PrgToolNew ... PrgToolInfo) and the other gadgets (PrgGadgetList ...
    // PrgGadgetNameField); null for other numbers.
    GtkWidget* toolButton(int item) const;
    GtkWidget* gadget(int item) const;
    // The picture the info button shows now ("info_empty" or "info_present").
    const char* infoPicture() const { return infoPicture_; }

private:
    GtkWidget* buildToolbar();
    GtkWidget* buildPanel();
    void connectList();
    void connectModel();

    void showControls();
    void showEditorFields();
    void showPanel() override;
    void ownShortcuts(bool editing) override;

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
};

} // namespace pk
