// The protocol window with the real widgets: its toolbar, menus, shortcuts,
// the limit indicator, the layouts and the resize rule.
#include "base/text.h"
#include "protocol/protocol_output.h"
#include "protocol/protocol_routes.h"
#include "protocol/table_protocol.h"
#include "protocol/view/protocol_window.h"
#include "settings/protocol_page.h"
#include "tests/gui/gui_fixture.h"
#include "ui/images.h"

#include <glib/gstdio.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pk::test {
namespace {

// Pairs a menu entry's label with whether it is sensitive, so that a whole menu can be checked
// against an expected vector in one EXPECT_EQ. The defaulted operator== compares both fields.
struct MenuItemState {
    std::string label; // UTF-8
    bool enabled;
    bool operator==(const MenuItemState&) const = default;
};

// Prints an entry as {label}, or as {label (disabled)} when it is insensitive, so that a gtest
// failure shows which entries differ.
std::ostream& operator<<(std::ostream& out, const MenuItemState& m) {
    return out << "{" << m.label << (m.enabled ? "" : " (disabled)") << "}";
}

// Fixture for the protocol window tests. Each test starts with the program window placed out of
// the way, slot 0 current and the protocol window's list mapped and ready for geometry queries.
class ProtocolGui : public GuiTest {
protected:
    void SetUp() override {
        // The base setup must run first, because the loop, the UI and the application state that
        // the waits below use come from GuiTest.
        GuiTest::SetUp();
        // The deferred start-up hides windows that were closed at the last
        // exit: let it pass first.
        ASSERT_TRUE(pumpUntil([&] { return !app().loop.timerRunning(WindowId::MainWindow, StartupTimer); }));
        // Handles the events that are still pending after the start-up timer stops, before the
        // state is changed.
        pump();
        // Sets slot 0 as current so that every test starts from the same slot, whatever the
        // start-up chose.
        app().state.currentSlot = 0;
        // Protocol output opens the program window as well; without a window
        // manager it would stay on top of the protocol window.
        openWindow(app().ui, WindowId::ProgramWindow);
        // Moves the program window down to y 320 so that it does not cover the protocol window,
        // which the first test expects at 500,50.
        app().ui.placeWindow(WindowId::ProgramWindow, 0, 320, -1, -1);
        app().ui.toggleWindow(WindowId::ProtocolWindow);
        // Tree-view cell areas, simulated clicks and pixel grabs all need a mapped widget, so the
        // setup waits until the list is shown.
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(window().list().widget()); }));
    }

    // Casts the view registered for ProtocolWindow. This is only valid after SetUp has opened that
    // window.
    ProtocolWindow& window() { return *static_cast<ProtocolWindow*>(gui->ui.view(WindowId::ProtocolWindow)); }
    // The same tree view serves both layouts; only its columns and model change when the mode is
    // switched.
    GtkTreeView* tree() { return window().list().treeView(); }
    Protocol& protocol() { return app().protocol; }

    // A short run in the list protocol: commands, queries, answers, a port
    // row and an error text attached to a command.
    void recordListRun() {
        AppState& s = app().state;
        app().program.addRow("0\nOUTP ON\n100\n\n");
        app().program.addRow("1\nMEAS:VOLT?\n250\n\n");
        // Outputs made while running are tied to s.run.nextLine. The running flag is cleared at
        // the end, so tests start with no program running.
        s.run.running = true;
        s.run.nextLine = 0;
        // The rows this produces are: 0 the port row, 1 and 2 the commands, 3 a query, 4 its
        // answer, and so on. The icon test relies on this order. The call with empty text adds no
        // row of its own; it attaches its error text to the command before it.
        protocolOutput(app(), "OpenPort\n\n\n#0 Ok", -1);
        protocolOutput(app(), "Comnd:\n*RST", 0);
        protocolOutput(app(), "Comnd:\nOUTP ON", 0);
        protocolOutput(app(), "", 0, "Err-#: '%-113, \"Undefined header\"");
        s.run.nextLine = 1;
        protocolOutput(app(), "Query:\n*ESR?", 1);
        protocolOutput(app(), "Return:\n32", 255, "");
        protocolOutput(app(), "Query:\nMEAS:VOLT?", 1);
        // An answer with padding and an exponent. The numeric clipboard export turns it into 1.25,
        // and the OVLD answer below into 0, as the list clipboard case expects.
        protocolOutput(app(), "Return:\n +1.2500E+0 ", 255, "2x ");
        protocolOutput(app(), "Query:\nSYST:ERR?", 1);
        protocolOutput(app(), "Return:\nOVLD", 255, "");
        s.run.running = false;
    }

    // The table protocol through the settings page, as the user sets it.
    void switchToTable(const std::string& columns = "3") {
        app().settings.protocol.protocolOn = true;
        app().settings.protocol.choice = ProtocolChoice::Table;
        app().settings.protocol.columns = columns;
        ASSERT_TRUE(applyProtocolPage(app()));
        pump();
    }

    // Places the table cursor and writes through writeCell, the same path program output takes.
    // Row 0 and column 0 hold the column numbers and row numbers, so data starts at 1,1.
    void writeAt(int row, int column, std::string_view text) {
        app().state.table.cursorRow = row;
        app().state.table.cursorColumn = column;
        writeCell(app(), text);
    }

    GtkWidget* shownMenu() {
        // openMenu may return a menu that was built but is hidden. Only a mapped menu counts as
        // shown, so nullptr means that no menu is visible.
        GtkWidget* menu = window().openMenu();
        return menu && gtk_widget_get_mapped(menu) ? menu : nullptr;
    }

    std::vector<MenuItemState> menuItems(GtkWidget* menu) {
        std::vector<MenuItemState> items;
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* l = children; l; l = l->next) {
            GtkWidget* item = GTK_WIDGET(l->data);
            GtkWidget* text = gtk_bin_get_child(GTK_BIN(item));
            // A child with no inner label is recorded with an empty label, so it still counts in
            // the menu's size.
            items.push_back({text ? gtk_label_get_text(GTK_LABEL(text)) : "", bool(gtk_widget_is_sensitive(item))});
        }
        // g_list_free frees only the list nodes; the widgets stay owned by the menu.
        g_list_free(children);
        return items;
    }

    // Chooses the menu entry with that (UTF-8) label, as a click does.
    void choose(GtkWidget* menu, const std::string& label) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        GtkWidget* found = nullptr;
        for (GList* l = children; l; l = l->next) {
            GtkWidget* text = gtk_bin_get_child(GTK_BIN(l->data));
            // If several entries have the same label, the last one wins.
            if (text && label == gtk_label_get_text(GTK_LABEL(text))) found = GTK_WIDGET(l->data);
        }
        g_list_free(children);
        ASSERT_NE(found, nullptr) << label;
        // Passing TRUE for force_deactivate closes the menu as a real click does; the pump then
        // runs the activation handlers.
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), found, TRUE);
        pump();
    }

    bool clipboardButtonPressed() { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(window().clipboardButton())); }

    // A real right click on a row of the list, through the X server.
    void rightClickRow(int row) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        // The cell area below is relative to the bin window, so the row is scrolled into view
        // first. Otherwise the click coordinates could fall outside the visible rows.
        gtk_tree_view_scroll_to_cell(tree(), path, nullptr, FALSE, 0, 0);
        pump();
        GdkRectangle area;
        gtk_tree_view_get_cell_area(tree(), path, nullptr, &area);
        gtk_tree_path_free(path);
        GdkWindow* bin = gtk_tree_view_get_bin_window(tree());
        // Clicks at x 12, inside the first column, halfway down the row, with button 3. The press
        // and the release are sent separately, as the X server would deliver them.
        ASSERT_TRUE(gdk_test_simulate_button(bin, 12, area.y + area.height / 2, 3, GdkModifierType(0),
                                             GDK_BUTTON_PRESS));
        ASSERT_TRUE(gdk_test_simulate_button(bin, 12, area.y + area.height / 2, 3, GdkModifierType(0),
                                             GDK_BUTTON_RELEASE));
        // Gives the popup time to map before the caller looks for it.
        pump(100);
    }

    // The result is compared by pointer with picture(name), so the indicator must use the shared
    // pixbuf of that name, not a copy.
    GdkPixbuf* indicatorPicture() { return gtk_image_get_pixbuf(GTK_IMAGE(window().limitIndicator())); }

    std::vector<std::string> columnTitles() {
        std::vector<std::string> titles;
        GList* columns = gtk_tree_view_get_columns(tree());
        for (GList* l = columns; l; l = l->next)
            titles.push_back(gtk_tree_view_column_get_title(GTK_TREE_VIEW_COLUMN(l->data)));
        g_list_free(columns);
        return titles;
    }

    // What the screen shows of a window (after everything is drawn).
    GdkPixbuf* grab(GdkWindow* drawable) {
        // Pumps, processes pending updates and flushes so that every pending draw reaches the
        // server before the pixels are read. The returned pixbuf is new and must be unreffed by
        // the caller.
        pump(100);
        gdk_window_process_all_updates();
        gdk_flush();
        int width = 0, height = 0;
        gdk_drawable_get_size(drawable, &width, &height);
        return gdk_pixbuf_get_from_drawable(nullptr, drawable, nullptr, 0, 0, 0, 0, width, height);
    }

    // The colour of a cell's pixel a few pixels in from its left edge.
    Colour cellPixel(GdkPixbuf* bin, int row, int column) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        GdkRectangle area;
        gtk_tree_view_get_background_area(tree(), path, gtk_tree_view_get_column(tree(), column), &area);
        gtk_tree_path_free(path);
        // Samples the vertical middle of the cell's background area, 3 pixels in from its left
        // edge, to stay off the edges between cells. At least three channels are assumed.
        const guchar* p = gdk_pixbuf_get_pixels(bin) + (area.y + area.height / 2) * gdk_pixbuf_get_rowstride(bin) +
                          (area.x + 3) * gdk_pixbuf_get_n_channels(bin);
        return rgb(p[0], p[1], p[2]);
    }

    // With PK_SCREENSHOT_DIR set, the window (or the whole screen, to show
    // a menu) is saved there as a PNG.
    void screenshot(const std::string& name, bool screen = false) {
        const char* dir = std::getenv("PK_SCREENSHOT_DIR");
        if (!dir) return;
        // Popup menus are separate toplevel windows, so a menu shot needs the root window rather
        // than the protocol window.
        GdkPixbuf* shot = grab(screen ? gdk_get_default_root_window() : gtk_widget_get_window(window().window()));
        std::string file = std::string(dir) + "/" + name + ".png";
        EXPECT_TRUE(gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr)) << file;
        g_object_unref(shot);
    }

    GtkAllocation allocationOf(GtkWidget* widget) {
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        return a;
    }
};

