// The GUI test fixture: a whole Parlotek GUI in the test process, started in
// a temporary program directory, with message boxes answered by the test.
#pragma once

#include "start/view/gui_app.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/stub_path.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pk::test {

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program (SetUp does it; tests that prepare files first call
    // it themselves after setting startManually).
    void startProgram();
    bool startManually = false;
    std::vector<std::string> arguments{"parlotek"}; // the program's command line

    // Runs the main loop until the predicate holds or the time is up.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);
    void pump(int ms = 50);

    // Real input through the X server.
    void click(GtkWidget* widget);
    void key(GtkWidget* childWidget, guint keyval, GdkModifierType modifiers = GdkModifierType(0));

    // The first widget of a window whose label (or button label) reads `text` (UTF-8).
    GtkWidget* findButton(GtkWidget* window, const std::string& utf8Label);
    GtkWidget* windowOf(WindowId id);
    // Saves a picture of a window as build/e2e-shots/<name>.png (after
    // letting it draw); returns the path.
    std::string screenshot(GtkWidget* window, const std::string& name);
    bool windowShown(WindowId id);

    std::string directory; // program and home directory of this test
    std::unique_ptr<GuiApp> gui;
    App& app() { return gui->app; }

    // The system programs port discovery runs, first on PATH: the terminal
    // runs its command, the kernel log is empty (no test depends on the
    // machine's serial ports; tests put ports into the table themselves),
    // sudo does nothing.
    std::unique_ptr<StubPath> stubs;

    // Message boxes: recorded, answered from `answers`, else `defaultAnswer`.
    // Those of the start-up (such as "no serial port found") are moved to
    // startupMessages once the program has started.
    std::vector<RecordedMessage> messages;
    std::vector<RecordedMessage> startupMessages;
    std::deque<int> answers;
    int defaultAnswer = ResultNo;
};

} // namespace pk::test
