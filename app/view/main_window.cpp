/*
 * Builds the main control window: a toolbar with quit, help and about buttons, the logo, and four
 * toggle buttons for the settings, command-list, program and protocol windows. Each button only
 * emits a Gadget event with its MainWindowItem number, and Escape and F1 arrive as shortcut
 * events, so the window's dispatch table decides what happens. syncMainButton sets each toggle
 * from whether its window is visible.
 */
#include "app/view/main_window.h"

#include "app/main_window_items.h"
#include "base/text.h"
#include "ui/images.h"
#include "ui/widgets.h"

namespace pk {

namespace {
// The caption, tooltip and item of one toggle; an entry's index in toggleSpecs is also its index
// in toggles_.
struct ToggleSpec {
    std::string_view text;
    std::string_view tooltip;
    MainWindowItem item;
};
// In their order from top to bottom.
const ToggleSpec toggleSpecs[4] = {
    {"COM-/Protokoll-Settings...", "Öffnet Dialog für Geräte-COM- u. Logging-Einstellungen"_l9v, MainSettingsButton},
    {"Kommandoeditor...", "Öffnet Fenster zur Kommandoerfassung und -übernahme"_l9v, MainCommandListButton},
    {"Programm-Fenster...", "Öffnet Fenster für Zusammenstellung und Start des Programmes"_l9v, MainProgramButton},
    {"Protokoll-Fenster...", "Öffnet 'Logging'-Fenster"_l9v, MainProtocolButton},
};

// Makes an icon-only tool button; the tooltip is converted to UTF-8 before GTK gets it.
GtkToolItem* toolButton(const char* pictureName, std::string_view tooltip) {
    GtkToolItem* item = gtk_tool_button_new(ui::image(pictureName), nullptr);
    gtk_tool_item_set_tooltip_text(item, toUtf8(tooltip).c_str());
    return item;
}
} // namespace

MainWindow::MainWindow(App& app) : WindowView(app.loop, WindowId::MainWindow, 170, 190, false), app_(app) {
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_NORMAL);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed);

    GtkWidget* toolbar = gtk_toolbar_new();
    gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), GTK_TOOLBAR_ICONS);
    gtk_toolbar_set_icon_size(GTK_TOOLBAR(toolbar), GTK_ICON_SIZE_MENU);
    gtk_toolbar_set_show_arrow(GTK_TOOLBAR(toolbar), FALSE);
    struct {
        const char* picture;
        std::string_view tooltip;
        MainWindowItem item;
    } tools[] = {
        {"quit", "Beendet das Programm", MainQuitButton},
        {"help", "Öffnet die Hilfe als *.pdf mit dem Standardprogramm"_l9v, MainHelpButton},
        {"about", "Öffnet die Programminfo"_l9v, MainAboutButton},
    };
    for (const auto& t : tools) {
        GtkToolItem* item = toolButton(t.picture, t.tooltip);
        gtk_widget_set_name(GTK_WIDGET(item), t.picture);
        // The item is copied into an int and captured by value, because the tools array ends with
        // the constructor while the click lambda runs later.
        int number = t.item;
        ui::connect<void, GtkToolButton*>(item, "clicked", [this, number](GtkToolButton*) {
            emit(EventKind::Gadget, number, Subtype::Click);
        });
        gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
    }
    ui::place(fixed, toolbar, 0, 0, 170, 28);
    ui::place(fixed, ui::image("logo"), 14, 31, 142, 32);

    for (int i = 0; i < 4; ++i) {
        const ToggleSpec& spec = toggleSpecs[i];
        toggles_[i] = ui::toggleButton(spec.text, spec.tooltip);
        // Created on first use and kept for the program's lifetime; it is shared by every toggle's
        // label.
        static PangoFontDescription* font = pango_font_description_from_string("Sans 8");
        gtk_widget_modify_font(gtk_bin_get_child(GTK_BIN(toggles_[i])), font);
        emitOnClick(toggles_[i], spec.item);
        // The toggles start at y 72 and are 28 apart with a height of 26, so the fourth sits at 72
        // + 3 * 28 = 156 and ends at 182, inside the 190-pixel window.
        ui::place(fixed, toggles_[i], 4, 72 + 28 * i, 162, 26);
    }

    addShortcut(MainEscapeKey, GDK_Escape);
    addShortcut(MainF1Key, GDK_F1);
    gtk_widget_show_all(fixed);
    // Placed at the left edge, 222 pixels above the bottom of the screen as app.state reports it.
    gtk_window_move(GTK_WINDOW(window_), 0, app.state.screenHeight() - 222);
}

// Maps the window to its MainWindowItem and looks for the toggle with that item; a window whose
// item matches no toggle gives nullptr.
GtkWidget* MainWindow::toggleButtonOf(WindowId window) const {
    int item = mainButtonOfWindow(window);
    for (int i = 0; i < 4; ++i)
        if (toggleSpecs[i].item == item) return toggles_[i];
    return nullptr;
}

void MainWindow::syncMainButton(WindowId window) {
    // Windows without a toggle are skipped; the pressed state follows windowVisible.
    if (GtkWidget* toggle = toggleButtonOf(window)) ui::setActiveQuietly(toggle, app_.ui.windowVisible(window));
}

} // namespace pk
