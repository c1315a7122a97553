// The application shell with the real widgets: start-up, the main window's
// buttons, closing windows, quitting, titles, the info editor, message boxes.
#include "app/shell.h"
#include "app/view/info_editor.h"
#include "app/view/main_window.h"
#include "base/text.h"
#include "start/startup.h"
#include "tests/gui/gui_fixture.h"
#include "ui/gtk_frontend.h"

#include <algorithm>

namespace pk::test {
namespace {

using ShellGui = GuiTest;

TEST_F(ShellGui, StartWithoutConfigurationShowsOnlyTheMainWindow) {
    EXPECT_TRUE(windowShown(WindowId::MainWindow));
    for (WindowId w : {WindowId::CommandListWindow, WindowId::ProgramWindow, WindowId::SettingsWindow,
                       WindowId::ProtocolWindow, WindowId::AboutWindow, WindowId::ProgramInfoEditor,
                       WindowId::PortAccessWindow})
        EXPECT_FALSE(windowShown(w)) << int(w);
    // Built hidden at start; the working windows are built on first use.
    EXPECT_TRUE(gui->ui.windowExists(WindowId::SettingsWindow));
    EXPECT_TRUE(gui->ui.windowExists(WindowId::ProgramInfoEditor));
    EXPECT_FALSE(gui->ui.windowExists(WindowId::CommandListWindow));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(windowOf(WindowId::MainWindow))), "Parlotek");
    // The deferred start-up runs once and removes its timer.
    EXPECT_TRUE(pumpUntil([&] { return !app().loop.timerRunning(WindowId::MainWindow, StartupTimer); }, 2000));
}

// The first click on the command list button both builds and shows the window. The second click
// only hides it, so the window object still exists afterwards.
TEST_F(ShellGui, WindowButtonCreatesShowsAndHides) {
    GtkWidget* button = gui->mainWindow().toggleButtonOf(WindowId::CommandListWindow);
    click(button);
    // Showing can take effect on a later pass of the main loop, hence pumpUntil. ASSERT stops the
    // test so that the title lookup below never runs on a window that did not appear.
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::CommandListWindow); }));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(windowOf(WindowId::CommandListWindow))),
                 "Parlotek - Gerätekommandoliste");

    click(button);
    EXPECT_TRUE(pumpUntil([&] { return !windowShown(WindowId::CommandListWindow); }));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)));
    // Hiding keeps the built window; a later click only shows it again.
    EXPECT_TRUE(gui->ui.windowExists(WindowId::CommandListWindow));
}

// The same close sequence runs for three windows. The program window also gets one row, so the end
// of the test can check that closing it kept its content.
TEST_F(ShellGui, ClosingAWindowHidesItReleasesItsButtonAndKeepsItsContent) {
    for (WindowId w : {WindowId::CommandListWindow, WindowId::ProgramWindow, WindowId::ProtocolWindow}) {
        GtkWidget* button = gui->mainWindow().toggleButtonOf(w);
        click(button);
        ASSERT_TRUE(pumpUntil([&] { return windowShown(w); })) << int(w);
        // The row text holds newline-separated cells; cell(0, 1) later reads "*RST", so the second
        // field lands in column 1.
        if (w == WindowId::ProgramWindow) app().program.addRow("0\n*RST\n100\n\n");
        // What the window manager sends when the user closes the window.
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        // gdk_event_free releases the event's window, hence the extra reference taken here so the
        // free does not drop the widget's own one.
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(windowOf(w))));
        // Dispatching the event directly runs the same delete handling as a close from the window
        // manager, with no window manager needed.
        gtk_main_do_event(event);
        gdk_event_free(event);
        EXPECT_TRUE(pumpUntil([&] { return !windowShown(w); })) << int(w);
        // The toggle button follows the window state, so a close that bypasses the button still
        // releases it.
        EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) << int(w);
        EXPECT_TRUE(gui->ui.windowExists(w));
    }
    // One row left proves that hiding the program window did not clear the program.
    EXPECT_EQ(app().program.rowCount(), 1);
    // windowShown is checked right after the click without pumping, so reshowing an already built
    // window takes effect at once.
    click(gui->mainWindow().toggleButtonOf(WindowId::ProgramWindow));
    EXPECT_TRUE(windowShown(WindowId::ProgramWindow));
    EXPECT_EQ(app().program.cell(0, 1), "*RST");
}

