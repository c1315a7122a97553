// The settings window with the real widgets.
#include "app/text.h"
#include "settings/settings_items.h"
#include "settings/view/settings_window.h"
#include "tests/gui/gui_fixture.h"

namespace pk::test {
namespace {

class SettingsGui : public GuiTest {
protected:
    SettingsWindow& settings() {
        gui->ui.toggleWindow(WindowId::SettingsWindow);
        pumpUntil([&] { return windowShown(WindowId::SettingsWindow); });
        return *static_cast<SettingsWindow*>(gui->ui.view(WindowId::SettingsWindow));
    }
};

TEST_F(SettingsGui, PagesAsShownToTheUser) {
    SettingsWindow& w = settings();
    app().settings.device.portNames = {"ttyS0", "ttyUSB0"};
    app().settings.device.portLabels[0] = {true, rgb(0, 255, 0), true};
    app().settings.device.portLabels[1] = {true, rgb(255, 150, 150), false};
    app().settings.notify();
    for (int page = 0; page < 3; ++page) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(w.notebook()), page);
        pump(100);
        screenshot(w.window(), "settings_page_" + std::to_string(page + 1));
    }
    GtkWindow* window = GTK_WINDOW(w.window());
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    EXPECT_EQ(width, 560);
    EXPECT_EQ(height, 470);
    EXPECT_STREQ(gtk_window_get_title(window), "Parlotek - Einstellungen");
}

} // namespace
} // namespace pk::test
