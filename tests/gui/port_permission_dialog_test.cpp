// The dialog that offers access to a device that refused to open: it shows
// the commands, and confirming one runs exactly that command (stub sudo in
// the stub terminal, stub pkexec) while the event loop goes on.
#include "base/text.h"
#include "serial/view/port_permission_dialog.h"
#include "tests/gui/gui_fixture.h"

namespace pk::test {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// The fields at the end are read again on each call of facts(), so a test changes them before
// clicking and the next look at the device reflects what the command did: joined after usermod,
// mode after chmod, sudoRights for a user outside the sudo group.
class PermissionDialogGui : public GuiTest {
  protected:
    // hans may not use /dev/ttyUSB0 (crw-rw---- root:dialout) and is not in
    // dialout; `joined` makes the group database list him (after usermod).
    PermissionFacts facts() const {
        PermissionFacts f;
        f.devicePath = "/dev/ttyUSB0";
        f.nodeKnown = true;
        f.mode = mode;
        f.nodeGid = 20;
        f.nodeGroup = "dialout";
        f.user = "hans";
        f.userUid = 1000;
        f.accountGroups = {1000, 27};
        // Only the account groups gain gid 20, while the session groups stay {1000, 27}. After
        // joining, the facts therefore show a member whose current session lacks the group, which
        // the first test expects as PermissionCase::StaleSession.
        if (joined) f.accountGroups.push_back(20);
        f.sessionGroups = {1000, 27};
        // With sudoRights false the dialog offers pkexec commands instead of sudo ones, as the
        // second test checks.
        f.sudoGroupMember = sudoRights;
        f.haveSudo = f.haveTerminal = f.havePkexec = true;
        return f;
    }
    std::unique_ptr<PortPermissionDialog> open() {
        // The dialog asks the lambda for facts with a path, which the lambda ignores. The lambda
        // captures this, so the dialog must not outlive the fixture.
        auto dialog = std::make_unique<PortPermissionDialog>(app(), GTK_WINDOW(windowOf(WindowId::MainWindow)),
                                                             "/dev/ttyUSB0",
                                                             [this](const std::string&) { return facts(); });
        // EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions
        // returning void; the dialog is returned even if it never mapped.
        EXPECT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(dialog->window()); }));
        return dialog;
    }
    static std::string text(GtkWidget* entryOrLabel) {
        // Entries and labels are read alike, and the UTF-8 text from GTK goes through fromUtf8 so
        // it compares with the expected strings the tests build.
        if (GTK_IS_ENTRY(entryOrLabel)) return fromUtf8(gtk_entry_get_text(GTK_ENTRY(entryOrLabel)));
        return fromUtf8(gtk_label_get_text(GTK_LABEL(entryOrLabel)));
    }
    static std::string joinedWords(const std::vector<std::string>& words) {
        std::string out;
        // A space goes only between words: {chmod, o+rw, /dev/ttyUSB0} gives "chmod o+rw
        // /dev/ttyUSB0", and no words give an empty string.
        for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
        return out;
    }

    // Watches the loop while a command runs: a GLib timer counts its ticks
    // and notes whether the dialog and the main window took input.
    struct Watch {
        PortPermissionDialog* dialog = nullptr;
        GtkWidget* main = nullptr;
        int ticks = 0;
        bool dialogSensitive = false;
        bool mainSensitive = false;
        static gboolean tick(gpointer data) {
            auto* w = static_cast<Watch*>(data);
            ++w->ticks;
            // The flags are ORed over all ticks, so false at the end means the window was
            // insensitive at every tick. G_SOURCE_CONTINUE keeps the timer running until the test
            // removes it.
            w->dialogSensitive = w->dialogSensitive || gtk_widget_is_sensitive(w->dialog->window());
            w->mainSensitive = w->mainSensitive || gtk_widget_is_sensitive(w->main);
            return G_SOURCE_CONTINUE;
        }
    };

    unsigned mode = 0660;
    bool joined = false;
    bool sudoRights = true;
};