// answers supplies the replies to the message boxes in order, and messages records each box that
// was shown.
TEST_F(ShellGui, EscapeAsksBeforeQuitting) {
    GtkWidget* anyChild = gui->mainWindow().toggleButtonOf(WindowId::ProgramWindow);
    answers = {ResultNo};
    // Escape on any widget inside the main window brings up the quit question.
    key(anyChild, GDK_Escape);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Applikation beenden?");
    EXPECT_EQ(messages[0].icon, IconQuestion);
    EXPECT_EQ(messages[0].buttons, ButtonsYesNo);
    // After the answer No, quitRequested stays 0 and the main window stays visible.
    EXPECT_EQ(app().state.quitRequested, 0);
    EXPECT_TRUE(windowShown(WindowId::MainWindow));

    // Closed with the window manager: no quit either; Yes quits.
    answers = {ResultClosed, ResultYes};
    // The first Escape uses ResultClosed and must not quit. The second uses ResultYes and sets
    // quitRequested to 1.
    key(anyChild, GDK_Escape);
    EXPECT_EQ(app().state.quitRequested, 0);
    key(anyChild, GDK_Escape);
    EXPECT_EQ(app().state.quitRequested, 1);
}

// With both lists modified, closing the main window shows two boxes: an OK note that names the
// unsaved lists, then the quit question.
TEST_F(ShellGui, QuittingWithModifiedListsInformsFirst) {
    setModified(app(), ListId::CommandList, true);
    setModified(app(), ListId::Program, true);
    answers = {ResultNo};
    click(gui->mainWindow().toggleButtonOf(WindowId::ProgramWindow));
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(windowOf(WindowId::MainWindow))));
    gtk_main_do_event(event);
    gdk_event_free(event);
    // Pumping lets the deferred handling of the close run before messages is inspected.
    pump();
    ASSERT_EQ(messages.size(), 2u);
    // Each modified list gets its own "- " line ending in a newline, the command list before the
    // program.
    EXPECT_EQ(messages[0].text, "Folgende veränderte Liste(n) sind ungesichert:\n- Kommandolisting\n- Programm\n"_l9);
    EXPECT_EQ(messages[0].buttons, ButtonsOk);
    EXPECT_EQ(messages[1].text, "Applikation beenden?");
    // Answering No to the quit question keeps the application running and leaves the modified
    // flags untouched.
    EXPECT_EQ(app().state.quitRequested, 0);
    EXPECT_TRUE(isModified(app(), ListId::CommandList));
}

// A leading "*" marks a window whose list is modified. The titles are read right after setModified
// without pumping, so the update is immediate.
TEST_F(ShellGui, TitlesShowTheModifiedState) {
    click(gui->mainWindow().toggleButtonOf(WindowId::ProgramWindow));
    click(gui->mainWindow().toggleButtonOf(WindowId::CommandListWindow));
    auto title = [&](WindowId w) { return std::string(gtk_window_get_title(GTK_WINDOW(windowOf(w)))); };
    EXPECT_EQ(title(WindowId::ProgramWindow), "Parlotek - Programm");
    setModified(app(), ListId::Program, true);
    setModified(app(), ListId::CommandList, true);
    EXPECT_EQ(title(WindowId::ProgramWindow), "*Parlotek - Programm");
    EXPECT_EQ(title(WindowId::CommandListWindow), "*Parlotek - Geräte-Kommandoliste");
    setModified(app(), ListId::CommandList, false);
    EXPECT_EQ(title(WindowId::CommandListWindow), "Parlotek - Geräte-Kommandoliste");
}

