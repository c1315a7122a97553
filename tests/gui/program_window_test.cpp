// The program window with the real widgets: the pop-up menus and their
// entries, the line editor and the run toolbar, the window's keys, templates
// dropped from the command list, lines dragged within the list, in-place
// edits and the clipboard keys.
#include "app/shell.h"
#include "base/text.h"
#include "lists/list_routes.h"
#include "lists/program_actions.h"
#include "lists/view/command_list_window.h"
#include "lists/view/program_window.h"
#include "tests/gui/list_window_helpers.h"
#include "ui/gtk_frontend.h"
#include "ui/widgets.h"

#include <glib/gstdio.h>

namespace pk::test {
namespace {

// Each test starts with the program window open and filled by fillMixedProgram (15 lines). The run
// hooks are replaced by counters, so starting, stopping and pausing only record calls.
class ProgramGui : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Tooltips are switched off so none pops up over the list during clicks and drags; their
        // texts stay set, as GadgetsCarryTheirTooltips reads them.
        g_object_set(gtk_settings_get_default(), "gtk-enable-tooltips", FALSE, nullptr);
        // The deferred start-up hides the list windows that were closed at
        // the last exit (all of them, without a configuration file).
        ASSERT_TRUE(pumpUntil([&] { return !app().loop.timerRunning(WindowId::MainWindow, StartupTimer); }));
        // The window is opened only once the start-up timer has finished, since the deferred
        // start-up hides the list windows.
        app().ui.toggleWindow(WindowId::ProgramWindow);
        window = static_cast<ProgramWindow*>(gui->ui.view(WindowId::ProgramWindow));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(window->window()); }));
        // The lines are filled once the window is mapped, and the pump lets the list view take
        // them up before any test reads rows or clicks.
        fillMixedProgram(program());
        pump();
        app().runHooks.start = [this] { ++starts; };
        app().runHooks.stop = [this] { ++stops; };
        app().runHooks.pauseToggled = [this](bool pressed) { pauses.push_back(pressed); };
    }

    Program& program() { return app().program; }
    GtkTreeView* tree() { return GTK_TREE_VIEW(window->gadget(PrgGadgetList)); }
    std::string line(int i) { return rowTexts(program())[i]; }
    int height() {
        int w = 0, h = 0;
        windowSize(window->window(), w, h);
        return h;
    }
    // The selection is set in the model and pumped, so the tree view shows it before a click or
    // key arrives.
    void select(std::initializer_list<int> lines) {
        program().clearSelection();
        for (int l : lines) program().setSelected(l, true);
        pump();
    }
    // Right-clicks a row (-1 for the empty area below the lines) and waits for a pop-up menu.
    // Returns false if the click failed or no menu appeared.
    bool rightClickFor(int row) {
        if (!clickRow(tree(), row, 3)) return false;
        return pumpUntil([] { return shownPopupMenu() != nullptr; });
    }
    void closePopup() {
        if (GtkMenu* menu = shownPopupMenu()) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
        pumpUntil([] { return shownPopupMenu() == nullptr; });
    }
    // Two button-1 clicks on the same row make the double click; the second is skipped if the
    // first failed.
    bool doubleClickRow(int row) {
        bool ok = clickRow(tree(), row, 1);
        ok = ok && clickRow(tree(), row, 1);
        pump();
        return ok;
    }
    // Holds one flag per button from PrgToolNew to PrgToolInfo, nine in all, in the order New,
    // Open, Save, Prepare, Start, Pause, Stop, Port, Info that the compared vectors use.
    std::vector<bool> toolbarUsable() {
        std::vector<bool> out;
        for (int item = PrgToolNew; item <= PrgToolInfo; ++item)
            out.push_back(gtk_widget_is_sensitive(window->toolButton(item)));
        return out;
    }

    ProgramWindow* window = nullptr;
    int starts = 0, stops = 0;
    std::vector<bool> pauses;
};

