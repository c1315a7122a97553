// The command-list window with the real widgets: sorting by the headers,
// searching, the kind editor and its keys, in-place edits, the pop-up menus.
#include "app/shell.h"
#include "base/text.h"
#include "lists/command_list_actions.h"
#include "lists/list_files.h"
#include "lists/list_format.h"
#include "lists/list_routes.h"
#include "lists/view/command_list_window.h"
#include "tests/gui/list_window_helpers.h"
#include "tests/support/temp_dir.h"
#include "ui/gtk_frontend.h"
#include "ui/widgets.h"

#include <glib/gstdio.h>

namespace pk::test {
namespace {

// Opens the command-list window in the running application and waits until it is mapped. The
// window geometry tests depend on reading a mapped window.
class CommandListGui : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // No tooltip windows come up while the pointer rests on a gadget.
        g_object_set(gtk_settings_get_default(), "gtk-enable-tooltips", FALSE, nullptr);
        // The deferred start-up hides the list windows that were closed at
        // the last exit (all of them, without a configuration file).
        ASSERT_TRUE(pumpUntil([&] { return !app().loop.timerRunning(WindowId::MainWindow, StartupTimer); }));
        // The toggle comes only once the start-up timer has stopped. Otherwise the deferred
        // start-up could hide the window again after it was opened.
        app().ui.toggleWindow(WindowId::CommandListWindow);
        window = static_cast<CommandListWindow*>(gui->ui.view(WindowId::CommandListWindow));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(window->window()); }));
        pump();
    }

    CommandList& list() { return app().commandList; }
    // The tree view showing the command list, reached through the gadget CmdGadgetList.
    GtkWidget* tree() { return window->gadget(CmdGadgetList); }
    // Reads the command column in model order. The sorting tests expect the model itself to be
    // reordered, so this shows the sorted order as well.
    std::vector<std::string> commands() {
        std::vector<std::string> out;
        for (int r = 0; r < list().rowCount(); ++r) out.push_back(list().cell(r, CommandList::ColCommand));
        return out;
    }
    int height() {
        int w = 0, h = 0;
        windowSize(window->window(), w, h);
        return h;
    }
    // Types at the end of the field's text.
    void typeInto(GtkWidget* field, std::string_view letters) {
        // Focus comes first so the key events reach the field. Position -1 puts the cursor after
        // the last character, so the letters append to the existing text.
        if (!gtk_widget_has_focus(field)) gtk_widget_grab_focus(field);
        gtk_editable_set_position(GTK_EDITABLE(field), -1);
        for (char c : letters) key(field, gdk_unicode_to_keyval(static_cast<unsigned char>(c)));
    }

    CommandListWindow* window = nullptr;
};