// The about button is found by walking the widget tree, because the main window is only given here
// as a widget.
TEST_F(ShellGui, AboutWindowTogglesAndOkayHidesIt) {
    GtkWidget* main = windowOf(WindowId::MainWindow);
    GtkWidget* aboutButton = nullptr;
    // The toolbar's third button.
    GList* toolbars = nullptr;
    // A recursive depth-first walk that appends every toolbar in tree order; only the first one
    // found is used below.
    std::function<void(GtkWidget*)> findToolbar = [&](GtkWidget* w) {
        if (GTK_IS_TOOLBAR(w)) toolbars = g_list_append(toolbars, w);
        if (GTK_IS_CONTAINER(w)) {
            GList* children = gtk_container_get_children(GTK_CONTAINER(w));
            for (GList* l = children; l; l = l->next) findToolbar(GTK_WIDGET(l->data));
            g_list_free(children);
        }
    };
    findToolbar(main);
    ASSERT_NE(toolbars, nullptr);
    // gtk_toolbar_get_nth_item counts from zero, so 2 is the third tool item; its child is the
    // widget that gets clicked.
    GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(toolbars->data), 2);
    // Only the list is freed; the widgets in it belong to their containers.
    g_list_free(toolbars);
    aboutButton = gtk_bin_get_child(GTK_BIN(item));
    click(aboutButton);
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::AboutWindow); }));
    GtkWidget* about = windowOf(WindowId::AboutWindow);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(about)), "Parlotek - about");
    // gtk_test_find_label matches the label text, here the middle one of the three description
    // lines.
    EXPECT_NE(gtk_test_find_label(about, "lung und -Prüfung für Steuerung und Abfrage"), nullptr);
    click(findButton(about, "Okay"));
    EXPECT_TRUE(pumpUntil([&] { return !windowShown(WindowId::AboutWindow); }));
}

TEST_F(ShellGui, AboutLinesAndTheInfoButtonShowTheirWholeText) {
    // This opens the window through the ui directly instead of through the toolbar.
    app().ui.toggleWindow(WindowId::AboutWindow);
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::AboutWindow); }));
    GtkWidget* about = windowOf(WindowId::AboutWindow);
    // The extra pumping lets size allocation settle before anything is measured.
    pump(100);
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(about), &w, &h);
    // The window must keep the fixed size 320 x 210 while its labels still fit.
    EXPECT_EQ(std::vector({w, h}), std::vector({320, 210})) << "the window keeps its size";
    for (const char* line : {"Tool zur Kommandoerfassung, -Zusammenstel-", "lung und -Prüfung für Steuerung und Abfrage",
                             "beliebiger Geräte an der RS232-Schnittstelle."}) {
        GtkWidget* label = gtk_test_find_label(about, line);
        ASSERT_NE(label, nullptr) << line;
        int textWidth = 0, textHeight = 0;
        // The pixel size of each label's laid-out text is compared with the space the label was
        // allocated; a smaller allocation means clipped text.
        pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(label)), &textWidth, &textHeight);
        GtkAllocation a;
        gtk_widget_get_allocation(label, &a);
        EXPECT_LE(textWidth, a.width) << line;
        EXPECT_LE(textHeight, a.height) << line;
    }
    // The image is saved under the given name so the layout can be inspected by eye.
    screenshot(about, "about_window");

    // showProgramInfo toggles the editor: called while it is hidden, it shows it.
    showProgramInfo(app());
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ProgramInfoEditor); }));
    GtkWidget* editor = windowOf(WindowId::ProgramInfoEditor);
    GtkWidget* take = findButton(editor, "Übernehmen");
    ASSERT_NE(take, nullptr);
    pump(100);
    // The caption's label gets room for its whole text.
    GtkWidget* caption = gtk_bin_get_child(GTK_BIN(take));
    // The button's direct child must be a label, or its text layout could not be measured here.
    ASSERT_TRUE(GTK_IS_LABEL(caption));
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(caption)), &textWidth, &textHeight);
    GtkAllocation a;
    gtk_widget_get_allocation(caption, &a);
    // The height check comes first because the marks above the Ü need room above the normal letter
    // height.
    EXPECT_GE(a.height, textHeight) << "the dots of the Ü are cut off";
    EXPECT_GE(a.width, textWidth);
    screenshot(editor, "info_editor");
}

