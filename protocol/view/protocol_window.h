// The protocol window ("Parlotek - Protokoll"): a toolbar row with the
// clear, save, clipboard, column-fit and speed-up buttons, the limit
// indicator and the "Datei:" field, and below it the protocol list in its
// list or table layout.
#pragma once

#include "app/app.h"
#include "protocol/protocol_routes.h"
#include "ui/list_view.h"
#include "ui/window_view.h"

#include <memory>
#include <vector>

namespace pk {

class ProtocolWindow : public ui::WindowView {
    App& app_;

  public:
    explicit ProtocolWindow(App& app);
    ~ProtocolWindow() override;

    ui::ListView& list() { return *list_; }
    GtkWidget* clearButton() const { return clear_; }
    GtkWidget* saveButton() const { return save_; }
    GtkWidget* clipboardButton() const { return clipboard_; }
    GtkWidget* fitButton() const { return fit_; }
    GtkWidget* speedUpButton() const { return speedUp_; }
    GtkWidget* workbookButton() const { return workbook_; }
    GtkWidget* optionsButton() const { return options_; }
    GtkWidget* chartButton() const { return chart_; }
    GtkWidget* limitIndicator() const { return indicator_; }
    GtkWidget* fileLabel() const { return fileLabel_; }
    GtkWidget* fileField() const { return fileField_; }
    // The pop-up menu shown now (clipboard or row menu), or null.
    GtkWidget* openMenu() const { return menu_; }

private:
    // Places the list and the "Datei:" label and field for the window's size.
    void layOut();
    void showLimitIndicator();
    void showMenu(const std::vector<ProtocolMenuEntry>& entries, bool clipboardMenu);

    GtkWidget* fixed_;
    GtkWidget* clear_;
    GtkWidget* save_;
    GtkWidget* clipboard_;
    GtkWidget* fit_;
    GtkWidget* speedUp_;
    GtkWidget* workbook_ = nullptr;
    GtkWidget* options_ = nullptr;
    GtkWidget* chart_;
    GtkWidget* indicator_;
    GtkWidget* fileLabel_;
    GtkWidget* fileField_;
    std::unique_ptr<ui::ListView> list_;
    GtkWidget* menu_ = nullptr;
    gulong menuHandler_ = 0;
    GdkEventButton* rightClick_ = nullptr; // while a right click is dispatched
    std::vector<Connection> connections_;
    // Cleared when the window goes; routes and menus may outlive it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pk
