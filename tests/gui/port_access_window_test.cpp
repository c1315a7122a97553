// The port access window with the real widgets, and stub system programs.
#include "base/text.h"
#include "serial/port_discovery.h"
#include "serial/view/port_access_window.h"
#include "settings/view/settings_window.h"
#include "tests/gui/gui_fixture.h"

namespace pk::test {
namespace {

// Looks buttons up by their Latin-9 labels and reads tooltips back as Latin-9, matching the texts
// the tests compare with.
class PortAccessGui : public GuiTest {
  protected:
    PortAccessWindow& access() {
        return *static_cast<PortAccessWindow*>(gui->ui.view(WindowId::PortAccessWindow));
    }
    // The label is converted to UTF-8 for the toolkit's search; a missing button fails the test
    // with its label and returns null.
    GtkWidget* button(const std::string& latin9) {
        GtkWidget* b = findButton(access().window(), toUtf8(latin9));
        EXPECT_NE(b, nullptr) << latin9;
        return b;
    }
    // gtk_widget_get_tooltip_text returns a newly allocated string or null, hence the g_free and
    // the empty string when there is no tooltip.
    std::string tooltip(GtkWidget* w) {
        gchar* t = gtk_widget_get_tooltip_text(w);
        std::string s = t ? fromUtf8(t) : "";
        g_free(t);
        return s;
    }
    // The machine: an on-board port only root may use and a converter open
    // to everybody; the user is not in the group dialout.
    void twoPorts() {
        // The kernel log names ttyS0 as an on-board port and a pl2303 on ttyUSB0, which the table
        // shows as the tag "usb 2-1: pl2303".
        stubs->addPrinting("dmesg", "[ 0.9] 00:05: ttyS0 at I/O 0x3f8 (irq = 4) is a 16550A\n"
                                    "[ 12.3] usb 2-1: pl2303 converter now attached to ttyUSB0\n");
        // Permissions: ttyS0 is crw------- owned by root, ttyUSB0 is crw-rw-rw-, so only ttyUSB0
        // is open to others.
        std::string listing =
            stubs->writeFile("listing.txt", "crw------- 1 root root 4, 64 Jan  1 00:00 /dev/ttyS0\n"
                                            "crw-rw-rw- 1 root dialout 188, 0 Jan  1 00:00 /dev/ttyUSB0\n");
        // The ls stub prints the listing line that ends in a space and its second argument; "||
        // true" keeps the exit status zero when no line matches.
        stubs->add("ls", "grep -- \" $2\\$\" '" + listing + "' || true");
        // groups prints only "tester", so the user is not in dialout.
        stubs->addPrinting("groups", "tester\n");
    }
};

// Nothing starts in SetUp; the test builds and starts the GuiApp itself to see what happens before
// the main loop runs.
class SlowTerminalStart : public GuiTest {
  protected:
    SlowTerminalStart() { startManually = true; }
};

// With a terminal that takes its time, the main window is up and answers
// while the discovery runs; its outcome (the warning, the port table)
// follows once the terminals are done.
TEST_F(SlowTerminalStart, MainWindowFirstThenTheDiscoveryInOrder) {
    // The terminal stub waits 0.3 s before running its command, so the discovery finishes well
    // after the main window could be mapped.
    stubs->add("xterm", "sleep 0.3; sh -c \"$2\"");
    gui = std::make_unique<GuiApp>();
    std::vector<std::string> order;
    // Records the first 24 characters of each message box and answers OK; the hook is set before
    // start so the start-up warning is caught too.
    gui->ui.messageHook = [&](WindowId, std::string_view, std::string_view text, int, int) {
        order.push_back(std::string(text.substr(0, 24)));
        return int(ResultOk);
    };
    // start returns before the discovery has run; started() turns true only once the loop has
    // carried it through.
    gui->start(arguments, directory, directory);
    EXPECT_FALSE(gui->started());
    EXPECT_TRUE(order.empty()) << "nothing of the discovery before the loop runs";
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(windowOf(WindowId::MainWindow)); }));
    EXPECT_FALSE(gui->started()) << "the main window waited for the terminals";
    EXPECT_FALSE(gui->ui.windowExists(WindowId::SettingsWindow)) << "built after the discovery, as before";

    // A longer wait than the default, as each terminal call sleeps 0.3 s.
    ASSERT_TRUE(pumpUntil([&] { return gui->started(); }, 10000));
    ASSERT_EQ(order, std::vector<std::string>{"Auf dem Rechner wurde ke"});
    EXPECT_EQ(app().state.portSlotCount, 0);
    EXPECT_TRUE(gui->ui.windowExists(WindowId::SettingsWindow));
}