// Checks the frame as built: title, position and size, the tooltip and toggle kind of each toolbar
// widget, the start picture of the indicator, the read-only file field and the list's columns and
// selection.
TEST_F(ProtocolGui, BuiltWithTheToolbarAndTheLayoutOfTheMode) {
    GtkWindow* w = GTK_WINDOW(window().window());
    EXPECT_STREQ(gtk_window_get_title(w), "Parlotek - Protokoll");
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(w, &x, &y);
    gtk_window_get_size(w, &width, &height);
    // The four values are compared as one vector, so a failure shows all of them at once.
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({500, 50, 500, 246}));

    struct {
        GtkWidget* widget;
        const char* tooltip;
        bool toggle;
    } tools[] = {
        {window().clearButton(), "[Strg][N] Leert komplettes Listing", false},
        {window().saveButton(), "[Strg][S] Speichert aktuelles Protokoll-Listing als...", false},
        {window().clipboardButton(),
         "[Strg][C] Legt Protokoll-Daten ins Clipboard. Format siehe folgendes Popup...", true},
        {window().fitButton(), "Passt die Spaltenbreiten automatisch den akt. Inhalten an.", true},
        {window().speedUpButton(), "Unter Linux nicht verfügbar", false},
        {window().limitIndicator(),
         "Tabellen-Rera: Tabellengrenzen wurden überschritten - CellPos-Parameter prüfen!", false},
    };
    for (const auto& t : tools) {
        // The tooltip text is a newly allocated copy and is freed after the comparison.
        gchar* tip = gtk_widget_get_tooltip_text(t.widget);
        EXPECT_STREQ(tip, t.tooltip);
        g_free(tip);
        EXPECT_EQ(bool(GTK_IS_TOGGLE_BUTTON(t.widget)), t.toggle) << t.tooltip;
    }
    // The speed-up button exists but is insensitive, in line with its tooltip.
    EXPECT_FALSE(gtk_widget_is_sensitive(window().speedUpButton()));
    EXPECT_EQ(indicatorPicture(), picture("limits_ok"));
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(window().fileField())));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(window().fileLabel())), "Datei:");

    EXPECT_EQ(columnTitles(),
              std::vector<std::string>({"COM-Port:", "Senden / Empfangen", "Pause", "Fehlercode / Steuerkommando:"}));
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(tree())), GTK_SELECTION_SINGLE);
    EXPECT_TRUE(gtk_tree_view_get_rules_hint(tree()));
    EXPECT_EQ(gtk_tree_view_get_grid_lines(tree()), GTK_TREE_VIEW_GRID_LINES_NONE);
}