// The tooltip a gadget shows, UTF-8.
std::string tooltipOf(GtkWidget* widget) {
    // gtk_widget_get_tooltip_text returns a newly allocated string or NULL. NULL becomes an empty
    // string, so a missing tooltip fails the comparison instead of crashing.
    gchar* text = gtk_widget_get_tooltip_text(widget);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

TEST_F(CommandListGui, GadgetsCarryTheirTooltips) {
    const std::pair<GtkWidget*, const char*> cases[] = {
        {window->toolButton(CmdToolNew), "[Strg][N] Leert komplette Liste"},
        {window->toolButton(CmdToolOpen), "[Strg][O] Lädt Kommandoliste"},
        {window->toolButton(CmdToolSave), "[Strg][S] Speichert aktuelle Kommandoliste als..."},
        {window->toolButton(CmdToolRestore), "Stellt ursprüngliche Sortierung wieder her!"},
        {window->toolButton(CmdToolSearch), "Sucht 'Eingabe' ab der aktuellen Selektion in Spalte 'Kommando'"},
        {window->gadget(CmdGadgetSearchField), "Sucht die aktuelle Eingabe in der Liste in Spalte 'Kommando'"},
        {window->gadget(CmdGadgetKindChoice), "Wählt Typ für Kommando-Rohling: Kommando, Abfrage, ..."},
        {window->gadget(CmdGadgetCommandField),
         "Eingabe des Kommando-Rohlings (Mit Parameterplatzhalter <b>,<i><f><s>)"},
        {window->gadget(CmdGadgetDescriptionField), "Freie Eingabe einer Textbeschreibung des Kommandos"},
        {window->gadget(CmdGadgetPauseField),
         "Eingabe einer individuellen (nicht blockierenden) Wartezeit nach Kommandos"},
        {window->gadget(CmdGadgetOkay), "Übernimmt Einstellung in Liste =[Return]"},
        {window->gadget(CmdGadgetCancel), "Abbruch der Bearbeitung =[Esc]"},
    };
    for (const auto& [widget, tooltip] : cases) {
        // ASSERT stops at a null gadget before tooltipOf would be called on it.
        ASSERT_NE(widget, nullptr) << tooltip;
        EXPECT_EQ(tooltipOf(widget), tooltip);
    }
    // The kinds offered, in their order, and the fields' first texts.
    GtkTreeModel* kinds = gtk_combo_box_get_model(GTK_COMBO_BOX(window->gadget(CmdGadgetKindChoice)));
    // 16 kinds are offered, so index 15 is the last one, "PauseOn".
    EXPECT_EQ(gtk_tree_model_iter_n_children(kinds, nullptr), 16);
    gtk_combo_box_set_active(GTK_COMBO_BOX(window->gadget(CmdGadgetKindChoice)), 15);
    gchar* last = gtk_combo_box_get_active_text(GTK_COMBO_BOX(window->gadget(CmdGadgetKindChoice)));
    EXPECT_STREQ(last, "PauseOn");
    g_free(last);
    // Choosing a kind fills the editor right away: the pause field shows "0" and the editor's
    // command holds the kind's template.
    EXPECT_EQ(ui::text(window->gadget(CmdGadgetPauseField)), "0");
    EXPECT_EQ(app().commandList.editor.command, "PauseOn <s>");
}

TEST_F(CommandListGui, SizeAndLimitsWithThePanelClosedAndOpen) {
    GtkWindow* w = GTK_WINDOW(window->window());
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_root_origin(gtk_widget_get_window(window->window()), &x, &y);
    windowSize(window->window(), width, height);
    // The window's first place and size on the screen.
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{10, 10, 615, 510}));
    // Asks for a size, then pumps until the window reports the expected one. width and height keep
    // the last size read, so the failure messages show what the window became instead.
    auto sizeBecomes = [&](int askWidth, int askHeight, int expectWidth, int expectHeight) {
        gtk_window_resize(w, askWidth, askHeight);
        return pumpUntil([&] {
            windowSize(window->window(), width, height);
            return width == expectWidth && height == expectHeight;
        });
    };
    // The screen is 1024 pixels high: at most 794 with the panel closed, 914 open.
    EXPECT_TRUE(sizeBecomes(2000, 2000, 1024, 794)) << width << "x" << height;
    // A request below the limits is raised to the minimum of 615x400.
    EXPECT_TRUE(sizeBecomes(100, 100, 615, 400)) << width << "x" << height;
    EXPECT_TRUE(sizeBecomes(700, 600, 700, 600)) << width << "x" << height;
    newCommandEntry(app());
    // The comma operator reads the size, then compares. Opening the editor grows 600 to 720, which
    // adds the panel's 120 pixels.
    ASSERT_TRUE(pumpUntil([&] { return windowSize(window->window(), width, height), height == 720; }));
    EXPECT_TRUE(sizeBecomes(2000, 2000, 1024, 914)) << width << "x" << height;
    cancelCommandEditor(app());
    // Closing the editor takes the 120 pixels off the 914-pixel window: 914 - 120 = 794.
    EXPECT_TRUE(pumpUntil([&] { return windowSize(window->window(), width, height), height == 794; }));
}

