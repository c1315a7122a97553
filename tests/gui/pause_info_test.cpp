// The pause info window of `PauseOn` with the real widgets: its layout, and
// a run that it holds until its button (or Return or Escape) lets it go on.
#include "base/text.h"
#include "lists/command_kind.h"
#include "run/interactive.h"
#include "run/run_engine.h"
#include "run/view/pause_info_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/pty.h"

namespace pk::test {
namespace {

class PauseInfoGui : public GuiTest {
  protected:
    // The view registered under PauseInfoWindow, cast to its type; the tests expect it to be null
    // once the window has closed.
    PauseInfoWindow* window() {
        return static_cast<PauseInfoWindow*>(gui->ui.view(WindowId::PauseInfoWindow));
    }
    GtkAllocation allocation(GtkWidget* w) {
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        return a;
    }
    // Shows the window as PauseOn does, with the standard button text, waits until the button is
    // mapped and then pumps 100 ms more, so sizes read afterwards are the final layout. A failed
    // ASSERT here only leaves this helper, not the calling test.
    void show(std::string_view text) {
        showPauseInfo(app(), text, pauseInfoButtonText());
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(window()->button()); }));
        pump(100);
    }

    // Slot 0 open on a pseudo-terminal; the program and protocol windows
    // open, as a run needs them.
    void preparePort() {
        AppState& s = app().state;
        PortSlot& slot = s.portSlots[0];
        // Drops the first five characters of the slave path, the "/dev/" of a path such as
        // /dev/pts/3.
        slot.deviceName = device.slavePath().substr(5);
        slot.initialised = true;
        slot.settings.outTerminator = "\r";
        slot.settings.inTerminator = "\r";
        // The port counts as open only when serialOpen returns a positive value: 9600 baud, no
        // parity, 8 data bits, one stop bit, no handshake, 1024-byte buffers.
        slot.isOpen = app().serial.serialOpen(0, device.slavePath(), 9600, Parity::None, 8, 1.0f,
                                              Handshake::None, 1024, 1024) > 0;
        ASSERT_EQ(slot.isOpen, 1);
        s.portSlotCount = 1;
        s.currentSlot = 0;
        app().programControls.namePort(slot.deviceName);
        gui->ui.toggleWindow(WindowId::ProgramWindow);
        gui->ui.toggleWindow(WindowId::ProtocolWindow);
        // The program sends A, pauses on a kind-15 PauseOn row with the text "Probe wechseln",
        // then sends B; so "A\r" reaches the device before the window shows and "B\r" only after
        // it lets the run go on.
        app().program.addRow("0\nA\n10\n\n");
        app().program.addRow("15\nPauseOn <s>\n10\nProbe wechseln\n");
        app().program.addRow("0\nB\n10\n\n");
    }
    // The run has ended only when the state no longer says running and the program window's run
    // timer has stopped as well.
    bool runEnded() {
        return !app().state.run.running && !app().loop.timerRunning(WindowId::ProgramWindow, RunTimer);
    }

    PtyPair device;
};