// The table layout shows an untitled row-number column plus one column per configured column, and
// only the header row. Leaving it restores the four list columns with an empty model.
TEST_F(ProtocolGui, ApplyingTheTablePageShowsTheGridAndBackTheList) {
    recordListRun();
    switchToTable("3");
    EXPECT_EQ(columnTitles(), std::vector<std::string>({"", "1", "2", "3"}));
    ASSERT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tree()), nullptr), 1);
    EXPECT_EQ(protocol().rowCells(0), std::vector<std::string>({"", "1", "2", "3"}));

    // Values grow the grid in the view as well.
    writeAt(4, 5, "7.5");
    pump();
    EXPECT_EQ(columnTitles(), std::vector<std::string>({"", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tree()), nullptr), 5);

    app().settings.protocol.choice = ProtocolChoice::List;
    ASSERT_TRUE(applyProtocolPage(app()));
    pump();
    EXPECT_EQ(columnTitles().size(), 4u);
    // Rows recorded in the list before the table was shown do not return when the list comes back.
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tree()), nullptr), 0);
}

// The clipboard button's menu belongs to the layout shown; the button stays
// pressed while the menu is up; the chosen entry lands on the clipboard.
TEST_F(ProtocolGui, ClipboardMenuOfEachLayout) {
    struct Case {
        bool table;
        std::vector<std::string> entries;
        std::string choice;
        std::string clipboard;
    };
    // In the table case only the data area is copied: rows 1–2 and columns 1–3, separated by tabs
    // and ended with CRLF. Empty cells stay as empty fields, so row 1 gives "1.5\t\t" and row 2
    // gives "\t-2\tabc".
    const Case cases[] = {
        {false,
         {"Werte als Strings (kplt.)", "Werte als Zahlen", "Abfrage und Strings (kplt.)", "Abfrage und Zahlenwerte"},
         "Werte als Zahlen",
         "32\r\n1.25\r\n0\r\n"},
        {true,
         {"Tabelle, mit Rahmendaten", "Tabelle, nur Datenbereich", "Tabellendaten + Überschrift",
          "Tabellendaten + Zeilennum."},
         "Tabelle, nur Datenbereich",
         "1.5\t\t\r\n\t-2\tabc\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table ? "table" : "list");
        if (c.table) {
            switchToTable("3");
            writeAt(1, 1, "1.5");
            writeAt(2, 2, "-2");
            writeAt(2, 3, "abc");
        } else {
            recordListRun();
        }
        pump();

        click(window().clipboardButton());
        GtkWidget* menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        // Each menu starts with a disabled title entry, followed by the entries of the shown
        // layout, all enabled.
        std::vector<MenuItemState> expected{{"Clipboardübernahme als...", false}};
        for (const std::string& e : c.entries) expected.push_back({e, true});
        EXPECT_EQ(menuItems(menu), expected);
        EXPECT_TRUE(clipboardButtonPressed());
        screenshot(c.table ? "clipboard-menu-table" : "clipboard-menu-list", true);

        choose(menu, c.choice);
        // Choosing an entry both releases the toggle button and closes the menu.
        EXPECT_FALSE(clipboardButtonPressed());
        EXPECT_EQ(shownMenu(), nullptr);
        EXPECT_EQ(app().ui.clipboardText(), c.clipboard);
    }
}

// Ctrl+C in the list opens the same menu, a title plus four entries, and presses the button.
// Cancelling must release the button and write nothing to the clipboard.
TEST_F(ProtocolGui, CtrlCShowsTheClipboardMenuAndCancellingReleasesTheButton) {
    key(GTK_WIDGET(tree()), GDK_c, GDK_CONTROL_MASK);
    GtkWidget* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuItems(menu).size(), 5u);
    EXPECT_TRUE(clipboardButtonPressed());
    // A known clipboard text is set before cancelling, so that any write by the cancel would show
    // up.
    app().ui.setClipboardText("unchanged");
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    pump();
    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_FALSE(clipboardButtonPressed());
    EXPECT_EQ(app().ui.clipboardText(), "unchanged");
}

