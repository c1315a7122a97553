// Ports bound to their adapters and runs that wait for a lost device, with
// the real widgets: the port page's adapter, binding and waiting option, and
// the window of a waiting run with its "Abbrechen".
#include "base/text.h"
#include "lists/command_kind.h"
#include "run/reconnect.h"
#include "run/run_engine.h"
#include "run/view/device_wait_window.h"
#include "serial/port_binding.h"
#include "settings/view/settings_window.h"
#include "start/port_setup.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/pty.h"
#include "tests/support/temp_dir.h"

#include <glib/gstdio.h>
#include <unistd.h>

namespace pk::test {
namespace {

// The file name of the link under the by-id directory; the port page is expected to show "FTDI
// FT232R USB UART A6008isP" as the adapter for it.
constexpr const char* meter = "usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0";

// Fixture with its own by-id directory and two pseudo terminals: device gets a stable name and
// other does not.
class DeviceWaitGui : public GuiTest {
  protected:
    // The environment variables are set before GuiTest::SetUp, because the program may be started
    // there and must already see the test's link directories.
    void SetUp() override {
        g_mkdir((links.path() + "by-id").c_str(), 0755);
        g_setenv("PARLOTEK_SERIAL_BY_ID_DIR", (links.path() + "by-id").c_str(), TRUE);
        g_setenv("PARLOTEK_SERIAL_BY_PATH_DIR", (links.path() + "by-path").c_str(), TRUE);
        GuiTest::SetUp();
    }
    // The variables are removed after the program is torn down, so later tests see the normal
    // directories again.
    void TearDown() override {
        GuiTest::TearDown();
        g_unsetenv("PARLOTEK_SERIAL_BY_ID_DIR");
        g_unsetenv("PARLOTEK_SERIAL_BY_PATH_DIR");
    }
    // Points the meter's link at target; the old link is removed first because symlink fails if
    // the path already exists.
    void link(const std::string& target) {
        const std::string path = links.path() + "by-id/" + meter;
        g_unlink(path.c_str());
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    // Opens the settings window when it is hidden and waits until it is shown before returning its
    // view.
    SettingsWindow& settings() {
        if (!windowShown(WindowId::SettingsWindow)) gui->ui.toggleWindow(WindowId::SettingsWindow);
        pumpUntil([&] { return windowShown(WindowId::SettingsWindow); });
        return *static_cast<SettingsWindow*>(gui->ui.view(WindowId::SettingsWindow));
    }
    GtkWidget* gadget(const std::string& name) {
        GtkWidget* w = settings().gadget(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool ticked(const std::string& name) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gadget(name))); }
    bool sensitive(const std::string& name) { return gtk_widget_is_sensitive(gadget(name)); }
    std::string fieldText(const std::string& name) { return fromUtf8(gtk_entry_get_text(GTK_ENTRY(gadget(name)))); }
    // The device behind the stable name and a serial port without one, as
    // discovery finds them.
    void discover() {
        link(device.slavePath());
        // Resetting the count clears the slot table, so device becomes slot 0 and other slot 1,
        // the indices the tests use.
        app().state.portSlotCount = 0;
        // substr(5) drops the first five characters of the path, so a path of the form /dev/pts/N
        // is added as pts/N.
        addPortSlot(app(), device.slavePath().substr(5), "serial");
        addPortSlot(app(), other.slavePath().substr(5), "serial");
        // Matches the slots against the by-id links, which gives slot 0 the stable name meter.
        applyStableNames(app());
        pump(10);
    }