TEST_F(CommandListGui, HeaderClicksSortAndRestoreBringsBackTheOrder) {
    // addRow takes the fields separated by newlines: kind, command, pause and an optional
    // description.
    for (const char* c : {"MEAS:VOLT:DC?", "*RST", "VOLT <f>", "*CLS"}) list().addRow(std::string("0\n") + c + "\n100\n");
    const std::vector<std::string> unsorted = commands();
    GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(tree()), CommandList::ColCommand);
    GtkWidget* restore = window->toolButton(CmdToolRestore);
    EXPECT_FALSE(gtk_widget_is_sensitive(restore));

    // The first click sorts descending by byte order. 'V' > 'M' > '*', and "*RST" comes before
    // "*CLS".
    EXPECT_TRUE(clickWidget(column->button));
    EXPECT_EQ(commands(), (std::vector<std::string>{"VOLT <f>", "MEAS:VOLT:DC?", "*RST", "*CLS"}));
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(column));
    EXPECT_EQ(gtk_tree_view_column_get_sort_order(column), GTK_SORT_DESCENDING);
    // Restore is enabled only while the list is sorted.
    EXPECT_TRUE(gtk_widget_is_sensitive(restore));

    EXPECT_TRUE(clickWidget(column->button));
    EXPECT_EQ(commands(), (std::vector<std::string>{"*CLS", "*RST", "MEAS:VOLT:DC?", "VOLT <f>"}));
    EXPECT_EQ(gtk_tree_view_column_get_sort_order(column), GTK_SORT_ASCENDING);

    // Restore brings back the insertion order, clears the indicator and disables itself again.
    EXPECT_TRUE(clickWidget(restore));
    EXPECT_EQ(commands(), unsorted);
    EXPECT_FALSE(gtk_tree_view_column_get_sort_indicator(column));
    EXPECT_FALSE(gtk_widget_is_sensitive(restore));
    // "Pause:" has no clickable header.
    EXPECT_FALSE(gtk_tree_view_column_get_clickable(gtk_tree_view_get_column(GTK_TREE_VIEW(tree()), 2)));
}

// A list too long to be told to the view row by row sorts and comes back
// the same way: the indicator stays on the header, and the selected row
// stays selected where it went.
TEST_F(CommandListGui, ALongListSortsWithItsIndicatorAndSelection) {
    std::vector<std::vector<std::string>> rows;
    // 37 and 300 share no factor, so (i*37)%300 gives each of 0..299 once. Each of
    // CMD1000..CMD1299 appears once, and row 0 holds CMD1000.
    for (int i = 0; i < 300; ++i) rows.push_back({"0", "CMD" + std::to_string(1000 + (i * 37) % 300), "100", ""});
    list().appendRows(rows);
    const std::vector<std::string> unsorted = commands();
    list().setCurrent(0);
    pump();
    GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(tree()), CommandList::ColCommand);
    // Returns the row under the view's cursor, or -1 when there is none; the path is freed after
    // reading.
    auto viewCursor = [&] {
        GtkTreePath* path = nullptr;
        gtk_tree_view_get_cursor(GTK_TREE_VIEW(tree()), &path, nullptr);
        int row = path ? gtk_tree_path_get_indices(path)[0] : -1;
        if (path) gtk_tree_path_free(path);
        return row;
    };

    EXPECT_TRUE(clickWidget(column->button));
    pump();
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(column));
    EXPECT_EQ(list().cell(0, CommandList::ColCommand), "CMD1299");
    ASSERT_GE(list().current(), 0);
    // The current row follows CMD1000 to its sorted place, and the view's cursor must point at the
    // same row.
    EXPECT_EQ(list().cell(list().current(), CommandList::ColCommand), "CMD1000");
    EXPECT_EQ(viewCursor(), list().current());

    EXPECT_TRUE(clickWidget(window->toolButton(CmdToolRestore)));
    pump();
    EXPECT_EQ(commands(), unsorted);
    EXPECT_FALSE(gtk_tree_view_column_get_sort_indicator(column));
    EXPECT_EQ(list().current(), 0);
    EXPECT_EQ(viewCursor(), 0);
}

