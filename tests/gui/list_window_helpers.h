// Helpers for the tests of the command-list and program windows: real clicks
// on list rows, the pop-up menu that is open, sizes and screenshots.
#pragma once

#include "base/text.h"
#include "lists/command_list.h"
#include "lists/program.h"
#include "tests/gui/gui_fixture.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace pk::test {

// Row texts of a model, one string per row with the columns joined by "|".
inline std::vector<std::string> rowTexts(const ListModel& model, int columns = -1) {
    std::vector<std::string> out;
    int n = columns < 0 ? model.columnCount() : columns;
    for (int r = 0; r < model.rowCount(); ++r) {
        std::string text;
        for (int c = 0; c < n; ++c) text += (c ? "|" : "") + model.cell(r, c);
        out.push_back(text);
    }
    return out;
}

// A mouse button pressed and released over a row of a tree view (row -1:
// below the last row), through the X server.
inline bool clickRow(GtkTreeView* tree, int row, int button, GdkModifierType modifiers = GdkModifierType(0)) {
    // The rows are laid out when the toolkit gets round to it.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_window_process_all_updates();
    GdkWindow* bin = gtk_tree_view_get_bin_window(tree);
    int x = 20, y = 0;
    if (row >= 0) {
        GdkRectangle area;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_get_background_area(tree, path, nullptr, &area);
        gtk_tree_path_free(path);
        y = area.y + area.height / 2;
    } else {
        int w = 0, h = 0;
        gdk_drawable_get_size(bin, &w, &h);
        y = h - 5;
    }
    return gdk_test_simulate_button(bin, x, y, button, modifiers, GDK_BUTTON_PRESS) &&
           gdk_test_simulate_button(bin, x, y, button, modifiers, GDK_BUTTON_RELEASE);
}

// A click in the middle of a widget through the X server (the toolkit's own
// helper clicks the middle of the window the widget draws on, which for
// a button inside a window is somewhere else).
inline bool clickWidget(GtkWidget* widget, GdkModifierType modifiers = GdkModifierType(0)) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    GdkWindow* window = gtk_widget_get_window(widget);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = a.width / 2, y = a.height / 2;
    if (!gtk_widget_get_has_window(widget)) x += a.x, y += a.y;
    bool ok = gdk_test_simulate_button(window, x, y, 1, modifiers, GDK_BUTTON_PRESS) &&
              gdk_test_simulate_button(window, x, y, 1, modifiers, GDK_BUTTON_RELEASE);
    for (int i = 0; i < 20; ++i) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        g_usleep(2000);
    }
    return ok;
}

// The pop-up menu shown now, or null.
inline GtkMenu* shownPopupMenu() {
    GtkMenu* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && child && GTK_IS_MENU(child)) found = GTK_MENU(child);
    }
    g_list_free(toplevels);
    return found;
}

inline std::string menuItemLabel(GtkWidget* item) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(item)) return "-";
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
    return child && GTK_IS_LABEL(child) ? fromUtf8(gtk_label_get_text(GTK_LABEL(child))) : std::string();
}

// The entries of a menu in order ("-" for a separator, "(off)" appended to a
// disabled entry, "..." submenus as "label>").
inline std::vector<std::string> menuEntries(GtkMenu* menu) {
    std::vector<std::string> out;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = items; l; l = l->next) {
        GtkWidget* item = GTK_WIDGET(l->data);
        std::string label = menuItemLabel(item);
        if (gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) label += ">";
        if (label != "-" && !gtk_widget_get_sensitive(item)) label += "(off)";
        out.push_back(label);
    }
    g_list_free(items);
    return out;
}

// Chooses an entry of the shown pop-up menu by its path of labels (Latin-9),
// e.g. {"Mehrfachduplikate...", "x 5"}, and closes the menu. False when the
// entry is missing or disabled.
inline bool chooseFromPopup(const std::vector<std::string>& path) {
    GtkMenu* top = shownPopupMenu();
    GtkMenu* menu = top;
    for (std::size_t i = 0; menu && i < path.size(); ++i) {
        GtkWidget* match = nullptr;
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* l = items; l; l = l->next)
            if (menuItemLabel(GTK_WIDGET(l->data)) == path[i]) match = GTK_WIDGET(l->data);
        g_list_free(items);
        if (!match || !gtk_widget_get_sensitive(match)) return false;
        if (i + 1 == path.size()) {
            gtk_menu_item_activate(GTK_MENU_ITEM(match));
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(top));
            return true;
        }
        GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(match));
        menu = sub ? GTK_MENU(sub) : nullptr;
    }
    return false;
}

