/*
 * Builds the About dialog as a fixed layout: a background picture, the logo, six centred text
 * lines and an Okay button that hides the window through the app's front end. The version and
 * toolchain lines are free functions, so their text can be built without the window. The toolchain
 * line is read from the compiler and GTK version macros when the program is compiled.
 */
#include "app/view/about_window.h"

#include "base/text.h"
#include "ui/widgets.h"

namespace pk {

std::string aboutVersionLine() { return "Version " PARLOTEK_VERSION " vom 12.12.2026"; }

std::string aboutToolchainLine() {
    // Only the major and minor numbers are used, so patch levels never appear; they are the
    // versions this binary was built with, not the ones installed at run time.
    return "Erstellt mit GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + ", GTK+ " +
           std::to_string(GTK_MAJOR_VERSION) + "." + std::to_string(GTK_MINOR_VERSION) + ", CMake";
}

namespace {
// The width of each text line's box; fitLabelsToWidth gets 4 pixels less as a margin.
constexpr int lineWidth = 310;
}

AboutWindow::AboutWindow(App& app, GtkWindow* mainWindow)
    : WindowView(app.loop, WindowId::AboutWindow, 320, 210, false), app_(app) {
    GtkWindow* w = GTK_WINDOW(window_);
    gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    gtk_window_set_keep_above(w, TRUE);
    if (mainWindow) gtk_window_set_transient_for(w, mainWindow);
    gtk_window_set_position(w, GTK_WIN_POS_CENTER_ON_PARENT);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed);
    ui::place(fixed, ui::image("about_background"), 0, 0, 320, 210);
    ui::place(fixed, ui::image("logo"), 89, 8, 142, 32);
    const std::string lines[] = {
        "Tool zur Kommandoerfassung, -Zusammenstel-",
        "lung und -Prüfung für Steuerung und Abfrage"_l9,
        "beliebiger Geräte an der RS232-Schnittstelle."_l9,
        "",
        aboutVersionLine(),
        aboutToolchainLine(),
    };
    // The lines start below the logo (8 + 32 = 40), in 18-pixel boxes 19 apart, so the sixth sits
    // at 46 + 5 * 19 = 141 and ends at 159, above the button at 172.
    int y = 46;
    std::vector<GtkWidget*> labels;
    for (const std::string& line : lines) {
        GtkWidget* l = ui::label(line, 0.5f);
        gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
        ui::place(fixed, l, 5, y, lineWidth, 18);
        labels.push_back(l);
        y += 19;
    }
    // The lines are as wide as the window allows; a font that would need
    // more is made smaller until the longest line fits.
    ui::fitLabelsToWidth(labels, lineWidth - 4);
    okay_ = ui::button("Okay");
    gtk_widget_set_can_default(okay_, TRUE);
    ui::place(fixed, okay_, 120, 172, 80, 28);
    // As the default widget, Okay is activated by Enter.
    gtk_window_set_default(w, okay_);
    // Okay asks the front end to hide the window rather than destroying the view here.
    ui::onClicked(okay_, [this] { app_.ui.hideWindow(WindowId::AboutWindow); });
    gtk_widget_show_all(fixed);
}

} // namespace pk
