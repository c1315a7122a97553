// The settings window ("Parlotek - Einstellungen"): three pages showing the
// SettingsModel — the device settings of the chosen port, the protocol
// options and the application options.
//
// Every gadget shows one field of the model and writes it back when the user
// changes it; gadgets with an action of their own then send their event
// (settings/settings_items.h) to the window's routes. When the program
// changes the model it calls notify(), and the window shows the new values.
#pragma once

#include "app/app.h"
#include "ui/window_view.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pk {

class SettingsWindow : public ui::WindowView {
    App& app_;

  public:
    SettingsWindow(App& app, GtkWindow* mainWindow);

    // Shows the model's values (and enabled states) in the gadgets.
    void refresh();

    // A gadget by its name (the label text it stands under, or a fixed name
    // such as "port-label-3"), for tests.
    GtkWidget* gadget(const std::string& name) const;
    GtkWidget* notebook() const { return notebook_; }

private:
    GtkWidget* buildDevicePage();
    GtkWidget* buildProtocolPage();
    GtkWidget* buildApplicationPage();

    // Bindings between gadgets and model fields.
    void bindText(const std::string& name, GtkWidget* field, std::function<std::string&()> value, int item = 0);
    void bindCheck(const std::string& name, GtkWidget* box, std::function<bool&()> value, int item = 0);
    void bindChoice(const std::string& name, GtkWidget* combo, std::function<int&()> value, int item = 0);
    void bindEnabled(GtkWidget* widget, std::function<bool()> enabled);
    void addGadget(const std::string& name, GtkWidget* widget);
    void refreshPortChoice();
    // "Netzwerk-Port...": asks for the port's name and adds it.
    void askNetworkPort();
    void refreshPortLabels();

    bool refreshing_ = false;
    GtkWidget* notebook_ = nullptr;
    GtkWidget* portChoice_ = nullptr;
    std::vector<std::string> shownPortNames_;
    std::array<GtkWidget*, 16> portLabels_{};
    std::vector<std::function<void()>> refreshers_;
    std::map<std::string, GtkWidget*> gadgets_;
    Connection changed_;
    Connection focus_;
};

} // namespace pk