// programInfo keeps the editor's lines joined by tabs. Three tab-separated fields become three
// editor lines.
TEST_F(ShellGui, InfoEditorRoundTrip) {
    app().state.programInfo = "Messplatz 3\tSonde B\tKalibriert";
    app().program.addRow("0\n*RST\n100\n\n");
    showProgramInfo(app());
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ProgramInfoEditor); }));
    auto* editor = static_cast<InfoEditor*>(gui->ui.view(WindowId::ProgramInfoEditor));
    EXPECT_EQ(editor->lines(), (std::vector<std::string>{"Messplatz 3", "Sonde B", "Kalibriert"}));
    // The count label shows the number of program rows, here the single row added above.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(editor->countLabel())), "Programmzeilen: 1");

    // Edited: a changed line and two empty lines at the end, which are dropped.
    editor->setLines({"Messplatz 4", "Sonde B", "Übersicht"_l9, "", ""});
    // Taking joins the lines with tabs, drops the empty lines at the end and hides the editor.
    click(editor->takeButton());
    EXPECT_EQ(app().state.programInfo, "Messplatz 4\tSonde B\tÜbersicht"_l9);
    EXPECT_FALSE(windowShown(WindowId::ProgramInfoEditor));
    // Storing the program info does not set programModified.
    EXPECT_FALSE(app().state.run.programModified);

    // Toggling while shown hides the editor and discards its edits.
    showProgramInfo(app());
    editor->setLines({"verworfen"});
    // The second call while the editor is shown hides it without taking "verworfen".
    showProgramInfo(app());
    EXPECT_FALSE(windowShown(WindowId::ProgramInfoEditor));
    EXPECT_EQ(app().state.programInfo, "Messplatz 4\tSonde B\tÜbersicht"_l9);

    // Escape in the editor takes the text like the button.
    app().state.programInfo.clear();
    showProgramInfo(app());
    // An empty programInfo gives one empty line, not an empty list.
    EXPECT_EQ(editor->lines(), (std::vector<std::string>{""}));
    editor->setLines({"Neu"});
    // Escape is sent to the text view, so it must reach the editor's handler from inside the text
    // widget.
    key(editor->textView(), GDK_Escape);
    EXPECT_EQ(app().state.programInfo, "Neu");
    EXPECT_FALSE(windowShown(WindowId::ProgramInfoEditor));
}

// The real message dialog: markup, default button, answers. `shownButtons`
// receives the buttons as "label=response id", left to right.
int answerDialog(std::string_view title, std::string_view text, int buttons, gint response, std::string* shownMarkup,
                 std::vector<std::string>* shownButtons = nullptr) {
    // Holds the reply to give and where to store what was seen. It lives on this function's stack,
    // which works because the hook is removed before the function returns.
    struct Answer {
        gint response;
        std::string* markup;
        std::vector<std::string>* buttons;
    } answer{response, shownMarkup, shownButtons};
    // Referencing the class once initialises it and its parent classes, so GtkWidget's signals
    // exist before g_signal_lookup asks for "show".
    g_type_class_unref(g_type_class_ref(GTK_TYPE_MESSAGE_DIALOG));
    // The emission hook sees every widget's "show" and picks out message dialogs. It returns TRUE
    // so it stays installed until it is removed below.
    guint hook = g_signal_add_emission_hook(
        g_signal_lookup("show", GTK_TYPE_WIDGET), 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
            GObject* obj = G_OBJECT(g_value_get_object(&values[0]));
            if (!GTK_IS_MESSAGE_DIALOG(obj)) return TRUE;
            auto* a = static_cast<Answer*>(data);
            GtkWidget* label = nullptr;
            std::function<void(GtkWidget*)> find = [&](GtkWidget* w) {
                // The first label with markup enabled is taken as the message text.
                // gtk_label_get_text returns the text with markup already parsed, so entities show
                // decoded.
                if (GTK_IS_LABEL(w) && !label && gtk_label_get_use_markup(GTK_LABEL(w))) label = w;
                if (GTK_IS_CONTAINER(w)) {
                    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
                    for (GList* l = children; l; l = l->next) find(GTK_WIDGET(l->data));
                    g_list_free(children);
                }
            };
            find(GTK_WIDGET(obj));
            if (label && a->markup) *a->markup = gtk_label_get_text(GTK_LABEL(label));
            if (a->buttons) {
                a->buttons->clear();
                // The action area's children come in packing order, which gives the left-to-right
                // order.
                GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(obj))));
                for (GList* l = children; l; l = l->next) {
                    GtkWidget* b = GTK_WIDGET(l->data);
                    // Non-button children are recorded as "?" so that every child still gets an
                    // entry.
                    const gchar* text = GTK_IS_BUTTON(b) ? gtk_button_get_label(GTK_BUTTON(b)) : nullptr;
                    a->buttons->push_back(std::string(text ? text : "?") + "=" +
                                          std::to_string(gtk_dialog_get_response_for_widget(GTK_DIALOG(obj), b)));
                }
                g_list_free(children);
            }
            // Respond is allocated on the heap because the idle callback runs after this hook has
            // returned; the callback deletes it.
            struct Respond {
                GtkDialog* dialog;
                gint response;
            };
            auto* r = new Respond{GTK_DIALOG(obj), a->response};
            // The answer is deferred to an idle callback so that it arrives after the show
            // emission has finished.
            g_idle_add([](gpointer p) -> gboolean {
                auto* rr = static_cast<Respond*>(p);
                // DELETE_EVENT is answered like a close from the window manager, with the same
                // event dispatch the shell tests use.
                if (rr->response == GTK_RESPONSE_DELETE_EVENT) {
                    GdkEvent* event = gdk_event_new(GDK_DELETE);
                    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(rr->dialog))));
                    gtk_main_do_event(event);
                    gdk_event_free(event);
                } else if (rr->response == GTK_RESPONSE_ACCEPT) {
                    // Return: the default button answers.
                    gtk_window_activate_default(GTK_WINDOW(rr->dialog));
                } else {
                    gtk_dialog_response(rr->dialog, rr->response);
                }
                delete rr;
                // Returning FALSE removes the idle source, so each dialog is answered once.
                return FALSE;
            }, r);
            return TRUE;
        },
        &answer, nullptr);
    int result = ui::runMessageDialog(nullptr, title, text, IconWarning, buttons);
    // The hook is removed so that later dialogs, in this or other tests, are not answered by it.
    g_signal_remove_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), hook);
    return result;
}