// While a program runs, a right click only selects the row. Once the run stops, the menu offers to
// remove the row and names it.
TEST_F(ProtocolGui, RowMenuOnlyWhileNoProgramRuns) {
    recordListRun();
    pump();
    app().state.run.running = true;
    rightClickRow(2);
    EXPECT_EQ(shownMenu(), nullptr);
    // The click still selects the row it hit.
    EXPECT_EQ(protocol().current(), 2);

    app().state.run.running = false;
    rightClickRow(2);
    GtkWidget* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    // The second entry is a disabled label that numbers the row from one, so index 2 shows as
    // "Zeile 3".
    EXPECT_EQ(menuItems(menu), std::vector<MenuItemState>({{"Zeile(n) löschen", true}, {"Zeile 3", false}}));
    screenshot("row-menu", true);
    // The text of the following row is kept, to prove that the rows below move up by one after the
    // removal.
    const std::string removed = protocol().rowText(2), next = protocol().rowText(3);
    const int rows = protocol().rowCount();
    choose(menu, "Zeile(n) löschen");
    EXPECT_EQ(protocol().rowCount(), rows - 1);
    EXPECT_EQ(protocol().rowText(2), next);

    // The first row stays: its menu offers no removal.
    rightClickRow(0);
    menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    // For row 0 the removal entry is present but disabled, and cancelling removes nothing.
    EXPECT_EQ(menuItems(menu), std::vector<MenuItemState>({{"Zeile(n) löschen", false}, {"Zeile 1", false}}));
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    pump();
    EXPECT_EQ(protocol().rowCount(), rows - 1);
}