TEST_F(ProgramGui, GadgetsCarryTheirTooltips) {
    // gtk_widget_get_tooltip_text returns a newly allocated copy or null, so the copy is freed and
    // null becomes an empty string.
    auto tooltipOf = [](GtkWidget* widget) {
        gchar* text = gtk_widget_get_tooltip_text(widget);
        std::string out = text ? text : "";
        g_free(text);
        return out;
    };
    const std::pair<GtkWidget*, const char*> cases[] = {
        {window->toolButton(PrgToolNew), "[Strg][N] Leert aktuelles Programm"},
        {window->toolButton(PrgToolOpen), "[Strg][O] Lädt Programm"},
        {window->toolButton(PrgToolSave), "[Strg][S] Speichert aktuelles Programm als..."},
        {window->toolButton(PrgToolPrepare),
         "Bereitet Kommandos und Abfragen vor (Parameterübernahme). Beseitigt überflüssige Param."},
        {window->toolButton(PrgToolStart), "[F11] Parameteraufbereitung, -übernahme und Start des Programmes"},
        {window->toolButton(PrgToolPause), "[Pause] Pausiert den aktuellen Programmlauf für Tätigkeiten oder "
                                           "Kopieraktionen aus dem Protokoll etc."},
        {window->toolButton(PrgToolStop), "[F12] Beendet den aktuellen Programmlauf"},
        {window->toolButton(PrgToolPort), "Öffnet oder schließt den aktuellen Com-Port"},
        {window->toolButton(PrgToolInfo), "[Strg][I]Öffnet Editor zum Lesen oder Eingeben der Listeninfos"},
        {window->gadget(PrgGadgetCommandField), "Der aktuelle Befehlsrohling. Nur im Kommandoeditor veränderbar."},
        {window->gadget(PrgGadgetKindField), "Befehlstyp. Nur im Kommandoeditor veränderbar."},
        {window->gadget(PrgGadgetPauseField), "Lokale Anpassung der (nicht blockierenden) Delayzeit nach Kommandos"},
        {window->gadget(PrgGadgetParametersField),
         "Parameter für Befehl. Reihenf., Anz. u. Typ müssen übereinstimmen! Trennz.: Semikolon ';'"},
        {window->gadget(PrgGadgetCancel), "Abbruch der Bearbeitung =[Esc]"},
        {window->gadget(PrgGadgetOkay), "Übernimmt Einstellung in Liste =[Return]"},
    };
    for (const auto& [widget, tooltip] : cases) {
        // A missing widget stops the test, and the expected tooltip names which widget it was.
        ASSERT_NE(widget, nullptr) << tooltip;
        EXPECT_EQ(tooltipOf(widget), tooltip);
    }
}

TEST_F(ProgramGui, SizeAndLimitsWithThePanelClosedAndOpen) {
    GtkWindow* w = GTK_WINDOW(window->window());
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_root_origin(gtk_widget_get_window(window->window()), &x, &y);
    windowSize(window->window(), width, height);
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{100, 32, 640, 482}));
    // Asks for a size and waits until the window reports the expected one. Where a limit applies,
    // the asked and expected sizes differ, which is how clamping is checked.
    auto sizeBecomes = [&](int askWidth, int askHeight, int expectWidth, int expectHeight) {
        gtk_window_resize(w, askWidth, askHeight);
        return pumpUntil([&] {
            windowSize(window->window(), width, height);
            return width == expectWidth && height == expectHeight;
        });
    };
    // The screen is 1024 pixels high.
    EXPECT_TRUE(sizeBecomes(2000, 2000, 1280, 834)) << width << "x" << height;
    // 2000x2000 is held to the maximum of 1280x834, 100x100 is raised to the closed minimum of
    // 640x400, and 700x420 lies within the limits so it is kept as asked.
    EXPECT_TRUE(sizeBecomes(100, 100, 640, 400)) << width << "x" << height;
    EXPECT_TRUE(sizeBecomes(700, 420, 700, 420)) << width << "x" << height;
    // Open: the width stays, the height lies between 485 and 909.
    select({2});
    openLineEditor(app());
    ASSERT_TRUE(pumpUntil([&] { return windowSize(window->window(), width, height), height == 510; }));
    // Asking 900x2000 and then 300x100 shows both ends: the height is clamped to 909 and to 485,
    // and the width is held at 700 both times.
    EXPECT_TRUE(sizeBecomes(900, 2000, 700, 909)) << width << "x" << height;
    EXPECT_TRUE(sizeBecomes(300, 100, 700, 485)) << width << "x" << height;
    cancelLineEditor(app());
    // After cancelling, the height is back at the closed minimum of 400, and an asked width of 900
    // is honoured again, limited only by the 1280x834 maximum.
    ASSERT_TRUE(pumpUntil([&] { return windowSize(window->window(), width, height), height == 400; }));
    EXPECT_TRUE(sizeBecomes(900, 2000, 900, 834)) << width << "x" << height;
}

