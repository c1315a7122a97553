/*
 * Builds the port access window on a fixed layout: a caption, a status line, the port list over
 * the model app.portAccess, and a right-hand column of five buttons that each emit their action
 * item when clicked. The model's status and selection signals and the list's user selection all
 * lead back to the two show methods, which read the model again each time. Both are also called
 * once at the end of construction, so the window starts matching the model.
 */
#include "serial/view/port_access_window.h"

#include "base/text.h"
#include "serial/port_access_items.h"
#include "ui/widgets.h"

namespace pk {

PortAccessWindow::PortAccessWindow(App& app)
    : WindowView(app.loop, WindowId::PortAccessWindow, 490, 200, false), app_(app) {
    PortAccessList& model = app.portAccess;
    // The settings window's compact font, so everything fits 490 x 200.
    gtk_rc_parse_string("style \"pk-access\" { font_name = \"Sans 8\" }\n"
                        "widget \"pk-access*\" style \"pk-access\"\n");
    gtk_widget_set_name(window_, "pk-access");
    GtkWidget* page = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), page);

    GtkWidget* caption = ui::label("Zugriffsverwaltung für vorhandene serielle Schnittstellen ..."_l9);
    gtk_widget_modify_font(caption, ui::captionFont());
    ui::place(page, caption, 10, 4);
    status_ = ui::label("");
    ui::place(page, status_, 10, 22);

    list_ = std::make_unique<ui::ListView>(model);
    list_->setGridLines(true);
    ui::place(page, list_->widget(), 10, 40, 300, 152);

    struct Button {
        std::string text;
        std::string tooltip;
        int item;
        int y;
    };
    // The y values stack the buttons beside the list, and the wider gaps before the third and
    // fifth buttons set them apart from the ones above.
    const Button buttons[] = {
        {"Aktualisieren (Alle)",
         "Liest alle vorhandenen, direkten und USB-Com-Ports neu ein und listet diese.", AccessRefreshAll,
         40},
        {"dto. nur mit Zugriff",
         "Liest alle freigeschalteten, direkten und USB-Com-Ports neu ein und listet diese.",
         AccessRefreshWithAccess, 68},
        {"Sel. Ports autorisieren",
         "Alle selektierten, nicht freigeschaltenen Com-Ports können per Sudo-Passwort für den aktuellen "
         "User freigegeben werden."_l9,
         AccessGrant, 104},
        {"Sel. Ports unautorisieren",
         "Alle selektierten, für den User freigeschaltenen Com-Ports können per Sudo-Passwort wieder "
         "gesperrt werden."_l9,
         AccessRevoke, 132},
        {"Einstellung übernehmen"_l9,
         "Aktuell freigeschaltete Ports werden nach Parlotek übernommen (entspricht dem Lupen-Symbol in "
         "Settings!). Danach dort die Geräteeinstellungen den Ports neu zuteilen."_l9,
         AccessTake, 166},
    };
    for (const Button& b : buttons) {
        GtkWidget* w = ui::button(b.text, b.tooltip);
        ui::place(page, w, 318, b.y, 164, 26);
        emitOnClick(w, b.item);
        // Only the take-over button becomes the window's default, so Enter in the window activates
        // it.
        if (b.item == AccessTake) {
            GTK_WIDGET_SET_FLAGS(w, GTK_CAN_DEFAULT);
            gtk_window_set_default(GTK_WINDOW(window_), w);
        } else {
            // Clicking these leaves the keyboard focus where it was.
            gtk_button_set_focus_on_click(GTK_BUTTON(w), FALSE);
        }
        // These two widgets are kept for showSelection, and they must be set before its first call
        // at the end of the constructor.
        if (b.item == AccessGrant) grant_ = w;
        if (b.item == AccessRevoke) revoke_ = w;
    }

    statusChanged_ = model.statusChanged.connect([this] { showStatus(); });
    selectionChanged_ = model.selectionChanged.connect([this] { showSelection(); });
    // The selection can change from the model or from the user in the list, so both paths refresh
    // the buttons.
    list_->userSelectionChanged = [this] { showSelection(); };
    gtk_widget_show_all(page);
    showStatus();
    showSelection();
}

void PortAccessWindow::showStatus() {
    ui::setLabelText(status_, app_.portAccess.status());
}

// Grant and revoke are enabled or disabled together, on the model's single flag, not separately.
void PortAccessWindow::showSelection() {
    const bool enabled = app_.portAccess.authorisationEnabled();
    gtk_widget_set_sensitive(grant_, enabled);
    gtk_widget_set_sensitive(revoke_, enabled);
}

} // namespace pk