// Twenty SCPI templates of a bench multimeter and power supply, as rows.
inline void fillScpiCommandList(CommandList& list) {
    const char* rows[] = {
        "1\t*IDN?\t200\tIdentifikation des Gerätes",
        "0\t*RST\t1000\tReset auf Grundeinstellung",
        "0\t*CLS\t100\tStatus- und Fehlerregister löschen",
        "1\t*ESR?\t100\tEreignis-Statusregister lesen",
        "1\t*OPC?\t100\tWartet auf Abschluss laufender Operationen",
        "1\t*STB?\t100\tStatusbyte lesen",
        "1\tSYST:ERR?\t100\tNächsten Eintrag der Fehlerliste lesen",
        "1\tMEAS:VOLT:DC?\t500\tGleichspannung messen",
        "1\tMEAS:CURR:DC?\t500\tGleichstrom messen",
        "1\tMEAS:RES?\t800\tWiderstand messen (2-Draht)",
        "0\tCONF:VOLT:DC <f>,<f>\t200\tMessbereich und Auflösung setzen",
        "0\tSAMP:COUN <i>\t100\tAnzahl der Messungen je Trigger",
        "0\tTRIG:SOUR <s>\t100\tTriggerquelle: IMM, BUS oder EXT",
        "1\tREAD?\t1000\tMessung starten und Messwert lesen",
        "0\tVOLT <f>\t300\tAusgangsspannung setzen [V]",
        "0\tCURR <f>\t300\tStrombegrenzung setzen [A]",
        "0\tOUTP <b>\t500\tAusgang ein (1) oder aus (0)",
        "2\tOpenPort <i>\t1000\tÖffnet Port 'i'",
        "3\tClosePort <i>\t1000\tSchließt Port 'i'",
        "8\tWrite <s>\t0\tGibt einen Wert ins Protokoll aus",
    };
    for (const char* r : rows) list.addRow(replaceAll(fromUtf8(r), "\t", "\n"));
}

// A program of fifteen lines of mixed kinds; line 11 (index 10) is a
// deactivated query.
inline void fillMixedProgram(Program& program) {
    const char* lines[] = {
        "2\tOpenPort <i>\t1000\t0",
        "0\t*RST\t1000\t",
        "0\t*CLS\t100\t",
        "1\t*IDN?\t200\t",
        "5\tLoop <i>,<i>,<i>\t0\t1;10;1",
        "0\tVOLT <f>\t300\t#LI",
        "1\tMEAS:VOLT:DC?\t500\t",
        "7\tCellPos <i>,<i>\t0\t#LI+1;2",
        "8\tWrite <s>\t0\tSpannung [V]",
        "6\tLoopEnd\t0\t",
        "11\tSYST:ERR?\t100\t",
        "11\tComment: <s>\t0\tEnde der Messreihe",
        "12\tSetDTR <b>\t0\t0",
        "14\tMsgBox <s>,<i>\t0\tMessung beendet;0",
        "3\tClosePort <i>\t1000\t0",
    };
    for (const char* l : lines) program.addRow(replaceAll(fromUtf8(l), "\t", "\n"));
    program.setSavedKind(10, 1);
    program.recolour(-1);
}

inline void windowSize(GtkWidget* window, int& width, int& height) {
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
}

// Saves what a window shows as a PNG; false when it could not be read.
inline bool saveScreenshot(GtkWidget* window, const std::string& path) {
    GdkWindow* w = gtk_widget_get_window(window);
    if (!w) return false;
    gdk_window_process_all_updates();
    gdk_flush();
    int width = 0, height = 0;
    gdk_drawable_get_size(w, &width, &height);
    GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, w, nullptr, 0, 0, 0, 0, width, height);
    if (!shot) return false;
    bool ok = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return ok;
}

// The widget's area inside its toplevel lies within the toplevel's area.
inline bool insideWindow(GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y)) return false;
    GtkAllocation a, t;
    gtk_widget_get_allocation(widget, &a);
    gtk_widget_get_allocation(top, &t);
    return x >= 0 && y >= 0 && x + a.width <= t.width && y + a.height <= t.height && a.width > 1 && a.height > 1;
}

} // namespace pk::test