TEST_F(ProgramGui, PopupMenusFollowTheSelection) {
    const std::vector<std::string> oneLine{"Eintrag löschen"_l9, "Eintrag ändern"_l9, "-",
                                           "Eintrag kopieren (Clipboard)", "Eintrag einfügen (Clipboard)"_l9, "-",
                                           "Eintrag deaktivieren", "Eintrag aktivieren", "-",
                                           "Eintrag 'ausführen'"_l9, "-", "Eintrag duplizieren",
                                           "Mehrfachduplikate...>"};
    // Marks the entries expected to be disabled by appending "(off)", the form in which
    // menuEntries lists an insensitive item; separators stay "-".
    auto withOff = [](std::vector<std::string> entries, std::vector<std::string> off) {
        for (auto& e : entries)
            for (const auto& o : off)
                if (e == o) e += "(off)";
        return entries;
    };
    const std::vector<std::string> severalLines{"Einträge löschen"_l9, "Einträge kopieren (Clipboard)"_l9, "-",
                                                "Einträge deaktivieren"_l9, "Einträge aktivieren"_l9, "-",
                                                "Einträge duplizieren"_l9, "-", "Einträge-Pausen...>"_l9};
    struct Case {
        const char* what;
        std::vector<int> selected;
        int clicked;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"active line", {}, 1, withOff(oneLine, {"Eintrag aktivieren"})},
        {"deactivated line", {}, 10, withOff(oneLine, {"Eintrag deaktivieren"})},
        {"comment line", {}, 11, withOff(oneLine, {"Eintrag deaktivieren", "Eintrag aktivieren"})},
        {"several, first active", {1, 10}, 10, withOff(severalLines, {"Einträge aktivieren"_l9})},
        {"several, first deactivated", {10, 12}, 12, withOff(severalLines, {"Einträge deaktivieren"_l9})},
    };
    for (const Case& c : cases) {
        program().clearSelection();
        for (int l : c.selected) program().setSelected(l, true);
        ASSERT_TRUE(rightClickFor(c.clicked)) << c.what;
        EXPECT_EQ(menuEntries(shownPopupMenu()), c.entries) << c.what;
        closePopup();
    }
    GtkMenu* submenu = nullptr;
    // Entries with a submenu are listed with a trailing '>', but the item label itself lacks it,
    // so the pause submenu is found by its plain label.
    ASSERT_TRUE(rightClickFor(12));
    GList* items = gtk_container_get_children(GTK_CONTAINER(shownPopupMenu()));
    for (GList* l = items; l; l = l->next)
        if (menuItemLabel(GTK_WIDGET(l->data)) == "Einträge-Pausen..."_l9)
            submenu = GTK_MENU(gtk_menu_item_get_submenu(GTK_MENU_ITEM(l->data)));
    // g_list_free frees only the list returned by gtk_container_get_children, not the widgets in
    // it.
    g_list_free(items);
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(menuEntries(submenu), (std::vector<std::string>{"5", "50", "100", "200", "300", "400", "500", "600", "700",
                                                              "800", "900", "1000", "1200", "1500", "2000", "5000"}));
    closePopup();

    // An empty area with no line selected.
    while (program().rowCount() > 3) program().removeRow(3);
    // Cut down to three lines, so there is empty space below the last row for the click.
    program().clearSelection();
    ASSERT_TRUE(rightClickFor(-1));
    EXPECT_EQ(menuEntries(shownPopupMenu()), (std::vector<std::string>{"aus Clipboard einfügen"_l9}));
    closePopup();
}

TEST_F(ProgramGui, MultipleDuplicatesCopyTheFirstSelectedLine) {
    // One line: the menu of one line, "x 5".
    select({3});
    ASSERT_TRUE(rightClickFor(3));
    ASSERT_TRUE(chooseFromPopup({"Mehrfachduplikate...", "x 5"}));
    ASSERT_TRUE(pumpUntil([&] { return program().rowCount() == 20; }));
    for (int i = 15; i < 20; ++i) EXPECT_EQ(line(i), "1|*IDN?|200||") << i;

    // Three lines selected when the entry is chosen: five copies of the first only.
    select({5});
    ASSERT_TRUE(rightClickFor(5));
    // The selection is widened only after the menu is open, which shows that the entry reads the
    // selection when chosen; 20 rows plus 5 copies make 25.
    select({5, 6, 7});
    ASSERT_TRUE(chooseFromPopup({"Mehrfachduplikate...", "x 5"}));
    ASSERT_TRUE(pumpUntil([&] { return program().rowCount() == 25; }));
    for (int i = 20; i < 25; ++i) EXPECT_EQ(line(i), "0|VOLT <f>|300|#LI|") << i;
    EXPECT_EQ(program().cellStyle(24, 1).foreground, 0);
    // The modified program shows a leading '*' in the title.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window->window())), "*Parlotek - Programm");
}