// Removes data row 3 of a two-column table. The rows below keep their row-number cells, and the
// cursor and the last row each move up by one.
TEST_F(ProtocolGui, DeletingDataRow3OfTheTableShiftsTheRowsAndTheCursor) {
    switchToTable("2");
    for (int r = 1; r <= 5; ++r) writeAt(r, 1, std::to_string(r * 10));
    // The cursor is set below the last value, where sequential writes would have left it.
    app().state.table.cursorRow = 6;
    pump();

    // View row 3 is data row 3, because row 0 is the header.
    rightClickRow(3);
    GtkWidget* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Zeile(n) löschen");

    // The header plus the five data rows make six rows; one removal leaves five, in the model and
    // in the view.
    ASSERT_EQ(protocol().rowCount(), 5);
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tree()), nullptr), 5);
    // The rows below moved up and keep their old numbers.
    EXPECT_EQ(protocol().rowCells(3), std::vector<std::string>({"4", "40", ""}));
    EXPECT_EQ(protocol().rowCells(4), std::vector<std::string>({"5", "50", ""}));
    EXPECT_EQ(app().state.table.cursorRow, 5);
    EXPECT_EQ(app().state.table.lastRow, 4);
    // The next value goes below the last one, as it would have.
    writeCell(app(), "60");
    // cursorColumn is still 1 from the last writeAt, so the value lands at 5,1, just below the old
    // row 5, which now sits at row 4.
    EXPECT_EQ(protocol().cell(5, 1), "60");
}

