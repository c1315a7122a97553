// Opening the help document with the desktop's PDF viewer, with stub
// programs for xdg-mime and the viewers.
#include "app/shell.h"
#include "base/text.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/stub_path.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace pk::test {
namespace {

// The viewer is the desktop file's name up to its first point, with a "kde4-" prefix and an
// "Application…" tail removed. An empty answer or one that is no desktop file name gives an empty
// name.
TEST(XdgMimeAnswer, NamesTheViewer) {
    struct Case {
        const char* answer;
        const char* viewer;
    } cases[] = {
        {"evince.desktop\n", "evince"},
        {"kde4-okularApplication_pdf.desktop\n", "okular"},
        {"org.gnome.Evince.desktop\n", "org"},
        {"xpdfApplication_PDF.desktop", "xpdf"},
        {"", ""},
        {"no viewer\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(viewerFromXdgMimeAnswer(c.answer), c.viewer) << c.answer;
}

class HelpTest : public ::testing::Test {
protected:
    HelpTest() {
        // Both program paths point at the temporary directory, where a file with just a PDF header
        // serves as the document.
        setPaths(app.state, dir.path(), dir.path());
        writeFile(dir.path() + "Parlotek.pdf", "%PDF-1.4\n");
    }
    std::string document() const { return dir.path() + "Parlotek.pdf"; }
    // Runs the loop until the started viewer has been reaped.
    void waitForViewerToEnd() {
        // Pending events must be processed so the child's exit is noticed and running() turns
        // false. Polling every 5 ms, at most 200 times, bounds the wait at about a second.
        for (int i = 0; i < 200 && app.state.helpViewer.running(); ++i) {
            loop.processPending();
            g_usleep(5000);
        }
    }

    TempDir dir;
    StubPath stubs;
    FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

TEST_F(HelpTest, StartsTheRegisteredViewerWithTheDocument) {
    stubs.addPrinting("xdg-mime", "evince.desktop\n");
    // The viewer stub sleeps 5 s so it is still running at the second request.
    stubs.add("evince", "sleep 5");
    requestHelp(app);
    // xdg-mime is asked before requestHelp returns, so its call is checked at once; the viewer
    // starts asynchronously and is polled for.
    ASSERT_EQ(stubs.calls("xdg-mime"), (std::vector<std::vector<std::string>>{{"query", "default", "application/pdf"}}));
    for (int i = 0; i < 100 && stubs.calls("evince").empty(); ++i) g_usleep(10000);
    EXPECT_EQ(stubs.calls("evince"), (std::vector<std::vector<std::string>>{{document()}}));
    EXPECT_TRUE(ui.messages.empty());

    // A second request while the viewer runs starts nothing and asks nothing.
    requestHelp(app);
    g_usleep(100000);
    EXPECT_EQ(stubs.calls("evince").size(), 1u);
    EXPECT_EQ(stubs.calls("xdg-mime").size(), 1u);
    // Ends the sleeping stub so it does not outlive the test.
    app.state.helpViewer.kill();
}

TEST_F(HelpTest, KdeDesktopFileNamesOkular) {
    stubs.addPrinting("xdg-mime", "kde4-okularApplication_pdf.desktop\n");
    stubs.add("okular");
    requestHelp(app);
    for (int i = 0; i < 100 && stubs.calls("okular").empty(); ++i) g_usleep(10000);
    EXPECT_EQ(stubs.calls("okular"), (std::vector<std::vector<std::string>>{{document()}}));
    // Once the viewer has ended, the next request starts it again without asking xdg-mime.
    waitForViewerToEnd();
    // The viewer named on the first request is remembered, so this start skips xdg-mime; its call
    // count stays at 1.
    requestHelp(app);
    for (int i = 0; i < 100 && stubs.calls("okular").size() < 2; ++i) g_usleep(10000);
    EXPECT_EQ(stubs.calls("okular").size(), 2u);
    EXPECT_EQ(stubs.calls("xdg-mime").size(), 1u);
}

TEST_F(HelpTest, NoViewerRegistered) {
    stubs.addPrinting("xdg-mime", "");
    requestHelp(app);
    // An empty answer yields one warning and no viewer start.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Keine Standard-Applikation für pdf gefunden!"_l9);
    EXPECT_EQ(ui.messages[0].icon, IconWarning);
}

TEST_F(HelpTest, ViewerThatCannotStartFallsBackToXdgOpen) {
    // No stub named missingviewer exists, so starting it fails. An information message follows,
    // then xdg-open with the document, and the name from xdg-mime is still kept.
    stubs.addPrinting("xdg-mime", "missingviewer.desktop\n");
    stubs.add("xdg-open");
    requestHelp(app);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Parlotek.pdf konnte nicht direkt geöffnet werden!\nDas indirekte Öffnen wird versucht.\n"
              "Andernfalls bitte manuell im Programmhauptverzeichnis öffnen."_l9);
    EXPECT_EQ(ui.messages[0].icon, IconInformation);
    for (int i = 0; i < 100 && stubs.calls("xdg-open").empty(); ++i) g_usleep(10000);
    EXPECT_EQ(stubs.calls("xdg-open"), (std::vector<std::vector<std::string>>{{document()}}));
    EXPECT_EQ(app.state.pdfViewerCommand, "missingviewer");
}

TEST_F(HelpTest, MissingDocumentIsReported) {
    stubs.addPrinting("xdg-mime", "evince.desktop\n");
    setPaths(app.state, dir.path() + "elsewhere/", dir.path() + "elsewhere/");
    requestHelp(app);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "'Parlotek.pdf' wurde im Programm-\nHauptverzeichnis nicht gefunden!");
    // The document is looked for before xdg-mime is asked, so a missing file leads to no query at
    // all.
    EXPECT_TRUE(stubs.calls("xdg-mime").empty());
}

} // namespace
} // namespace pk::test