TEST_F(ProgramGui, PauseMenuSetsThePausesOfTheSelectedLines) {
    // Send strings are set first to show that changing the pause keeps them.
    program().setCell(5, Program::ColSendString, "VOLT 2.5");
    program().setCell(6, Program::ColSendString, "MEAS:VOLT:DC?");
    select({5, 6});
    ASSERT_TRUE(rightClickFor(6));
    ASSERT_TRUE(chooseFromPopup({"Einträge-Pausen..."_l9, "1200"}));
    ASSERT_TRUE(pumpUntil([&] { return program().cell(5, Program::ColPause) == "1200"; }));
    EXPECT_EQ(line(5), "0|VOLT <f>|1200|#LI|VOLT 2.5");
    EXPECT_EQ(line(6), "1|MEAS:VOLT:DC?|1200||MEAS:VOLT:DC?");
    EXPECT_EQ(line(4), "5|Loop <i>,<i>,<i>|0|1;10;1|");
    EXPECT_EQ(line(7), "7|CellPos <i>,<i>|0|#LI+1;2|");
    EXPECT_TRUE(isModified(app(), ListId::Program));
}

TEST_F(ProgramGui, TheLineEditorGrowsTheWindowAndRestsTheRunToolbar) {
    const int closedHeight = height();
    // While no run is going, only the pause and stop buttons are off.
    const std::vector<bool> idle{true, true, true, true, true, false, false, true, true};
    EXPECT_EQ(toolbarUsable(), idle);
    // F11 on the list starts a run through the start hook.
    key(GTK_WIDGET(tree()), GDK_F11);
    EXPECT_EQ(starts, 1);

    ASSERT_TRUE(doubleClickRow(5));
    ASSERT_TRUE(pumpUntil([&] { return height() == closedHeight + 90; }));
    EXPECT_TRUE(gtk_widget_get_visible(window->panel()));
    EXPECT_EQ(ui::text(window->gadget(PrgGadgetKindField)), "0");
    EXPECT_EQ(ui::text(window->gadget(PrgGadgetCommandField)), "VOLT <f>");
    EXPECT_EQ(ui::text(window->gadget(PrgGadgetPauseField)), "300");
    EXPECT_EQ(ui::text(window->gadget(PrgGadgetParametersField)), "#LI");
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(window->gadget(PrgGadgetCommandField))));
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(window->gadget(PrgGadgetKindField))));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(window->gadget(PrgGadgetOkay))), "Ändern");
    // While the editor is open, every toolbar button and the list are disabled. The Delete
    // shortcut is removed so that the key reaches the field.
    EXPECT_EQ(toolbarUsable(), std::vector<bool>(9, false));
    EXPECT_FALSE(gtk_widget_is_sensitive(GTK_WIDGET(tree())));
    EXPECT_FALSE(window->hasShortcut(PrgKeyDelete));

    // F11 and F12 do nothing while the editor is open; Delete edits the field.
    GtkWidget* parameters = window->gadget(PrgGadgetParametersField);
    gtk_widget_grab_focus(parameters);
    key(parameters, GDK_F11);
    key(parameters, GDK_F12);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);
    gtk_editable_set_position(GTK_EDITABLE(parameters), 0);
    // Delete at position 0 removes the '#' of "#LI" and shows no message about deleting lines;
    // inserting "2*" at 0 then gives "2*LI".
    key(parameters, GDK_Delete);
    EXPECT_TRUE(messages.empty());
    gint at = 0;
    gtk_editable_insert_text(GTK_EDITABLE(parameters), "2*", 2, &at);
    EXPECT_EQ(program().editor.parameters, "2*LI");
    // Ctrl+V pastes text into the field, not program lines into the list.
    app().ui.setClipboardText(";7");
    gtk_editable_set_position(GTK_EDITABLE(parameters), -1);
    // The paste goes to the end of the field, so "2*LI" becomes "2*LI;7", and the row count of 15
    // shows that no lines were pasted.
    key(parameters, GDK_v, GDK_CONTROL_MASK);
    ASSERT_TRUE(pumpUntil([&] { return program().editor.parameters == "2*LI;7"; }));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(program().rowCount(), 15);

    // Return applies: kind, command, pause and parameters; the send string stays.
    program().setCell(5, Program::ColSendString, "VOLT 1");
    key(parameters, GDK_Return);
    EXPECT_EQ(line(5), "0|VOLT <f>|300|2*LI;7|VOLT 1");
    // Closing the editor gives back the 90 pixels, returns the focus to the list and restores the
    // idle toolbar and the shortcuts.
    ASSERT_TRUE(pumpUntil([&] { return height() == closedHeight; }));
    EXPECT_FALSE(gtk_widget_get_visible(window->panel()));
    EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(tree())));
    EXPECT_EQ(toolbarUsable(), idle);
    EXPECT_TRUE(window->hasShortcut(PrgKeyDelete));
    // The list saw the release of the double click before it was disabled,
    // so the window's keys work again.
    key(GTK_WIDGET(tree()), GDK_F11);
    EXPECT_EQ(starts, 2);
}

