// The commands that talk to the user: the message box of `MsgBox`, the
// pause info window of `PauseOn` and the program beep.
#include "run/interactive.h"

#include "base/text.h"
#include "lists/list_routes.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"
#include "protocol/protocol_output.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/stub_path.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pk::test {
namespace {

using Args = std::vector<std::string>;

struct Harness {
    Harness() {
        ui.openAll();
        app.state.currentSlot = 0;
        app.program.addRow("14\nMsgBox <s>,<i>\n10\n\n");
        app.state.run.nextLine = 0;
    }
    // Replaces only the send string cell and runs the command once, returning its result.
    int messageBox(const std::string& sendString) {
        app.program.setCell(0, Program::ColSendString, sendString);
        return messageBoxCommand(app);
    }
    FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

TEST(MessageBoxCommand, ParametersDecideWhatIsShown) {
    struct Case {
        std::string sendString;
        int answer; // the user's answer to a question box
        // What messageBoxCommand returns: the answer given to a shown box, or 0 when no box was
        // shown or the parameter warning came instead.
        int result;
        // Every message recorded, in order. The first word is skipped whatever it says; icons 0, 1
        // and 2 give information, warning and question; other icons or an empty text show nothing;
        // the text is escaped as markup; and more or fewer than two comma-separated parts give the
        // OK warning.
        std::vector<RecordedMessage> shown;
    } cases[] = {
        {"msgbox Fertig,2",
         ResultNo,
         ResultNo,
         {{WindowId::ProgramWindow, "Parlotek", "Fertig", IconQuestion, ButtonsYesNo}}},
        {"msgbox Fertig,2",
         ResultClosed,
         ResultClosed,
         {{WindowId::ProgramWindow, "Parlotek", "Fertig", IconQuestion, ButtonsYesNo}}},
        {"msgbox Bitte Sonde anschließen,1"_l9,
         ResultYes,
         ResultYes,
         {{WindowId::ProgramWindow, "Parlotek", "Bitte Sonde anschließen"_l9, IconWarning, ButtonsYesNo}}},
        {"msgbox Info,0",
         ResultYes,
         ResultYes,
         {{WindowId::ProgramWindow, "Parlotek", "Info", IconInformation, ButtonsYesNo}}},
        {"MSGBOX Info, 1",
         ResultYes,
         ResultYes,
         {{WindowId::ProgramWindow, "Parlotek", "Info", IconWarning, ButtonsYesNo}}},
        {"xxxxxx Seven skipped,0",
         ResultYes,
         ResultYes,
         {{WindowId::ProgramWindow, "Parlotek", "Seven skipped", IconInformation, ButtonsYesNo}}},
        {"msgbox <b>Tom & Jerry</b> \"1\" 'a',0",
         ResultYes,
         ResultYes,
         {{WindowId::ProgramWindow, "Parlotek",
           "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt; &quot;1&quot; &apos;a&apos;", IconInformation, ButtonsYesNo}}},
        {"msgbox Fertig,3", ResultYes, 0, {}},
        {"msgbox Fertig,-1", ResultYes, 0, {}},
        {"msgbox ,1", ResultYes, 0, {}},
        {"msgbox,1", ResultYes, 0, {}},
        {"", ResultYes, 0, {}},
        {"msgbox Hallo, Welt,0",
         ResultYes,
         0,
         {{WindowId::ProgramWindow, "Parlotek", "2 Parameter nötig: \n<Dialogtext>;<Icontyp>"_l9,
           IconInformation, ButtonsOk}}},
        {"msgbox Fertig",
         ResultYes,
         0,
         {{WindowId::ProgramWindow, "Parlotek", "2 Parameter nötig: \n<Dialogtext>;<Icontyp>"_l9,
           IconInformation, ButtonsOk}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sendString);
        // A fresh harness per case, so messages and answers from earlier cases cannot leak in; the
        // single queued answer is what the fake frontend returns for the next box.
        Harness h;
        h.ui.answers = {c.answer};
        EXPECT_EQ(h.messageBox(c.sendString), c.result);
        // Asserted first so the loop below never indexes past the recorded messages.
        ASSERT_EQ(h.ui.messages.size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(h.ui.messages[i].owner, c.shown[i].owner);
            EXPECT_EQ(h.ui.messages[i].title, c.shown[i].title);
            EXPECT_EQ(h.ui.messages[i].text, c.shown[i].text);
            EXPECT_EQ(h.ui.messages[i].icon, c.shown[i].icon);
            EXPECT_EQ(h.ui.messages[i].buttons, c.shown[i].buttons);
        }
    }
}

// Records what the clipboard held when a message box came up.
class ClipboardAtBox : public FakeFrontend {
  public:
    // Records the clipboard as it stands when the box appears, then defers to the fake frontend so
    // answers and recorded messages work as usual.
    int showMessage(WindowId owner, std::string_view title, std::string_view text, int icon,
                    int buttons) override {
        atBox.push_back(clipboard);
        return FakeFrontend::showMessage(owner, title, text, icon, buttons);
    }
    std::vector<std::string> atBox;
};

TEST(MessageBoxCommand, CopiesTheProtocolFirstWhenAsked) {
    struct Case {
        const char* what;
        // Which protocol layout is copied before the box; 0 means none.
        int listChoice;
        const char* sendString;
        bool copied;
    } cases[] = {
        {"answers as strings", ClipAnswerStrings, "msgbox Fertig,2", true},
        {"query and strings", ClipQueryStrings, "msgbox Fertig,2", true},
        {"not saved", 0, "msgbox Fertig,2", false},
        {"no box, no copy", ClipAnswerStrings, "msgbox Fertig,3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardAtBox ui;
        ui.openAll();
        EventLoop loop;
        App app{ui, loop};
        app.state.currentSlot = 0;
        // A query and its answer in the protocol give the copied text something to check; the
        // answer's 1.25 is looked for at the end.
        protocolOutput(app, "Query:\nMEAS?", 1);
        protocolOutput(app, "Return:\n1.25", 255);
        app.settings.application.mbSaveList = c.listChoice;
        app.settings.application.mbSaveTable = ClipTableData; // not the layout shown
        // The send string is passed as the row's fifth field instead of through setCell.
        app.program.addRow("14\nMsgBox <s>,<i>\n10\n\n" + std::string(c.sendString));
        // A known value, so an untouched clipboard is visible.
        ui.clipboard = "before";

        messageBoxCommand(app);
        // The expected text is built by clipboardText for the same choice, so only who copies and
        // when is tested, not the format.
        const std::string expected = c.copied ? clipboardText(app, c.listChoice) : "before";
        EXPECT_EQ(ui.clipboard, expected);
        // Fertig,3 shows no box, so there is nothing to compare and the clipboard must still read
        // before.
        if (!ui.atBox.empty()) {
            EXPECT_EQ(ui.atBox[0], expected) << "copied before the box";
        }
        if (c.copied) {
            EXPECT_NE(expected.find("1.25"), std::string::npos);
        }
    }
}

// ---- beeps -----------------------------------------------------------------

class Beeps : public ::testing::Test {
  protected:
    Beeps() {
        ui.openAll();
        // Registers a stub beep program whose argument lists are read back through stubs.calls.
        stubs.add("beep");
    }
    // Waits (up to 5 s) until the stub has recorded `count` calls.
    std::vector<Args> beepCalls(std::size_t count) {
        const std::string log = stubs.dir() + "/beep.calls";
        // The calls are read from a log in the stub directory, one line per call, which may not be
        // complete yet when the command returns: 500 polls of 10 ms give the 5 s.
        for (int i = 0; i < 500; ++i) {
            std::string text = readFile(log);
            if (std::size_t(std::count(text.begin(), text.end(), '\n')) >= count) break;
            g_usleep(10000);
        }
        // Returns what was recorded even after a timeout, so a missing call shows up in the
        // caller's comparison rather than here.
        return stubs.calls("beep");
    }

    StubPath stubs;
    FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

TEST_F(Beeps, EachSettingStartsItsBeep) {
    // "Aus" first: had it started anything, that call would come first.
    app.settings.application.beeps = 0;
    beepCommand(app);
    app.settings.application.beeps = 1;
    beepCommand(app);
    // Asserting the count after each setting ties each recorded call to the setting that made it.
    ASSERT_EQ(beepCalls(1).size(), 1u);
    app.settings.application.beeps = 2;
    beepCommand(app);
    ASSERT_EQ(beepCalls(2).size(), 2u);
    app.settings.application.beeps = 3;
    beepCommand(app);
    // Setting 1 starts beep with no arguments, 2 with frequency 440 and length 60, 3 with 261 and
    // 20.
    EXPECT_EQ(beepCalls(3), (std::vector<Args>{{}, {"-f", "440", "-l", "60"}, {"-f", "261", "-l", "20"}}));
}

TEST_F(Beeps, MissingBeepProgramIsSilence) {
    std::string saved = g_getenv("PATH");
    // Pointing PATH at a directory that does not exist leaves no beep program to find; PATH is put
    // back before the check so later tests see the real one.
    g_setenv("PATH", (stubs.dir() + "/nothing-here").c_str(), TRUE);
    app.settings.application.beeps = 2;
    beepCommand(app); // nothing to start: no crash, no message
    g_setenv("PATH", saved.c_str(), TRUE);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Beeps, BellInThePauseTextBeepsOnceAndIsRemoved) {
    app.settings.application.beeps = 2;
    // The bells are cut from the shown text, and two of them still give a single beep.
    showPauseInfo(app, "\aProbe\a wechseln\nund weiter", "Schließen und weiter"_l9);
    EXPECT_TRUE(ui.pauseInfoOpen);
    EXPECT_EQ(ui.pauseInfoText, "Probe wechseln\nund weiter");
    EXPECT_EQ(ui.pauseInfoButton, "Schließen und weiter"_l9);
    EXPECT_EQ(beepCalls(1), (std::vector<Args>{{"-f", "440", "-l", "60"}}));

    // Without a bell nothing sounds; with "Aus" the bell is still removed.
    showPauseInfo(app, "Probe wechseln", pauseInfoButtonText());
    app.settings.application.beeps = 0;
    showPauseInfo(app, "\a<Probe> & wechseln", pauseInfoButtonText());
    EXPECT_EQ(ui.pauseInfoText, "<Probe> & wechseln") << "shown as typed";
    // Waits 100 ms so a late beep from the last two calls would already be logged; only the first
    // call's beep is there.
    g_usleep(100000);
    EXPECT_EQ(stubs.calls("beep").size(), 1u);
}

// ---- closing the pause info window -----------------------------------------------

TEST(PauseInfo, ClosingResumesOnlyARunHeldByThePauseToggle) {
    struct Case {
        const char* what;
        bool programWindow, pausePressed, underWay;
        // Expected when the window closes: the pause toggle released and its hook called once with
        // false.
        bool resumes;
    } cases[] = {
        {"held run", true, true, true, true},
        {"toggle not pressed", true, false, true, false},
        {"run not under way", true, true, false, false},
        {"no program window", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrontend ui;
        EventLoop loop;
        App app{ui, loop};
        installInteractiveRoutes(app);
        if (c.programWindow) ui.existing.insert(WindowId::ProgramWindow);
        std::vector<bool> pauseClicks;
        // The hook records every change of the pause toggle; false is the release that resumes the
        // run.
        app.runHooks.pauseToggled = [&](bool pressed) { pauseClicks.push_back(pressed); };
        installProgramRoutes(app);
        app.programControls.pausePressed = c.pausePressed;
        // A nonzero next line stands for a run under way, 0 for one not started.
        app.state.run.nextLine = c.underWay ? 3 : 0;
        showPauseInfo(app, "Text", "Knopf");

        // The button posts the close request; the close request does the rest.
        loop.dispatch(Event{WindowId::PauseInfoWindow, EventKind::Gadget, PauseInfoButton, Subtype::Click});
        EXPECT_TRUE(ui.pauseInfoOpen) << "not before the posted close request";
        // The posted close request closes the window, and releases the toggle only when the
        // program window exists, the toggle is pressed and the run is under way.
        loop.processPending();
        EXPECT_FALSE(ui.pauseInfoOpen);
        EXPECT_FALSE(ui.windowExists(WindowId::PauseInfoWindow));
        EXPECT_EQ(pauseClicks, c.resumes ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_EQ(app.programControls.pausePressed, c.pausePressed && !c.resumes);
    }
}

TEST(PauseInfo, ReturnAndEscapeActAsTheButton) {
    for (int key : {PauseInfoKeyReturn, PauseInfoKeyEscape}) {
        FakeFrontend ui;
        EventLoop loop;
        App app{ui, loop};
        installInteractiveRoutes(app);
        showPauseInfo(app, "Text", "Knopf");
        // Return and Escape arrive as menu events keyed by their id, and post the same close
        // request as the button.
        loop.dispatch(Event{WindowId::PauseInfoWindow, EventKind::Menu, key});
        loop.processPending();
        EXPECT_FALSE(ui.pauseInfoOpen) << key;
    }
}

} // namespace
} // namespace pk::test