// With at most 4 rows, writing row 5 switches the indicator to exceeded. A later write inside the
// limit does not switch it back; only clearing the table does.
TEST_F(ProtocolGui, LimitIndicatorStaysUntilTheTableIsRebuilt) {
    app().settings.protocol.maxRows = "4";
    switchToTable("2");
    writeAt(2, 1, "1");
    EXPECT_EQ(indicatorPicture(), picture("limits_ok"));

    writeAt(5, 1, "2");
    EXPECT_EQ(indicatorPicture(), picture("limits_exceeded"));
    writeAt(3, 1, "3");
    EXPECT_EQ(indicatorPicture(), picture("limits_exceeded"));

    // Ctrl+N asks before clearing; No keeps everything.
    answers = {ResultNo};
    key(GTK_WIDGET(tree()), GDK_n, GDK_CONTROL_MASK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Komplette Protokoll-Liste leeren?");
    EXPECT_EQ(indicatorPicture(), picture("limits_exceeded"));
    EXPECT_EQ(protocol().cell(3, 1), "3");

    answers = {ResultYes};
    click(window().clearButton());
    EXPECT_EQ(indicatorPicture(), picture("limits_ok"));
    EXPECT_EQ(protocol().rowCount(), 1);
}

TEST_F(ProtocolGui, CtrlSSavesAndShowsTheFileName) {
    recordListRun();
    std::string chosen = directory + "Log/messung";
    // The hook bypasses the file dialog, so the target directory has to exist beforehand.
    g_mkdir_with_parents((directory + "Log").c_str(), 0755);
    // The hook returns a path without an extension. The save adds ".log", and the file field then
    // shows only the base name.
    gui->ui.fileHook = [&](const FileRequest& r) {
        EXPECT_EQ(r.title, "Parlotek speichern: Log-Datei wählen"_l9);
        return chosen;
    };
    key(GTK_WIDGET(tree()), GDK_s, GDK_CONTROL_MASK);
    std::ifstream in(chosen + ".log");
    std::stringstream content;
    content << in.rdbuf();
    // A saved list starts with the first column title and a tab.
    EXPECT_EQ(content.str().substr(0, 10), "COM-Port:\t");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(window().fileField())), "messung.log");
}

// The fit button is a toggle that springs back after the click. The text column is widened beyond
// 220 pixels, and the view's fixed width matches the protocol's stored width.
TEST_F(ProtocolGui, FitButtonSizesTheColumnsAndSpringsBack) {
    recordListRun();
    protocolOutput(app(), "Comnd:\nA very long command text that does not fit into 220 pixels at all", 0);
    pump();
    click(window().fitButton());
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(window().fitButton())));
    EXPECT_GT(protocol().column(Protocol::ColText).width, 220);
    GtkTreeViewColumn* text = gtk_tree_view_get_column(tree(), Protocol::ColText);
    EXPECT_EQ(gtk_tree_view_column_get_fixed_width(text), protocol().column(Protocol::ColText).width);
}