TEST_F(ProgramGui, RunControlsFollowTheControlsAndCallTheRunEngine) {
    ProgramControls& c = app().programControls;
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(window->gadget(PrgGadgetPortLabel))), "Close");
    EXPECT_STREQ(window->infoPicture(), "info_empty");

    // What the run engine does at a start: run buttons on, the rest off.
    c.newEnabled = c.openEnabled = c.saveEnabled = c.prepareEnabled = c.startEnabled = c.portEnabled = false;
    c.pauseEnabled = c.stopEnabled = true;
    c.portLabel = "/dev/ttyUSB0";
    c.notify();
    EXPECT_EQ(toolbarUsable(), (std::vector<bool>{false, false, false, false, false, true, true, false, true}));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(window->gadget(PrgGadgetPortLabel))), "/dev/ttyUSB0");
    // With start disabled, F11 does nothing, so starts stays 0.
    key(GTK_WIDGET(tree()), GDK_F11);
    EXPECT_EQ(starts, 0);

    // The pause toggle and the Pause key; F12 stops.
    GtkWidget* pause = window->toolButton(PrgToolPause);
    // The toggle reports its new state to pauseToggled and sets pausePressed; the Pause key then
    // toggles it back, reporting false.
    ASSERT_TRUE(clickWidget(pause));
    EXPECT_EQ(pauses, std::vector<bool>{true});
    EXPECT_TRUE(c.pausePressed);
    key(GTK_WIDGET(tree()), GDK_Pause);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(pause)));
    key(GTK_WIDGET(tree()), GDK_F12);
    EXPECT_EQ(stops, 1);

    // The info button shows whether the program has notes.
    c.infoPresent = true;
    c.notify();
    EXPECT_STREQ(window->infoPicture(), "info_present");
}

TEST_F(ProgramGui, ThePreparationButtonPreparesEveryLine) {
    while (program().rowCount() > 4) program().removeRow(4);
    program().setCell(0, Program::ColParameters, "1");
    ASSERT_TRUE(clickWidget(window->toolButton(PrgToolPrepare)));
    EXPECT_EQ(program().cell(0, Program::ColSendString), "openport 1");
    EXPECT_EQ(program().cell(1, Program::ColSendString), "*RST");
    EXPECT_EQ(program().cell(3, Program::ColSendString), "*IDN?");
}

TEST_F(ProgramGui, ThePreparationButtonShowsAMismatchAndSelectsItsLine) {
    while (program().rowCount() > 4) program().removeRow(4);
    program().setCell(0, Program::ColParameters, "1");
    program().setCell(1, Program::ColParameters, "3"); // "*RST" has no placeholder
    messages.clear();
    ASSERT_TRUE(clickWidget(window->toolButton(PrgToolPrepare)));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].title, "Parlotek-Warnung");
    // "Programmzeile: 2" is row index 1 counted from one.
    EXPECT_EQ(messages[0].text, "Die Anzahl an Platzhaltern und\nParametern unterscheidet sich in\nProgrammzeile: 2");
    EXPECT_EQ(messages[0].icon, IconWarning);
    // The offending line is the one selected in the list on screen.
    GtkTreeSelection* selection = gtk_tree_view_get_selection(tree());
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(selection), 1);
    // gtk_tree_path_new_from_indices takes a list ended by -1; the path for row 1 is freed after
    // the check.
    GtkTreePath* path = gtk_tree_path_new_from_indices(1, -1);
    EXPECT_TRUE(gtk_tree_selection_path_is_selected(selection, path));
    gtk_tree_path_free(path);
    // The surplus parameter has been cleared.
    EXPECT_EQ(program().cell(1, Program::ColParameters), "");
}