TEST_F(CommandListGui, SavingASortedListWritesAndShowsTheUnsortedOrder) {
    for (const char* c : {"B", "D", "A", "C"}) list().addRow(std::string("0\n") + c + "\n100\nx");
    // The descriptions are all "x"; the second click, on the command header, decides the order
    // shown: descending D, C, B, A.
    EXPECT_TRUE(clickWidget(gtk_tree_view_get_column(GTK_TREE_VIEW(tree()), CommandList::ColDescription)->button));
    EXPECT_TRUE(clickWidget(gtk_tree_view_get_column(GTK_TREE_VIEW(tree()), CommandList::ColCommand)->button));
    ASSERT_EQ(commands(), (std::vector<std::string>{"D", "C", "B", "A"}));

    std::vector<FileRequest> requests;
    // The hook replaces the file dialog and returns a path without an extension. The file is read
    // back as bench.cml, with ".cml" added.
    gui->ui.fileHook = [&](const FileRequest& r) {
        requests.push_back(r);
        return directory + "bench";
    };
    key(tree(), GDK_s, GDK_CONTROL_MASK);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, FileRequest::Mode::Save);
    gchar* written = nullptr;
    ASSERT_TRUE(g_file_get_contents((directory + "bench.cml").c_str(), &written, nullptr, nullptr));
    // The file holds the rows tab-separated in insertion order B, D, A, C, not the sorted order.
    // After saving, the view returns to that order and Restore is disabled.
    EXPECT_STREQ(written, "0\tB\t100\tx\n0\tD\t100\tx\n0\tA\t100\tx\n0\tC\t100\tx\n");
    g_free(written);
    EXPECT_EQ(commands(), (std::vector<std::string>{"B", "D", "A", "C"}));
    EXPECT_FALSE(gtk_widget_is_sensitive(window->toolButton(CmdToolRestore)));
    EXPECT_EQ(ui::text(window->gadget(CmdGadgetNameField)), "bench.cml");
}

TEST_F(CommandListGui, TypingSearchesFromTheTopAndTheButtonFindsTheNext) {
    // The filled SCPI list has 20 rows: one Return later makes 21, and one deletion leaves 19.
    fillScpiCommandList(list());
    GtkWidget* field = window->gadget(CmdGadgetSearchField);
    typeInto(field, "cls");
    // Lowercase "cls" finds "*CLS" at row 2, and no message comes up.
    EXPECT_EQ(list().current(), 2);
    EXPECT_EQ(list().cell(list().current(), CommandList::ColCommand), "*CLS");
    EXPECT_EQ(ui::text(field), "cls");
    EXPECT_TRUE(messages.empty());

    // Every change searches from the top; the button goes on after the current row.
    gtk_entry_set_text(GTK_ENTRY(field), "");
    typeInto(field, "meas");
    // "meas" first matches row 7. Each button click goes on to the next match after the current
    // row: 8, then 9.
    EXPECT_EQ(list().current(), 7);
    EXPECT_TRUE(clickWidget(window->toolButton(CmdToolSearch)));
    EXPECT_EQ(list().current(), 8);
    EXPECT_TRUE(clickWidget(window->toolButton(CmdToolSearch)));
    EXPECT_EQ(list().current(), 9);
    // The view shows the model's choice.
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(tree()), &cursor, nullptr);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(gtk_tree_path_get_indices(cursor)[0], 9);
    gtk_tree_path_free(cursor);
}