// The header row and the row-number column are drawn blue. Columns added beyond the three
// configured ones are shaded on even rows only. The configured columns are neither shaded nor
// blue.
TEST_F(ProtocolGui, TableIsDrawnWithItsHeaderColoursAndShading) {
    app().settings.protocol.maxRows = "6";
    switchToTable("3");
    for (int r = 1; r <= 6; ++r) {
        writeAt(r, 1, formatNumber(20 + r * 0.25));
        writeAt(r, 2, std::to_string(100 - r));
    }
    writeAt(2, 3, "OVLD");
    // Columns added to a grid with rows get the shading on even rows.
    writeAt(3, 5, "-0.0042");
    writeAt(7, 1, "19.75"); // beyond the last row allowed
    protocol().setFileField("PK2026-03-14_09-30-12.log");
    screenshot("protocol-table");

    GdkPixbuf* bin = grab(gtk_tree_view_get_bin_window(tree()));
    ASSERT_NE(bin, nullptr);
    const Colour blue = rgb(0, 0, 170), shade = rgb(205, 251, 222);
    struct {
        int row, column;
        Colour colour;
        bool equal;
    } pixels[] = {
        {0, 0, blue, true},  {0, 1, blue, true},  {0, 5, blue, true},  // header row
        {3, 0, blue, true},  {6, 0, blue, true},                        // row numbers
        {2, 4, shade, true}, {4, 5, shade, true}, {3, 4, shade, false}, // added columns, even rows
        {2, 1, shade, false}, {2, 1, blue, false},                      // columns of the layout
    };
    for (const auto& p : pixels)
        EXPECT_EQ(cellPixel(bin, p.row, p.column) == p.colour, p.equal) << p.row << "," << p.column;
    g_object_unref(bin);
}

TEST_F(ProtocolGui, ListRowsShowTheIconOfTheirKind) {
    recordListRun();
    // Clears the selection so that the highlight does not hide the icon colours, and scrolls to
    // the top so that rows 0 to 4 are visible for the grab.
    protocol().setCurrent(-1);
    protocol().scrollTo(0);
    protocol().setFileField("messung.log");
    screenshot("protocol-list");
    if (std::getenv("PK_SCREENSHOT_DIR")) {
        gtk_window_resize(GTK_WINDOW(window().window()), 720, 300);
        // The list is 10 pixels narrower than the window, as the resize test shows, so 720 gives
        // 710.
        pumpUntil([&] { return allocationOf(window().list().widget()).width == 710; });
        screenshot("protocol-list-wide");
    }
    GdkPixbuf* bin = grab(gtk_tree_view_get_bin_window(tree()));
    ASSERT_NE(bin, nullptr);
    // The badge colour of a picture (left of its middle, inside the disc)
    // appears in the icon place of the row's first cell.
    auto badgeColour = [](const char* name) {
        GdkPixbuf* pic = picture(name);
        const guchar* p = gdk_pixbuf_get_pixels(pic) + 8 * gdk_pixbuf_get_rowstride(pic) + 3 * gdk_pixbuf_get_n_channels(pic);
        return rgb(p[0], p[1], p[2]);
    };
    // Looks for that colour anywhere in the first 24 pixels of the row's first cell, where the
    // icon is drawn.
    auto showsColour = [&](int row, Colour colour) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        GdkRectangle area;
        gtk_tree_view_get_background_area(tree(), path, gtk_tree_view_get_column(tree(), 0), &area);
        gtk_tree_path_free(path);
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + 24; ++x) {
                const guchar* p = gdk_pixbuf_get_pixels(bin) + y * gdk_pixbuf_get_rowstride(bin) + x * gdk_pixbuf_get_n_channels(bin);
                if (rgb(p[0], p[1], p[2]) == colour) return true;
            }
        return false;
    };
    const Colour command = badgeColour("proto_command"), query = badgeColour("proto_query"),
                 answer = badgeColour("proto_answer");
    struct {
        int row;
        Colour colour;
        bool shown;
    } icons[] = {
        {1, command, true}, {2, command, true}, {3, query, true}, {4, answer, true},
        {0, command, false}, {0, query, false}, {0, answer, false}, // a port row has none
        {3, command, false}, {4, query, false},
    };
    for (const auto& i : icons) EXPECT_EQ(showsColour(i.row, i.colour), i.shown) << i.row;
    g_object_unref(bin);
}