TEST_F(ProgramGui, OpeningAProgramFillsTheWindowAndFitsTheColumns) {
    std::string path = directory + "Messreihe.run";
    std::string longParameters(120, '7');
    // A header line is followed by four tab-separated program lines, kind first, which become the
    // four rows.
    std::string file = "254\tNetzteil 2\n0\tCONF:VOLT:DC <f>,<f>\t200\t10;0.001\n1\tREAD?\t1000\t\n"
                       "0\tSYST:BEEP:STAT <s>\t100\t" + longParameters + "\n3\tClosePort <i>\t0\t0\t\n";
    ASSERT_TRUE(g_file_set_contents(path.c_str(), file.c_str(), -1, nullptr));
    // The file hook supplies the path that the open request gets.
    gui->ui.fileHook = [&](const FileRequest&) { return path; };
    answers = {ResultYes}; // replace the lines shown
    ASSERT_TRUE(clickWidget(window->toolButton(PrgToolOpen)));
    ASSERT_EQ(program().rowCount(), 4);
    EXPECT_EQ(ui::text(window->gadget(PrgGadgetNameField)), "Messreihe.run");
    EXPECT_STREQ(window->infoPicture(), "info_present");
    // Row 3, ClosePort with kind 3, is drawn red.
    EXPECT_EQ(program().cellStyle(3, 1).foreground, rgb(255, 0, 0));
    GtkTreeViewColumn* parameters = gtk_tree_view_get_column(tree(), Program::ColParameters);
    GtkTreeViewColumn* command = gtk_tree_view_get_column(tree(), Program::ColCommand);
    // A 120-character parameter still leaves the parameter column 300 pixels wide.
    EXPECT_EQ(gtk_tree_view_column_get_fixed_width(parameters), 300);
    EXPECT_LT(gtk_tree_view_column_get_fixed_width(command), 220); // narrowed to the longest command
    EXPECT_GT(gtk_tree_view_column_get_fixed_width(command), 60);
    // There is no '*' in the title, because a freshly opened program is unmodified.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window->window())), "Parlotek - Programm");
}

TEST_F(ProgramGui, TemplatesDroppedFromTheCommandListTakeTheOldParameters) {
    fillScpiCommandList(app().commandList);
    app().commandList.setCurrent(14); // VOLT <f>, 300
    struct Case {
        const char* what;
        int row;
        bool move;
        int rows;
        int at;
        std::string expected;
    };
    // Copying onto a line inserts the template there and pushes the old line down (16 rows), while
    // moving replaces it (15 rows). Either way the template takes the parameters of the line it
    // lands on, so onto the loop it gets 1;10;1 and onto *IDN? none. Row -1 appends at row 15 and
    // leaves no current line.
    const Case cases[] = {
        {"copy onto line 4", 3, false, 16, 3, "0|VOLT <f>|300||"},
        {"move onto line 4", 3, true, 15, 3, "0|VOLT <f>|300||"},
        {"copy onto the loop", 4, false, 16, 4, "0|VOLT <f>|300|1;10;1|"},
        {"below the last line", -1, false, 16, 15, "0|VOLT <f>|300||"},
    };
    // Taken once, because each case refills the same fifteen lines, so before[c.row] is the line
    // that should sit below an inserted copy.
    const std::vector<std::string> before = rowTexts(program());
    for (const Case& c : cases) {
        program().clear();
        fillMixedProgram(program());
        window->list().dropped(listview::commandRowTarget, c.row, c.move);
        pump();
        ASSERT_EQ(program().rowCount(), c.rows) << c.what;
        EXPECT_EQ(line(c.at), c.expected) << c.what;
        if (c.row >= 0 && !c.move) {
            EXPECT_EQ(line(c.at + 1), before[c.row]) << c.what;
        }
        EXPECT_EQ(program().current(), c.row >= 0 ? c.at : -1) << c.what;
    }
    EXPECT_TRUE(windowShown(WindowId::ProgramWindow));
    EXPECT_TRUE(isModified(app(), ListId::Program));
}

TEST_F(ProgramGui, ATemplateDraggedWithShiftReplacesTheLine) {
    // A real drag with the mouse from the command list onto line 4.
    fillScpiCommandList(app().commandList);
    app().ui.toggleWindow(WindowId::CommandListWindow);
    auto* commands = static_cast<CommandListWindow*>(gui->ui.view(WindowId::CommandListWindow));
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(commands->window()); }));
    // The command list window is moved to a fixed place, and the pump lets it settle before row
    // positions are measured.
    gtk_window_move(GTK_WINDOW(commands->window()), 750, 10);
    pump(300);

    GtkTreeView* source = GTK_TREE_VIEW(commands->gadget(CmdGadgetList));
    // Turns a row into screen coordinates. The background area lies in the tree's bin window,
    // whose origin on screen is added; the point is 60 pixels into the row and half its height
    // down.
    auto rowCentre = [](GtkTreeView* tree, int row, int& x, int& y) {
        GdkRectangle area;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_get_background_area(tree, path, nullptr, &area);
        gtk_tree_path_free(path);
        gdk_window_get_origin(gtk_tree_view_get_bin_window(tree), &x, &y);
        x += 60;
        y += area.y + area.height / 2;
    };
    int sx = 0, sy = 0, tx = 0, ty = 0;
    rowCentre(source, 14, sx, sy); // VOLT <f>
    rowCentre(tree(), 3, tx, ty);  // *IDN?
    gchar* script = g_strdup_printf(
        "xdotool mousemove %d %d sleep 0.2 mousedown 1 sleep 0.2 mousemove %d %d sleep 0.1 mousemove %d %d "
        "sleep 0.2 mousemove %d %d sleep 0.2 keydown shift sleep 0.2 mousemove %d %d sleep 0.3 mouseup 1 "
        "sleep 0.2 keyup shift",
        sx, sy, sx + 10, sy + 10, (sx + tx) / 2, (sy + ty) / 2, tx, ty, tx + 2, ty);
    gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"), script, nullptr};
    GPid pid = 0;
    // G_SPAWN_DO_NOT_REAP_CHILD is needed for g_child_watch_add; the watch sets finished and
    // closes the pid once the script exits.
    ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                              nullptr, nullptr, &pid, nullptr));
    g_free(script);
    bool finished = false;
    g_child_watch_add(pid, [](GPid p, gint, gpointer done) {
        *static_cast<bool*>(done) = true;
        g_spawn_close_pid(p);
    }, &finished);
    // The loop runs until the script ends, up to 10 s, then 200 ms more so the drop is handled.
    ASSERT_TRUE(pumpUntil([&] { return finished; }, 10000));
    pump(200);

    EXPECT_EQ(program().rowCount(), 15);
    EXPECT_EQ(line(3), "0|VOLT <f>|300||");
    EXPECT_EQ(program().current(), 3);
    EXPECT_EQ(app().state.cmdDragRow, -1);
    EXPECT_EQ(app().commandList.rowCount(), 20); // the template stays in its list
}

