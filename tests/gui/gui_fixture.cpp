/*
 * GuiTest gives each test a fresh temporary directory, stub commands on the PATH and a GuiApp,
 * which is started in SetUp unless startManually is set. The message hook records every message
 * box and answers it from the answers queue, so tests can check messages and script user replies.
 * Tests drive GTK by pumping its main loop with pump or pumpUntil, and click and key first wait
 * until their widget is mapped. TearDown destroys the application before the stubs and then
 * deletes the directory.
 */
#include "tests/gui/gui_fixture.h"

#include <glib/gstdio.h>

namespace pk::test {

// The directory ends with "/" because tests append file names straight to it.
void GuiTest::SetUp() {
    gchar* dir = g_dir_make_tmp("parlotek-gui-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    directory = std::string(dir) + "/";
    g_free(dir);
    stubs = std::make_unique<StubPath>();
    // The xterm stub runs its second argument through sh, so commands meant for a terminal run
    // without one; dmesg prints nothing and groups reports dialout membership.
    stubs->add("xterm", "sh -c \"$2\"");
    stubs->addPrinting("dmesg", "");
    stubs->addPrinting("groups", "tester dialout\n");
    stubs->add("sudo");
    if (!startManually) startProgram();
}

void GuiTest::startProgram() {
    gui = std::make_unique<GuiApp>();
    // Boxes with only an OK button are answered ResultOk without taking from the queue; other
    // boxes take the next queued answer, or defaultAnswer when the queue is empty.
    gui->ui.messageHook = [this](WindowId owner, std::string_view title, std::string_view text, int icon, int buttons) {
        messages.push_back({owner, std::string(title), std::string(text), icon, buttons});
        if (buttons == ButtonsOk) return int(ResultOk);
        if (answers.empty()) return defaultAnswer;
        int a = answers.front();
        answers.pop_front();
        return a;
    };
    gui->start(arguments, directory, directory);
    // Waits up to 10 s for the start to finish, then handles any events still pending.
    EXPECT_TRUE(pumpUntil([this] { return gui->started(); }, 10000));
    pump();
    // Messages from the start are kept apart, so that a test's messages list only holds what came
    // after start-up; clear makes the moved-from vector surely empty.
    startupMessages = std::move(messages);
    messages.clear();
}

void GuiTest::TearDown() {
    // The application is destroyed before the stubs and the directory it may still use are
    // removed.
    gui.reset();
    stubs.reset();
    std::string cmd = "rm -rf '" + directory + "'";
    // The directory is only deleted when its name carries the temporary prefix, so an empty or
    // unrelated path is never removed.
    if (!directory.empty() && directory.find("parlotek-gui-") != std::string::npos) (void)!system(cmd.c_str());
}

// Returns true at once when done already holds, and false once timeoutMs has passed; if no event
// was pending it sleeps 1 ms instead of spinning.
bool GuiTest::pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!gtk_main_iteration_do(FALSE)) g_usleep(1000);
    }
    return true;
}

// Processes events for a fixed time, whether or not anything happens.
void GuiTest::pump(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        if (!gtk_main_iteration_do(FALSE)) g_usleep(1000);
}

void GuiTest::click(GtkWidget* widget) {
    ASSERT_NE(widget, nullptr);
    pumpUntil([&] { return gtk_widget_get_mapped(widget); });
    // The middle of the widget itself: a widget without a window of its own
    // (a button) draws on its parent's window at its allocation.
    GdkWindow* window = gtk_widget_get_window(widget);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = a.width / 2, y = a.height / 2;
    // A widget without its own window reports its allocation in its parent window's coordinates,
    // so its offset is added; a 100 x 30 button at 20, 40 is clicked at 70, 55.
    if (!gtk_widget_get_has_window(widget)) x += a.x, y += a.y;
    ASSERT_TRUE(gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
    ASSERT_TRUE(gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
    pump();
}

void GuiTest::key(GtkWidget* childWidget, guint keyval, GdkModifierType modifiers) {
    ASSERT_NE(childWidget, nullptr);
    pumpUntil([&] { return gtk_widget_get_mapped(childWidget); });
    // gtk_test_widget_send_key delivers the key to the given widget, so the caller passes the
    // child that is meant to handle it.
    ASSERT_TRUE(gtk_test_widget_send_key(childWidget, keyval, modifiers));
    pump();
}

// Climbs from the found label to the nearest enclosing button, and returns the label itself when
// there is no button above it.
GtkWidget* GuiTest::findButton(GtkWidget* window, const std::string& utf8Label) {
    GtkWidget* l = gtk_test_find_label(window, utf8Label.c_str());
    if (!l) return nullptr;
    GtkWidget* w = l;
    while (w && !GTK_IS_BUTTON(w)) w = gtk_widget_get_parent(w);
    return w ? w : l;
}

GtkWidget* GuiTest::windowOf(WindowId id) {
    ui::WindowView* v = gui->ui.view(id);
    return v ? v->window() : nullptr;
}

// Waits until the window is mapped and drawn, then saves it as a PNG under the build directory;
// the path is returned even when the capture fails.
std::string GuiTest::screenshot(GtkWidget* window, const std::string& name) {
    pumpUntil([&] { return gtk_widget_get_mapped(window); });
    gdk_window_process_all_updates();
    pump(150);
    std::string dir = std::string(PK_BINARY_DIR) + "/e2e-shots";
    g_mkdir_with_parents(dir.c_str(), 0755);
    std::string path = dir + "/" + name + ".png";
    GdkWindow* w = gtk_widget_get_window(window);
    int width = 0, height = 0;
    gdk_drawable_get_size(w, &width, &height);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, w, gdk_drawable_get_colormap(w), 0, 0, 0, 0, width, height);
    if (pixbuf) {
        gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
        g_object_unref(pixbuf);
    }
    return path;
}

bool GuiTest::windowShown(WindowId id) { return gui->ui.windowVisible(id); }

} // namespace pk::test
