// "Parlotek - Zugriff auf die Schnittstelle": shown when a device refused to
// be opened for lack of permission. It says why in plain words and offers
// the fixes with the exact commands: membership in the device's group
// (lasting, from the next login) and chmod o+rw (at once, until the device
// is plugged in again). A command runs only when the user presses the button
// beside it; afterwards the dialog looks again and says what changed.
#pragma once

#include "app/app.h"
#include "serial/port_permission.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace pk {

class PortPermissionDialog {
  public:
    using FactsReader = std::function<PermissionFacts(const std::string& devicePath)>;

    // Shows the dialog for a device path, above `parent`. The facts are read
    // with `readFacts` (the system's, or a test's).
    PortPermissionDialog(App& app, GtkWindow* parent, std::string devicePath,
                         FactsReader readFacts = readPermissionFacts);
    ~PortPermissionDialog();
    PortPermissionDialog(const PortPermissionDialog&) = delete;
    PortPermissionDialog& operator=(const PortPermissionDialog&) = delete;

    GtkWidget* window() const { return dialog_; }
    const PermissionAdvice& advice() const { return advice_; }
    // The command fields and their buttons, the closing button, the line
    // that tells what a command changed.
    GtkWidget* lastingCommand() const { return lastingCommand_; }
    GtkWidget* lastingButton() const { return lastingButton_; }
    GtkWidget* replugCommand() const { return replugCommand_; }
    GtkWidget* replugButton() const { return replugButton_; }
    GtkWidget* closeButton() const { return closeButton_; }
    GtkWidget* resultLabel() const { return result_; }

  private:
    void fill();
    void run(bool lasting);

    App& app_;
    std::string devicePath_;
    FactsReader readFacts_;
    PermissionAdvice advice_;
    GtkWidget* dialog_ = nullptr;
    GtkWidget* icon_ = nullptr;
    GtkWidget* headline_ = nullptr;
    GtkWidget* explanation_ = nullptr;
    GtkWidget* lastingFrame_ = nullptr;
    GtkWidget* lastingCaption_ = nullptr;
    GtkWidget* lastingCommand_ = nullptr;
    GtkWidget* lastingButton_ = nullptr;
    GtkWidget* replugFrame_ = nullptr;
    GtkWidget* replugCaption_ = nullptr;
    GtkWidget* replugCommand_ = nullptr;
    GtkWidget* replugButton_ = nullptr;
    GtkWidget* rootNote_ = nullptr;
    GtkWidget* result_ = nullptr;
    GtkWidget* closeButton_ = nullptr;
};

} // namespace pk