TEST_F(CommandListGui, ALetterThatMatchesNothingIsRemovedAndTheWindowShakes) {
    fillScpiCommandList(list());
    GtkWidget* field = window->gadget(CmdGadgetSearchField);
    GdkWindow* onScreen = gtk_widget_get_window(window->window());
    int x0 = 0, y0 = 0;
    gdk_window_get_root_origin(onScreen, &x0, &y0);
    // "sy" matches row 6, which holds "SYST:ERR?".
    typeInto(field, "sy");
    EXPECT_EQ(list().current(), 6);

    // Where the window stands on the screen, each place once.
    std::vector<int> xs;
    // Records each new x position and requires y to stay the same. It returns true only at a
    // fourth position, so normally pumpUntil runs the full second and xs ends with the three
    // moves.
    auto watch = [&] {
        int x = 0, y = 0;
        gdk_window_get_root_origin(onScreen, &x, &y);
        EXPECT_EQ(y, y0);
        if (xs.empty() || xs.back() != x) xs.push_back(x);
        return xs.size() >= 4;
    };
    typeInto(field, "q");
    // "syq" matches nothing, so the q is taken out again and the cursor stays after "sy". The
    // selection is cleared too.
    EXPECT_EQ(ui::text(field), "sy");
    EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(field)), 2);
    EXPECT_EQ(list().current(), -1);
    EXPECT_EQ(list().selectedCount(), 0);
    // 10 pixels right, 10 pixels left of the old place, back.
    pumpUntil(watch, 1000);
    EXPECT_EQ(xs, (std::vector<int>{x0 + 10, x0 - 10, x0}));
}

TEST_F(CommandListGui, ChoosingAKindFillsTheEditorAndOkayAppends) {
    for (const char* row : {"1\n*IDN?\n200\n", "0\n*RST\n1000\n", "0\n*CLS\n100\n"}) list().addRow(row);
    const int closedHeight = height();
    // Button 3 with row -1: the menu then offers only "Eintrag neu".
    clickRow(GTK_TREE_VIEW(tree()), -1, 3);
    ASSERT_TRUE(pumpUntil([] { return shownPopupMenu() != nullptr; }));
    EXPECT_EQ(menuEntries(shownPopupMenu()), (std::vector<std::string>{"Eintrag neu"}));
    ASSERT_TRUE(chooseFromPopup({"Eintrag neu"}));
    // The editor panel adds 120 pixels. While it is open, the tree is insensitive, Okay reads
    // "Neu" and the Delete shortcut is removed.
    ASSERT_TRUE(pumpUntil([&] { return height() == closedHeight + 120; }));
    EXPECT_TRUE(gtk_widget_get_visible(window->panel()));
    EXPECT_FALSE(gtk_widget_is_sensitive(tree()));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(window->gadget(CmdGadgetOkay))), "Neu");
    EXPECT_FALSE(window->hasShortcut(CmdKeyDelete));

    // What the user picks in "Typ:".
    gtk_combo_box_set_active(GTK_COMBO_BOX(window->gadget(CmdGadgetKindChoice)), KindWrite);
    EXPECT_EQ(ui::text(window->gadget(CmdGadgetCommandField)), "Write <s>");
    EXPECT_EQ(ui::text(window->gadget(CmdGadgetDescriptionField)),
              "Gibt einen als Parameter setzbaren Wert aus. <s>, <i>, <f> werden unterstützt. Parameter siehe Hilfe!"_l9);
    EXPECT_EQ(ui::text(window->gadget(CmdGadgetPauseField)), "0");

    // The user's own text in the fields is what Okay takes.
    gtk_entry_set_text(GTK_ENTRY(window->gadget(CmdGadgetDescriptionField)), "Messwert ausgeben");
    EXPECT_TRUE(clickWidget(window->gadget(CmdGadgetOkay)));
    ASSERT_EQ(list().rowCount(), 4);
    // Row text is kind|command|pause|description. The Write kind is stored as 8, and the typed
    // description replaces the template's.
    EXPECT_EQ(rowTexts(list()).back(), "8|Write <s>|0|Messwert ausgeben");
    ASSERT_TRUE(pumpUntil([&] { return height() == closedHeight; }));
    EXPECT_FALSE(gtk_widget_get_visible(window->panel()));
    EXPECT_TRUE(gtk_widget_is_sensitive(tree()));
    EXPECT_TRUE(gtk_widget_is_focus(tree()));
    EXPECT_TRUE(window->hasShortcut(CmdKeyDelete));
    // Adding the row marks the list modified, and the title shows a leading "*".
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window->window())), "*Parlotek - Geräte-Kommandoliste");
}