// The dialog shows the title and the text separated by a blank line, and each GTK response maps to
// the matching Result value.
TEST(MessageDialog, ShowsTitleAndTextAndMapsAnswers) {
    std::string shown;
    EXPECT_EQ(answerDialog("Parlotek", "Wert < 5 & mehr", ButtonsOk, GTK_RESPONSE_OK, &shown), ResultOk);
    // "<" and "&" appear literally, so plain text is escaped before it is used as markup.
    EXPECT_EQ(shown, "Parlotek\n\nWert < 5 & mehr");
    EXPECT_EQ(answerDialog("A&B", "Überschreiben?"_l9, ButtonsYesNo, GTK_RESPONSE_NO, &shown), ResultNo);
    EXPECT_EQ(shown, "A&B\n\nÜberschreiben?");
    // Return answers Yes, so Yes is the default button of a Yes/No dialog.
    EXPECT_EQ(answerDialog("Parlotek", "Frage", ButtonsYesNo, GTK_RESPONSE_ACCEPT, nullptr), ResultYes);
    EXPECT_EQ(answerDialog("Parlotek", "Frage", ButtonsYesNo, GTK_RESPONSE_DELETE_EVENT, nullptr), ResultClosed);
    // A text escaped by its caller (the program's MsgBox) is not escaped twice.
    EXPECT_EQ(answerDialog("Parlotek", "a &lt;b&gt; &amp; c", ButtonsOk, GTK_RESPONSE_OK, &shown), ResultOk);
    EXPECT_EQ(shown, "Parlotek\n\na <b> & c");
}

TEST(MessageDialog, ButtonsReadGermanInAnyLocale) {
    // The tests run in the C locale, where the toolkit's own buttons read
    // "Yes" and "No". The response ids stay those of the stock buttons.
    std::vector<std::string> buttons;
    EXPECT_EQ(answerDialog("Parlotek", "Applikation beenden?", ButtonsYesNo, GTK_RESPONSE_ACCEPT, nullptr, &buttons),
              ResultYes)
        << "Return answers Yes";
    // The buttons are sorted so that the check does not depend on their order; after sorting, "Ja"
    // comes before "Nein".
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Ja=" + std::to_string(GTK_RESPONSE_YES),
                                                 "Nein=" + std::to_string(GTK_RESPONSE_NO)}));
    EXPECT_EQ(answerDialog("Parlotek", "Hinweis", ButtonsOk, GTK_RESPONSE_ACCEPT, nullptr, &buttons), ResultOk)
        << "Return answers OK";
    // An OK dialog has exactly one button, labelled "OK" and carrying the stock OK response.
    EXPECT_EQ(buttons, (std::vector<std::string>{"OK=" + std::to_string(GTK_RESPONSE_OK)}));
}

} // namespace
} // namespace pk::test