// Worked layout: one line keeps the text at 32 pixels, the picture's height, so the window is 440
// by 92; the text starts at 52 (10 margin, 32 picture, 10 gap), the button at x 10 is 420 wide
// (440 less two margins), its top at 32 + 20 = 52 and its bottom at 84, inside the height.
TEST_F(PauseInfoGui, LayoutFollowsTheText) {
    struct Case {
        const char* what;
        std::string text;
        bool tall;
    } cases[] = {
        {"one short line", "Probe wechseln", false},
        {"three lines and markup characters",
         "Probe <1> & <2> wechseln,\ndann \"Weiter\"\nTemperatur prüfen"_l9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.text);
        PauseInfoWindow* w = window();
        GtkWidget* top = w->window();
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(top)), "Parlotek - Pause: Info");
        EXPECT_EQ(w->textHeight() > 32, c.tall);
        if (!c.tall) {
            EXPECT_EQ(w->textHeight(), 32);
        }

        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(top), &width, &height);
        EXPECT_EQ(width, 440);
        EXPECT_EQ(height, w->textHeight() + 60);

        GtkAllocation picture = allocation(w->picture());
        EXPECT_EQ(picture.x, 10);
        EXPECT_EQ(picture.y, 10);
        EXPECT_EQ(picture.width, 32);
        EXPECT_EQ(picture.height, 32);
        GtkAllocation text = allocation(w->textField());
        EXPECT_EQ(text.x, 52);
        EXPECT_EQ(text.y, 10);
        EXPECT_EQ(text.height, w->textHeight());
        EXPECT_LE(text.x + text.width, 440 - 10);
        GtkAllocation button = allocation(w->button());
        EXPECT_EQ(button.x, 10);
        EXPECT_EQ(button.width, 420);
        EXPECT_EQ(button.height, 32);
        EXPECT_EQ(button.y, w->textHeight() + 20) << "below the text";
        EXPECT_LE(button.y + button.height, height);

        // The text shows as typed, not as markup.
        EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(w->textField()))), toUtf8(c.text));
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(w->button())), "Schließen und weiter");
        EXPECT_TRUE(gtk_widget_is_focus(w->button())) << "the window's focus widget";
        GdkColor bg = gtk_widget_get_style(top)->bg[GTK_STATE_NORMAL];
        // Packs the high byte of each 16-bit channel with red lowest, green times 256 and blue
        // times 65536, to compare with rgb(255, 255, 223).
        EXPECT_EQ((bg.red >> 8) + 256 * (bg.green >> 8) + 65536 * (bg.blue >> 8), rgb(255, 255, 223));
        screenshot(top, c.tall ? "pause-info-tall" : "pause-info-short");
    }
}

TEST_F(PauseInfoGui, AnotherPauseOnBuildsANewWindow) {
    show("Erste Pause");
    GtkWidget* first = window()->window();
    // The extra reference keeps the first window's object allocated during the second show, so the
    // comparison below cannot meet a freed pointer reused by the new window.
    g_object_ref(first);
    show("Zweite Pause");
    EXPECT_NE(window()->window(), first);
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(window()->textField()))), "Zweite Pause");
    g_object_unref(first);
}

TEST_F(PauseInfoGui, ReturnEscapeOrTheWindowManagerCloseItAndTheRunGoesOn) {
    preparePort();
    struct Case {
        const char* what;
        guint key; // 0: the window manager's close
    } cases[] = {{"Return", GDK_Return}, {"Escape", GDK_Escape}, {"window manager", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the device before each case, so the drains below see only this run's output.
        device.drain(20);
        app().runHooks.start();
        ASSERT_TRUE(pumpUntil([&] { return window() != nullptr && app().state.run.paused; }, 5000));
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(window()->button()); }));
        EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(window()->textField()))), "Probe wechseln");
        EXPECT_EQ(device.drain(50), "A\r");

        if (c.key) {
            key(window()->button(), c.key);
        } else {
            // A GDK_DELETE event on the window's GdkWindow is what the window manager's close
            // sends; the event holds the reference taken here, and gdk_event_free releases it.
            GdkEvent* event = gdk_event_new(GDK_DELETE);
            event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window()->window())));
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
        // Each way of closing must let the run go on to B and finish, with the window gone,
        // pausePressed cleared and no message box shown.
        ASSERT_TRUE(pumpUntil([&] { return runEnded(); }, 5000));
        EXPECT_EQ(window(), nullptr);
        EXPECT_FALSE(gui->ui.windowExists(WindowId::PauseInfoWindow));
        EXPECT_EQ(device.drain(50), "B\r");
        EXPECT_FALSE(app().programControls.pausePressed);
        EXPECT_TRUE(messages.empty());
    }
}

} // namespace
} // namespace pk::test