TEST_F(CommandListGui, ReturnAndEscapeDependOnTheCurrentRowAndTheEditor) {
    fillScpiCommandList(list());
    const int closedHeight = height();

    // No current row, editor hidden: Return appends the editor's fields as they are.
    key(tree(), GDK_Return);
    ASSERT_EQ(list().rowCount(), 21);
    EXPECT_EQ(rowTexts(list()).back(), "0|Neuer Eintrag|1000|Kommando");
    EXPECT_EQ(height(), closedHeight);
    EXPECT_FALSE(gtk_widget_get_visible(window->panel()));

    // A current row: Return opens the editor on it, typing changes it, Return applies.
    list().setCurrent(3);
    key(tree(), GDK_Return);
    ASSERT_TRUE(pumpUntil([&] { return height() == closedHeight + 120; }));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(window->gadget(CmdGadgetKindChoice))), KindQuery);
    EXPECT_EQ(ui::text(window->gadget(CmdGadgetCommandField)), "*ESR?");
    EXPECT_EQ(ui::text(window->gadget(CmdGadgetPauseField)), "100");
    // Opened on an existing row, the Okay button reads "Ändern" instead of "Neu".
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(window->gadget(CmdGadgetOkay))), "Ändern");
    GtkWidget* pause = window->gadget(CmdGadgetPauseField);
    gtk_widget_grab_focus(pause);
    gtk_editable_set_position(GTK_EDITABLE(pause), -1);
    // With the cursor at the end, Delete removes nothing and BackSpace turns "100" into "10". The
    // x is refused and the 5 makes "105".
    key(pause, GDK_Delete); // edits the field: no question, no deletion
    key(pause, GDK_BackSpace);
    key(pause, GDK_x);      // numbers only
    key(pause, GDK_5);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ui::text(pause), "105");
    // Return in the pause field applies the change to row 3; the row count stays 21.
    key(pause, GDK_Return);
    EXPECT_EQ(rowTexts(list())[3], "1|*ESR?|105|Ereignis-Statusregister lesen");
    EXPECT_EQ(list().rowCount(), 21);
    ASSERT_TRUE(pumpUntil([&] { return height() == closedHeight; }));

    // Escape closes the editor (here opened by a double click) without a
    // change; with a current row and the editor hidden it does nothing.
    ASSERT_TRUE(clickRow(GTK_TREE_VIEW(tree()), 0, 1));
    ASSERT_TRUE(clickRow(GTK_TREE_VIEW(tree()), 0, 1));
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_visible(window->panel()); }));
    gtk_entry_set_text(GTK_ENTRY(window->gadget(CmdGadgetCommandField)), "*IDN? ignored");
    // Escape drops the typed command, so row 0 keeps "*IDN?".
    key(window->gadget(CmdGadgetCommandField), GDK_Escape);
    EXPECT_FALSE(gtk_widget_get_visible(window->panel()));
    EXPECT_EQ(list().cell(0, CommandList::ColCommand), "*IDN?");
    list().setCurrent(0);
    key(tree(), GDK_Escape);
    EXPECT_FALSE(gtk_widget_get_visible(window->panel()));
    ASSERT_TRUE(pumpUntil([&] { return height() == closedHeight; }));
    // The list saw the release of the double click: the window's keys work.
    key(tree(), GDK_Delete);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(CommandListGui, DeleteAsksFirstAndLeavesTheSearchFieldItsKey) {
    fillScpiCommandList(list());
    list().setCurrent(1);
    // The answers are used in order. No keeps all 20 rows; Yes deletes row 1, so "*CLS" moves up
    // from row 2.
    answers = {ResultNo, ResultYes};
    key(tree(), GDK_Delete);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Selektion löschen?"_l9);
    EXPECT_EQ(messages[0].icon, IconQuestion);
    EXPECT_EQ(list().rowCount(), 20);
    key(tree(), GDK_Delete);
    EXPECT_EQ(list().rowCount(), 19);
    EXPECT_EQ(list().cell(1, CommandList::ColCommand), "*CLS");

    // In the search field Delete deletes text, even with a row selected.
    GtkWidget* field = window->gadget(CmdGadgetSearchField);
    typeInto(field, "meas");
    ASSERT_GE(list().current(), 0);
    gtk_editable_set_position(GTK_EDITABLE(field), 0);
    // With the cursor at 0, Delete removes the "m" of "meas" in the field. The message count stays
    // at the two questions asked above.
    key(field, GDK_Delete);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(list().rowCount(), 19);
    EXPECT_EQ(ui::text(field), "eas");
}