TEST_F(PortAccessGui, BuiltHiddenShownByTheSettingsIcon) {
    EXPECT_TRUE(gui->ui.windowExists(WindowId::PortAccessWindow));
    EXPECT_FALSE(windowShown(WindowId::PortAccessWindow));
    // startupMessages holds what GuiTest moved there once the program had started.
    ASSERT_EQ(startupMessages.size(), 1u) << "the empty kernel log names no port";
    // rfind from position 0 returns 0 only when the text starts with the warning; more text may
    // follow it.
    EXPECT_EQ(startupMessages[0].text.rfind("Auf dem Rechner wurde keine COM-Schnittstelle gefunden!", 0),
              0u);

    gui->ui.toggleWindow(WindowId::SettingsWindow);
    auto& settings = *static_cast<SettingsWindow*>(gui->ui.view(WindowId::SettingsWindow));
    // The settings window's "authorise" gadget is what shows the port access window.
    click(settings.gadget("authorise"));
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::PortAccessWindow); }));

    GtkWindow* w = GTK_WINDOW(access().window());
    EXPECT_STREQ(gtk_window_get_title(w), "Existing ComPort authorisation ...");
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    EXPECT_EQ(width, 490);
    EXPECT_EQ(height, 200);
    EXPECT_NE(gtk_test_find_label(
                  access().window(),
                  toUtf8("Zugriffsverwaltung für vorhandene serielle Schnittstellen ..."_l9).c_str()),
              nullptr);

    GtkTreeView* tree = access().list().treeView();
    const char* headers[] = {"ComPort-Name", "tag", "access"};
    const int widths[] = {100, 110, 70};
    for (int c = 0; c < 3; ++c) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, c);
        ASSERT_NE(column, nullptr);
        EXPECT_STREQ(gtk_tree_view_column_get_title(column), headers[c]);
        EXPECT_EQ(gtk_tree_view_column_get_fixed_width(column), widths[c]);
    }
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(tree)), GTK_SELECTION_MULTIPLE);
    EXPECT_TRUE(access().list().gridLines());

    struct Button {
        std::string text, tooltip;
        bool focusOnClick;
    } buttons[] = {
        {"Aktualisieren (Alle)",
         "Liest alle vorhandenen, direkten und USB-Com-Ports neu ein und listet diese.", false},
        {"dto. nur mit Zugriff",
         "Liest alle freigeschalteten, direkten und USB-Com-Ports neu ein und listet diese.", false},
        {"Sel. Ports autorisieren",
         "Alle selektierten, nicht freigeschaltenen Com-Ports können per Sudo-Passwort für den aktuellen "
         "User "
         "freigegeben werden."_l9,
         false},
        {"Sel. Ports unautorisieren",
         "Alle selektierten, für den User freigeschaltenen Com-Ports können per Sudo-Passwort wieder "
         "gesperrt "
         "werden."_l9,
         false},
        {"Einstellung übernehmen"_l9,
         "Aktuell freigeschaltete Ports werden nach Parlotek übernommen (entspricht dem Lupen-Symbol in "
         "Settings!). "
         "Danach dort die Geräteeinstellungen den Ports neu zuteilen."_l9,
         true},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.text);
        GtkWidget* widget = button(b.text);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(tooltip(widget), b.tooltip);
        // Of the five buttons, only "Einstellung übernehmen" takes the focus when clicked.
        EXPECT_EQ(bool(gtk_button_get_focus_on_click(GTK_BUTTON(widget))), b.focusOnClick);
    }
    EXPECT_EQ(gtk_window_get_default_widget(w), button("Einstellung übernehmen"_l9));
    EXPECT_FALSE(gtk_widget_is_sensitive(access().grantButton())) << "nothing selected";
}