TEST_F(ProgramGui, ADraggedDeactivatedLineStaysDeactivated) {
    select({10});
    window->list().dragBegan(10);
    window->list().dropped(listview::programLineTarget, 2, true);
    window->list().dragEnded();
    // The moved line keeps kind 11 in the list, its saved kind 1, the deactivated state and grey
    // text.
    EXPECT_EQ(line(2), "11|SYST:ERR?|100||");
    EXPECT_EQ(program().savedKind(2), 1);
    EXPECT_EQ(program().state(2), LineState::Deactivated);
    EXPECT_EQ(program().cellStyle(2, 1).foreground, rgb(127, 127, 127));
    EXPECT_EQ(line(11), "11|Comment: <s>|0|Ende der Messreihe|");
    EXPECT_EQ(program().current(), 2);
    EXPECT_EQ(app().state.prgDragRow, -1);
    EXPECT_TRUE(messages.empty());

    // Several lines selected at the start: the topmost moves, and the user is told.
    select({0, 1});
    window->list().dragBegan(0);
    // Dropping on -1 as a move puts the line at the end, at row 14.
    window->list().dropped(listview::programLineTarget, -1, true);
    window->list().dragEnded();
    EXPECT_EQ(line(14), "2|OpenPort <i>|1000|0|");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Es wurde nur der oberste selektierte Eintrag verschoben!");
}

TEST_F(ProgramGui, DraggingOneOfSeveralSelectedLinesKeepsTheSelectionAndMovesTheTopmost) {
    // A plain click on one of several selected lines selects it alone.
    select({1, 2, 3});
    ASSERT_TRUE(clickRow(tree(), 2, 1));
    pump(100);
    EXPECT_EQ(program().selectedRows(), std::vector<int>{2});

    // A real drag with the mouse, started on the second of three selected
    // lines, onto line 9.
    select({1, 2, 3});
    pump(300);
    // The same measurement as in the Shift drag, taken on this window's list.
    auto rowCentre = [this](int row, int& x, int& y) {
        GdkRectangle area;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_get_background_area(tree(), path, nullptr, &area);
        gtk_tree_path_free(path);
        gdk_window_get_origin(gtk_tree_view_get_bin_window(tree()), &x, &y);
        x += 60;
        y += area.y + area.height / 2;
    };
    int sx = 0, sy = 0, tx = 0, ty = 0;
    rowCentre(2, sx, sy);
    rowCentre(8, tx, ty);
    // The first move goes 12 pixels down so the press on an already selected line becomes a drag;
    // no key is held, and the drop moves one line, keeping the count at 15.
    gchar* script = g_strdup_printf("xdotool mousemove %d %d sleep 0.2 mousedown 1 sleep 0.2 mousemove %d %d "
                                    "sleep 0.1 mousemove %d %d sleep 0.2 mousemove %d %d sleep 0.2 mousemove %d %d "
                                    "sleep 0.3 mouseup 1",
                                    sx, sy, sx + 5, sy + 12, sx + 5, (sy + ty) / 2, tx, ty, tx + 2, ty);
    gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"), script, nullptr};
    GPid pid = 0;
    ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                              nullptr, nullptr, &pid, nullptr));
    g_free(script);
    bool finished = false;
    g_child_watch_add(pid, [](GPid p, gint, gpointer done) {
        *static_cast<bool*>(done) = true;
        g_spawn_close_pid(p);
    }, &finished);
    ASSERT_TRUE(pumpUntil([&] { return finished; }, 10000));
    pump(300);

    // The topmost selected line (*RST) went to where line 9 was.
    EXPECT_EQ(program().rowCount(), 15);
    // Row 1 left the list and was inserted at 7: removing it shifts target row 8 up to 7, which
    // also becomes the current line, and *CLS moves up into row 1.
    EXPECT_EQ(line(1), "0|*CLS|100||");
    EXPECT_EQ(line(7), "0|*RST|1000||");
    EXPECT_EQ(program().current(), 7);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Es wurde nur der oberste selektierte Eintrag verschoben!");
    EXPECT_EQ(app().state.prgDragRow, -1);
}