TEST_F(CommandListGui, ACellEditorKeepsReturnEscapeAndDeleteAndDoesNotMarkTheList) {
    fillScpiCommandList(list());
    list().setCurrent(2);
    // Starts the inline editor on row 2's description. While it runs, the window's Return, Escape
    // and Delete shortcuts are removed so the entry gets those keys.
    window->list().editCell(2, CommandList::ColDescription);
    ASSERT_TRUE(pumpUntil([&] { return window->list().editing(); }));
    for (int item : {CmdKeyReturn, CmdKeyEscape, CmdKeyDelete}) EXPECT_FALSE(window->hasShortcut(item)) << item;

    GtkWidget* editor = gtk_window_get_focus(GTK_WINDOW(window->window()));
    ASSERT_TRUE(GTK_IS_ENTRY(editor));
    gtk_entry_set_text(GTK_ENTRY(editor), "Löschen");
    gtk_editable_set_position(GTK_EDITABLE(editor), 0);
    // Delete at position 0 removes the "L", and Return commits "öschen" to the cell. No question
    // is asked and the list is not marked modified.
    key(editor, GDK_Delete);
    key(editor, GDK_Return);
    EXPECT_FALSE(window->list().editing());
    EXPECT_EQ(list().cell(2, CommandList::ColDescription), "öschen"_l9);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(gtk_widget_get_visible(window->panel()));
    EXPECT_FALSE(isModified(app(), ListId::CommandList));
    for (int item : {CmdKeyReturn, CmdKeyEscape, CmdKeyDelete}) EXPECT_TRUE(window->hasShortcut(item)) << item;
}

TEST_F(CommandListGui, RowMenuOffersItsEntriesAndCopiesIntoTheProgram) {
    fillScpiCommandList(list());
    // The right click on row 7 also selects that row before the menu appears.
    clickRow(GTK_TREE_VIEW(tree()), 7, 3);
    ASSERT_TRUE(pumpUntil([] { return shownPopupMenu() != nullptr; }));
    EXPECT_EQ(list().current(), 7); // the right click selected the row
    EXPECT_EQ(menuEntries(shownPopupMenu()),
              (std::vector<std::string>{"Eintrag löschen"_l9, "Eintrag ändern"_l9, "Eintrag duplizieren", "Eintrag neu",
                                        "-", "Kopie in Programmfenster"}));
    ASSERT_TRUE(chooseFromPopup({"Kopie in Programmfenster"}));
    // The copy reaches the program list only after pumping. It shows the program window, and the
    // row keeps kind 1, the command and pause 500.
    ASSERT_TRUE(pumpUntil([&] { return app().program.rowCount() == 1; }));
    EXPECT_TRUE(windowShown(WindowId::ProgramWindow));
    EXPECT_EQ(rowTexts(app().program)[0], "1|MEAS:VOLT:DC?|500||");
}

TEST_F(CommandListGui, ARowDraggedWithinTheListMovesThere) {
    fillScpiCommandList(list());
    list().setCurrent(1); // *RST
    window->list().dragBegan(1);
    // *RST leaves row 1 and lands at row 3 with the drop at 4, since taking it out moves the rows
    // below it up by one. The current row follows it.
    window->list().dropped(listview::commandRowTarget, 4, false);
    window->list().dragEnded();
    EXPECT_EQ(commands()[3], "*RST");
    EXPECT_EQ(commands()[1], "*CLS");
    EXPECT_EQ(list().current(), 3);
    EXPECT_EQ(app().state.cmdDragRow, -1);

    list().setCurrent(0);
    window->list().dragBegan(0);
    // Dropped at -1 with true, row 0 ends up last and no row stays current; the count stays 20.
    window->list().dropped(listview::commandRowTarget, -1, true);
    window->list().dragEnded();
    EXPECT_EQ(commands().back(), "*IDN?");
    EXPECT_EQ(list().current(), -1);
    EXPECT_EQ(list().rowCount(), 20);
}