TEST_F(PermissionDialogGui, ShowsTheCommandsAndRunsTheLastingOneInTheTerminal) {
    // The sudo stub sleeps 0.5 s, long enough for the 25 ms timer to tick about 20 times; at least
    // 8 ticks are asked for below to allow for a slow loop.
    stubs->add("sudo", "sleep 0.5");
    auto dialog = open();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog->window())), "Parlotek - Zugriff auf die Schnittstelle");
    EXPECT_EQ(text(dialog->lastingCommand()), "sudo usermod -aG dialout hans");
    EXPECT_EQ(text(dialog->replugCommand()), "sudo chmod o+rw /dev/ttyUSB0");
    EXPECT_TRUE(gtk_widget_get_visible(dialog->lastingButton()));
    EXPECT_NE(gtk_test_find_label(dialog->window(),
                                  toUtf8("Dauerhaft: hans in die Gruppe 'dialout' aufnehmen (wirkt ab der "
                                         "nächsten Anmeldung):"_l9)
                                      .c_str()),
              nullptr);
    EXPECT_TRUE(stubs->calls("sudo").empty()) << "nothing runs before it is confirmed";
    screenshot(dialog->window(), "port_permission_dialog");

    // Taken before the click so the check below counts exactly one new terminal call.
    const Calls terminalsBefore = stubs->calls("xterm"); // the start-up's discovery
    const std::string shown = text(dialog->lastingCommand());
    Watch watch{dialog.get(), windowOf(WindowId::MainWindow)};
    // The timer holds a pointer to the Watch on the stack, so it is removed right after the dialog
    // is sensitive again and before the Watch goes out of scope.
    guint timer = g_timeout_add(25, &Watch::tick, &watch);
    joined = true; // what usermod does
    click(dialog->lastingButton());
    // The dialog turning sensitive again marks the end of the command; 5000 ms bounds the wait.
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_is_sensitive(dialog->window()); }, 5000));
    g_source_remove(timer);

    // The terminal got exactly the line shown, and sudo its words.
    Calls terminals = stubs->calls("xterm");
    ASSERT_EQ(terminals.size(), terminalsBefore.size() + 1);
    EXPECT_EQ(terminals.back(), (std::vector<std::string>{"-e", shown}));
    EXPECT_EQ(terminals.back(), (std::vector<std::string>{"-e", "sudo usermod -aG dialout hans"}));
    // The stub records the words sudo received, which are the shown line split at spaces without
    // the leading sudo.
    EXPECT_EQ(stubs->calls("sudo"), (Calls{{"usermod", "-aG", "dialout", "hans"}}));
    EXPECT_GE(watch.ticks, 8) << "the loop went on while sudo waited";
    EXPECT_FALSE(watch.dialogSensitive) << "the dialog takes no input meanwhile";
    EXPECT_FALSE(watch.mainSensitive) << "nor do the windows";
    EXPECT_TRUE(gtk_widget_is_sensitive(windowOf(WindowId::MainWindow)));

    // Looked at again: a member now, from the next login on.
    EXPECT_EQ(dialog->advice().kind, PermissionCase::StaleSession);
    // One more pass of the loop so the dialog's refreshed layout is in place before the button's
    // mapped state is read.
    pump();
    EXPECT_FALSE(gtk_widget_get_mapped(dialog->lastingButton())) << "nothing more to join";
    EXPECT_EQ(text(dialog->resultLabel()),
              "Aufgenommen. Das wirkt ab der nächsten Anmeldung: abmelden und wieder anmelden."_l9);
    screenshot(dialog->window(), "port_permission_dialog_after");

    // Closing hides the window, while the dialog object lives on until the unique_ptr goes at the
    // end of the test.
    click(dialog->closeButton());
    EXPECT_FALSE(gtk_widget_get_visible(dialog->window()));
}

TEST_F(PermissionDialogGui, WithoutSudoRightsPkexecRunsTheShownCommand) {
    sudoRights = false;
    // 0.3 s against the 25 ms timer is about 12 ticks, and at least 4 are required below.
    stubs->add("pkexec", "sleep 0.3");
    auto dialog = open();
    const std::string shownChmod = text(dialog->replugCommand());
    EXPECT_EQ(shownChmod, "pkexec chmod o+rw /dev/ttyUSB0");
    EXPECT_EQ(text(dialog->lastingCommand()), "pkexec /usr/sbin/usermod -aG dialout hans");

    const std::size_t terminalsBefore = stubs->calls("xterm").size();
    Watch watch{dialog.get(), windowOf(WindowId::MainWindow)};
    guint timer = g_timeout_add(25, &Watch::tick, &watch);
    // 0666 gives others read and write, so the facts read after the command show the device as
    // accessible.
    mode = 0666; // what chmod does
    click(dialog->replugButton());
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_is_sensitive(dialog->window()); }, 5000));
    g_source_remove(timer);

    Calls pkexec = stubs->calls("pkexec");
    ASSERT_EQ(pkexec.size(), 1u);
    // Putting pkexec in front of the recorded words must rebuild the exact command shown in the
    // dialog.
    EXPECT_EQ("pkexec " + joinedWords(pkexec[0]), shownChmod);
    EXPECT_EQ(stubs->calls("xterm").size(), terminalsBefore) << "pkexec needs no terminal";
    EXPECT_GE(watch.ticks, 4);
    EXPECT_FALSE(watch.dialogSensitive);
    EXPECT_EQ(text(dialog->resultLabel()),
              "Die Schnittstelle ist jetzt freigegeben: 'Porteinstell. übernehmen' noch einmal drücken."_l9);
    pump();
    EXPECT_FALSE(gtk_widget_get_mapped(dialog->replugButton())) << "nothing left to offer";
    EXPECT_NE(gtk_test_find_label(dialog->window(), toUtf8("Zugriff auf /dev/ttyUSB0 möglich"_l9).c_str()), nullptr);
    screenshot(dialog->window(), "port_permission_dialog_opened");
}

// The program offers the dialog when a port's device refused access.
TEST_F(PermissionDialogGui, OfferedWhenAccessIsDenied) {
    EXPECT_EQ(gui->permissionDialog(), nullptr);
    // The program's own dialog is used here, built from the signal's path rather than through the
    // fixture's open(); its advice carries the path that was emitted.
    app().portAccessDenied.emit("/dev/null");
    ASSERT_NE(gui->permissionDialog(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(gui->permissionDialog()->window()); }));
    EXPECT_EQ(gui->permissionDialog()->advice().devicePath, "/dev/null");
}

} // namespace
} // namespace pk::test