TEST_F(ProgramGui, ClipboardKeysCopyLinesButACellEditorKeepsThem) {
    select({1, 2});
    key(GTK_WIDGET(tree()), GDK_c, GDK_CONTROL_MASK);
    select({0});
    key(GTK_WIDGET(tree()), GDK_v, GDK_CONTROL_MASK);
    ASSERT_EQ(program().rowCount(), 17);
    EXPECT_EQ(line(0), "0|*RST|1000||");
    EXPECT_EQ(line(1), "0|*CLS|100||");
    EXPECT_EQ(line(2), "2|OpenPort <i>|1000|0|");
    EXPECT_EQ(program().cellStyle(2, 1).foreground, rgb(255, 0, 0));
    // The flag is cleared so the check at the end shows that the cell edit leaves it unset.
    setModified(app(), ListId::Program, false);

    // In a cell editor Ctrl+V, Delete and Return belong to the cell.
    app().ui.setClipboardText("5;6");
    select({5});
    window->list().editCell(5, Program::ColParameters);
    ASSERT_TRUE(pumpUntil([&] { return window->list().editing(); }));
    // While a cell editor is open, Return, Escape, Delete, Copy and Paste lose their window
    // shortcuts so the entry gets these keys.
    for (int item : {PrgKeyReturn, PrgKeyEscape, PrgKeyDelete, PrgKeyCopy, PrgKeyPaste})
        EXPECT_FALSE(window->hasShortcut(item)) << item;
    GtkWidget* editor = gtk_window_get_focus(GTK_WINDOW(window->window()));
    ASSERT_TRUE(GTK_IS_ENTRY(editor));
    gtk_entry_set_text(GTK_ENTRY(editor), "x");
    // Delete at position 0 clears the "x", and Ctrl+V then pastes the clipboard's "5;6" into the
    // cell, not new lines into the list.
    gtk_editable_set_position(GTK_EDITABLE(editor), 0);
    key(editor, GDK_Delete);
    key(editor, GDK_v, GDK_CONTROL_MASK);
    // The result of the wait is not asserted here, since the cell check after Return covers it.
    pumpUntil([&] { return ui::text(editor) == "5;6"; });
    key(editor, GDK_Return);
    EXPECT_FALSE(window->list().editing());
    EXPECT_EQ(program().rowCount(), 17);
    EXPECT_EQ(program().cell(5, Program::ColParameters), "5;6");
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(isModified(app(), ListId::Program));
    // The shortcuts come back once the cell edit ends.
    for (int item : {PrgKeyReturn, PrgKeyEscape, PrgKeyDelete, PrgKeyCopy, PrgKeyPaste})
        EXPECT_TRUE(window->hasShortcut(item)) << item;
}

TEST_F(ProgramGui, Screenshots) {
    // Both windows with realistic lists, the program prepared; each window
    // alone on the screen while it is taken.
    fillScpiCommandList(app().commandList);
    program().setCell(0, Program::ColParameters, "1");
    ASSERT_TRUE(clickWidget(window->toolButton(PrgToolPrepare)));
    program().setCurrent(6);
    pump(300);
    // The shots go to e2e-shots under the build directory, which is created with its parents if
    // missing.
    std::string dir = std::string(PK_BINARY_DIR) + "/e2e-shots";
    g_mkdir_with_parents(dir.c_str(), 0755);
    EXPECT_TRUE(saveScreenshot(window->window(), dir + "/program.png"));

    ASSERT_TRUE(doubleClickRow(5));
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_visible(window->panel()); }));
    pump(300);
    // Each editor gadget must lie inside the window once the panel is open.
    for (int g : {PrgGadgetCommandField, PrgGadgetKindField, PrgGadgetPauseField, PrgGadgetParametersField,
                  PrgGadgetOkay, PrgGadgetCancel})
        EXPECT_TRUE(insideWindow(window->gadget(g))) << g;
    EXPECT_TRUE(saveScreenshot(window->window(), dir + "/program_editor.png"));
}

} // namespace
} // namespace pk::test