TEST_F(CommandListGui, FittedColumnsStayWithinTheWindowAndComeBackWhenCleared) {
    // A list with a very long command and description, written and loaded
    // with column fitting on.
    CommandList rows;
    // A 1505-character command and a 3013-character description, far wider than the window.
    rows.addRow("0\n" + std::string(1505, 'K') + "\n100\n" + std::string(3013, 'b'));
    rows.addRow("1\n*IDN?\n200\nIdentifikation");
    const std::string path = directory + "lang.cml";
    ASSERT_TRUE(writeFile(path, commandListText(rows)));
    // Column fitting must be on for the load to fit the column widths.
    ASSERT_TRUE(app().settings.application.autoColumnWidth);
    ASSERT_TRUE(loadCommandListFile(app(), path));
    pump(200);
    int width = 0, height = 0;
    windowSize(window->window(), width, height);
    GtkTreeView* view = GTK_TREE_VIEW(tree());
    for (int c : {CommandList::ColCommand, CommandList::ColDescription}) {
        // The fitted widths are capped at the window's width but stay above 300. The view's fixed
        // width must match the model's width.
        EXPECT_LE(list().column(c).width, width) << c;
        EXPECT_GT(list().column(c).width, 300) << c << ": still fitted to the long text";
        EXPECT_EQ(gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(view, c)), list().column(c).width);
    }
    EXPECT_LT(list().column(CommandList::ColKind).width, 60) << "short columns are fitted as before";
    screenshot(window->window(), "command_list_long_rows_fitted");

    // Ctrl+N empties the list and gives the columns their first widths.
    key(tree(), GDK_n, GDK_CONTROL_MASK);
    ASSERT_EQ(list().rowCount(), 0);
    std::vector<int> widths;
    for (int c = 0; c < list().columnCount(); ++c) widths.push_back(list().column(c).width);
    // Ctrl+N empties the list and gives all four columns their first widths.
    EXPECT_EQ(widths, (std::vector<int>{35, 220, 50, 400}));
    EXPECT_EQ(gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(view, 3)), 400);
}

TEST_F(CommandListGui, Screenshots) {
    fillScpiCommandList(list());
    list().setCurrent(6);
    pump(200);
    std::string dir = std::string(PK_BINARY_DIR) + "/e2e-shots";
    // Screenshots go under the build directory; missing parent directories are created.
    g_mkdir_with_parents(dir.c_str(), 0755);
    EXPECT_TRUE(saveScreenshot(window->window(), dir + "/command_list.png"));

    // A double click opens the editor once the button is up.
    ASSERT_TRUE(clickRow(GTK_TREE_VIEW(tree()), 6, 1));
    // After the double click on row 6, the editor shows "SYST:ERR?". After 300 ms, each editor
    // gadget must lie within the window.
    ASSERT_TRUE(clickRow(GTK_TREE_VIEW(tree()), 6, 1));
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_visible(window->panel()); }));
    EXPECT_EQ(ui::text(window->gadget(CmdGadgetCommandField)), "SYST:ERR?");
    pump(300);
    for (int g : {CmdGadgetKindChoice, CmdGadgetCommandField, CmdGadgetDescriptionField, CmdGadgetPauseField,
                  CmdGadgetOkay, CmdGadgetCancel})
        EXPECT_TRUE(insideWindow(window->gadget(g))) << g;
    EXPECT_TRUE(saveScreenshot(window->window(), dir + "/command_list_editor.png"));
}

} // namespace
} // namespace pk::test