// Port rows and command rows share the first column. Its fixed width must hold the text
// "ChangeCom" plus room for an icon in front, and it must match the width stored in the protocol.
TEST_F(ProtocolGui, TheFirstColumnShowsItsLabelsWhole) {
    // Port rows carry no icon, command rows one; both labels must fit.
    protocolOutput(app(), "ChangeCom\n\n\n#1 Ok", -1);
    protocolOutput(app(), "Comnd:\n*RST", 0);
    protocolOutput(app(), "ChangeCom\n\n\n#0 Ok", 0);
    pump(100);
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(tree()), "ChangeCom");
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    g_object_unref(layout);
    const int width = gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(tree(), 0));
    EXPECT_GE(width, textWidth + 20 + 8) << "with the icon in front";
    EXPECT_EQ(width, protocol().column(0).width);
    screenshot("protocol-first-column");
}

// The window never goes below 500x246. The list keeps a 5-pixel left margin and a 35-pixel top
// offset, and is 10 pixels narrower and 40 pixels lower than the window. The file field sits 235
// pixels from the right edge and its label 285.
TEST_F(ProtocolGui, ResizingKeepsTheListMarginsAndTheFileFieldAtTheRightEdge) {
    GtkWindow* w = GTK_WINDOW(window().window());
    for (auto [width, height] : {std::pair{800, 400}, std::pair{620, 300}, std::pair{300, 100}}) {
        gtk_window_resize(w, width, height);
        // Never below the minimum size.
        const int ew = std::max(width, 500), eh = std::max(height, 246);
        ASSERT_TRUE(pumpUntil([&] {
            GtkAllocation list = allocationOf(window().list().widget());
            return list.width == ew - 10 && list.height == eh - 40 &&
                   allocationOf(window().fileField()).x == ew - 235;
        })) << width << "x" << height;
        GtkAllocation list = allocationOf(window().list().widget());
        EXPECT_EQ(list.x, 5);
        EXPECT_EQ(list.y, 35);
        EXPECT_EQ(allocationOf(window().fileLabel()).x, ew - 285);
    }
}

TEST_F(ProtocolGui, ListOptionsMenuShowsTimeStampsAndTheHexTrace) {
    recordListRun();
    // Emits clicked directly rather than through the X server. Either way, the options menu opens
    // with a disabled title and three enabled options.
    gtk_button_clicked(GTK_BUTTON(window().optionsButton()));
    pump();
    GtkWidget* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuItems(menu), (std::vector<MenuItemState>{{"Listenoptionen...", false},
                                                           {"Zeitstempel einblenden", true},
                                                           {"Hex-Trace einblenden", true},
                                                           {"CSV international speichern (, und .)", true}}));
    choose(menu, "Zeitstempel einblenden");
    EXPECT_TRUE(protocol().timestamps());
    ASSERT_FALSE(columnTitles().empty());
    // Turning on time stamps inserts a "Zeit" column in front of the list columns. The next row's
    // time cell then holds 23 characters.
    EXPECT_EQ(columnTitles()[0], "Zeit");
    EXPECT_EQ(columnTitles()[1], "COM-Port:");
    protocolOutput(app(), "Query:\n*IDN?", 1);
    EXPECT_EQ(protocol().cell(protocol().rowCount() - 1, 0).size(), 23u);

    gtk_button_clicked(GTK_BUTTON(window().optionsButton()));
    pump();
    menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Hex-Trace einblenden");
    // With the hex trace on, a sent string becomes a "Hex >" row. Each byte shows as two hex
    // digits separated by spaces, and the carriage return shows as 0D=CR.
    protocolTrace(app(), true, "*IDN?\r");
    EXPECT_EQ(protocol().cell(protocol().rowCount() - 1, 1), "Hex >");
    EXPECT_EQ(protocol().cell(protocol().rowCount() - 1, 2), "2A 49 44 4E 3F 0D=CR");
    screenshot("protocol_list_options");
}

} // namespace
} // namespace pk::test