TEST_F(PortAccessGui, ListSelectionAuthorisationAndClosing) {
    twoPorts();
    gui->ui.toggleWindow(WindowId::PortAccessWindow);
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::PortAccessWindow); }));
    click(button("Aktualisieren (Alle)"));
    // The click rescans from the stubs: ttyS0 with access "no", ttyUSB0 with the login name in the
    // access column.
    ASSERT_EQ(app().portAccess.rowCount(), 2);
    EXPECT_EQ(app().portAccess.rowCells(0), (std::vector<std::string>{"ttyS0", "serial", "no"}));
    EXPECT_EQ(app().portAccess.rowCells(1),
              (std::vector<std::string>{"ttyUSB0", "usb 2-1: pl2303", loginName()}));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(access().statusLabel())), "Anzeige: alle vorhandenen");

    // Choosing rows enables the two authorisation buttons.
    GtkTreeSelection* selection = gtk_tree_view_get_selection(access().list().treeView());
    // Selects through the tree selection rather than by a click; pump lets the change reach the
    // model and the buttons.
    GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_selection_select_path(selection, first);
    gtk_tree_path_free(first);
    pump();
    EXPECT_EQ(app().portAccess.selectedRows(), std::vector<int>{0});
    EXPECT_TRUE(gtk_widget_is_sensitive(access().grantButton()));
    EXPECT_TRUE(gtk_widget_is_sensitive(access().revokeButton()));
    screenshot(access().window(), "port_access_window");

    // The grant runs sudo through the terminal stub, for the selected ttyS0 only.
    click(access().grantButton());
    const auto terminals = stubs->calls("xterm");
    ASSERT_GE(terminals.size(), 1u);
    EXPECT_EQ(stubs->calls("sudo"), (std::vector<std::vector<std::string>>{{"chmod", "o+rw", "/dev/ttyS0"}}));
    // The rescan after sudo empties the selection, so the grant button is disabled again.
    EXPECT_FALSE(gtk_widget_is_sensitive(access().grantButton())) << "the rescan empties the selection";

    // Closing rescans the accessible ports only and hides the window.
    GdkEvent* close = gdk_event_new(GDK_DELETE);
    close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(access().window())));
    gtk_main_do_event(close);
    gdk_event_free(close);
    ASSERT_TRUE(pumpUntil([&] { return !windowShown(WindowId::PortAccessWindow); }));
    EXPECT_EQ(app().state.portSlotCount, 1);
    EXPECT_EQ(app().portAccess.rowCells(0)[0], "ttyUSB0");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(access().statusLabel())), "Anzeige: freigeschaltete");
}

// While sudo waits in its terminal, the windows stay up and the loop goes
// on, but they take no input; afterwards they do again and the rescan has
// run as before.
TEST_F(PortAccessGui, WhileSudoRunsTheWindowsStayUpButTakeNoInput) {
    twoPorts();
    gui->ui.toggleWindow(WindowId::PortAccessWindow);
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::PortAccessWindow); }));
    click(button("Aktualisieren (Alle)"));
    ASSERT_EQ(app().portAccess.rowCount(), 2);
    const std::string finished = stubs->dir() + "/sudo-finished";
    // This sudo stub sleeps 0.5 s and then creates a marker file, so the watch below can tell when
    // it has finished.
    stubs->add("sudo", "sleep 0.5; touch '" + finished + "'");
    GtkTreeSelection* selection = gtk_tree_view_get_selection(access().list().treeView());
    GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_selection_select_path(selection, first);
    gtk_tree_path_free(first);
    pump();

    // State shared with the timeout callback: the two windows to check, the ticks counted while
    // sudo runs, and whether either window was sensitive or unmapped during that time.
    struct Watch {
        StubPath* stubs;
        GtkWidget* windows[2];
        std::string finished;
        int ticks = 0;
        bool tookInput = false;
        bool unmapped = false;
    } watch{stubs.get(), {windowOf(WindowId::PortAccessWindow), windowOf(WindowId::MainWindow)}, finished};
    // Every 25 ms, only between the first sudo call and the marker file, counts a tick and checks
    // both windows; 0.5 s of sudo gives about 20 ticks, and the test asks for at least 8.
    guint timer = g_timeout_add(
        25,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            if (w->stubs->calls("sudo").empty() || g_file_test(w->finished.c_str(), G_FILE_TEST_EXISTS))
                return G_SOURCE_CONTINUE;
            ++w->ticks;
            for (GtkWidget* window : w->windows) {
                w->tookInput = w->tookInput || gtk_widget_is_sensitive(window);
                w->unmapped = w->unmapped || !gtk_widget_get_mapped(window);
            }
            return G_SOURCE_CONTINUE;
        },
        &watch);
    click(access().grantButton());
    // Waits until dmesg has been called at least four times and the port access window takes input
    // again.
    ASSERT_TRUE(pumpUntil([&] { return stubs->calls("dmesg").size() >= 2 * 2 && gtk_widget_is_sensitive(access().window()); }, 5000));
    // The source is removed before watch goes out of scope, since the callback holds its address.
    g_source_remove(timer);

    EXPECT_GE(watch.ticks, 8) << "the loop went on while sudo ran";
    EXPECT_FALSE(watch.tookInput);
    EXPECT_FALSE(watch.unmapped);
    EXPECT_EQ(stubs->calls("sudo"), (std::vector<std::vector<std::string>>{{"chmod", "o+rw", "/dev/ttyS0"}}));
    EXPECT_TRUE(gtk_widget_is_sensitive(windowOf(WindowId::MainWindow)));
    EXPECT_EQ(app().portAccess.rowCount(), 2);
}

} // namespace
} // namespace pk::test