    TempDir links;
    PtyPair device, other;
};

TEST_F(DeviceWaitGui, PortPageShowsTheAdapterAndBindsThePort) {
    discover();
    SettingsWindow& w = settings();
    // Entry 0 of the port list is the device slot, which has an adapter.
    gtk_combo_box_set_active(GTK_COMBO_BOX(gadget("COM-Port:")), 0);
    pump(50);
    EXPECT_EQ(fieldText("Adapter:"), "FTDI FT232R USB UART A6008isP");
    EXPECT_TRUE(sensitive("binden"));
    EXPECT_FALSE(ticked("binden")) << "nothing is bound until the user binds it";
    EXPECT_FALSE(ticked("Bei Verbindungsverlust warten"));

    // Binding the port also switches on waiting after a lost connection, and meter is added to
    // boundPorts.
    click(gadget("binden"));
    ASSERT_TRUE(pumpUntil([&] { return app().state.portSlots[0].bound; }));
    EXPECT_TRUE(ticked("Bei Verbindungsverlust warten")) << "a bound port waits by default";
    EXPECT_TRUE(app().state.portSlots[0].waitOnLoss);
    EXPECT_EQ(app().state.boundPorts, std::vector<std::string>{meter});
    screenshot(w.window(), "settings_port_bound");

    // Switching the waiting off on a bound port moves its name into boundNoWait.
    click(gadget("Bei Verbindungsverlust warten"));
    ASSERT_TRUE(pumpUntil([&] { return !app().state.portSlots[0].waitOnLoss; }));
    EXPECT_EQ(app().state.boundNoWait, std::vector<std::string>{meter});

    // A port without a stable name: nothing to bind, but it may wait.
    gtk_combo_box_set_active(GTK_COMBO_BOX(gadget("COM-Port:")), 1);
    pump(50);
    EXPECT_EQ(fieldText("Adapter:"), "");
    EXPECT_FALSE(sensitive("binden"));
    EXPECT_TRUE(sensitive("Bei Verbindungsverlust warten"));
    click(gadget("Bei Verbindungsverlust warten"));
    ASSERT_TRUE(pumpUntil([&] { return app().state.portSlots[1].waitOnLoss; }));
    EXPECT_FALSE(app().state.portSlots[1].bound);
}

TEST_F(DeviceWaitGui, AWaitingRunShowsItsWindowAndAbbrechenEndsIt) {
    discover();
    // Slot 0 must be bound and assigned as the current port before the run starts.
    setPortBound(app(), 0, true);
    ASSERT_TRUE(assignPort(app(), 0, ""));
    gui->ui.toggleWindow(WindowId::ProgramWindow);
    // Three rows, so that the run still has steps left after the device is lost.
    app().program.addRow("0\nA\n10\n\n");
    app().program.addRow("0\nB\n10\n\n");
    app().program.addRow("0\nC\n10\n\n");
    int steps = 0;
    // The hook wraps the real step and unplugs the device after the first one, so a later step
    // finds the device gone.
    app().runHooks.runStep = [&] {
        runStep(app());
        if (++steps == 1) device.unplug();
    };
    startRun(app());
    // The run does not end when the device is lost; it must open the waiting window within 5000
    // ms.
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::DeviceWaitWindow); }, 5000));
    auto* window = static_cast<DeviceWaitWindow*>(gui->ui.view(WindowId::DeviceWaitWindow));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window->window())), "Parlotek - Verbindung unterbrochen");
    const std::string text = fromUtf8(gtk_label_get_text(GTK_LABEL(window->textField())));
    EXPECT_NE(text.find(device.slavePath()), std::string::npos) << text;
    EXPECT_NE(text.find("FTDI FT232R USB UART A6008isP"), std::string::npos) << text;
    EXPECT_NE(text.find("wartet"), std::string::npos) << text;
    EXPECT_TRUE(app().state.run.running) << "the run is held, not ended";
    screenshot(window->window(), "device_wait_window");

    click(window->cancelButton());
    ASSERT_TRUE(pumpUntil([&] {
        // Both the run flag and the program window's run timer must stop, otherwise the run could
        // still be driven by a pending timer tick.
        return !app().state.run.running && !app().loop.timerRunning(WindowId::ProgramWindow, RunTimer);
    }));
    EXPECT_FALSE(windowShown(WindowId::DeviceWaitWindow));
    EXPECT_FALSE(app().state.run.deviceWait.active);
    const Protocol& p = app().protocol;
    // The last protocol row names the port in column 3 and reports that the run was ended.
    EXPECT_EQ(p.cell(p.rowCount() - 1, 3), "#0 " + device.slavePath() + " nicht wieder erreichbar - Lauf beendet");
}

} // namespace
} // namespace pk::test
