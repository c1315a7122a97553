// The GUI program: the event loop, the GTK front end, the App and its
// windows, started in the program's order and shut down in order.
#pragma once

#include "app/app.h"
#include "serial/simulated_instrument.h"
#include "ui/gtk_frontend.h"

#include <memory>
#include <string>
#include <vector>

namespace pk {

class MainWindow;

class GuiApp {
  public:
    GuiApp();
    ~GuiApp();
    GuiApp(const GuiApp&) = delete;
    GuiApp& operator=(const GuiApp&) = delete;

    // The start-up sequence up to the loop, with the given program and home
    // directories (the toolkit must be initialised).
    void start(std::vector<std::string> arguments, const std::string& programDir, const std::string& homeDir);
    // Runs the loop until a confirmed quit.
    void run();
    // The orderly shutdown after the loop.
    void stop();

    MainWindow& mainWindow();

    EventLoop loop;
    ui::GtkFrontend ui{loop};
    App app{ui, loop};

  private:
    void registerWindows();
    void readDesktops();
    bool stopped_ = false;
    std::unique_ptr<SimulatedInstrument> demoInstrument_; // with --demo
};

// main() of the GUI program.
int runGui(int argc, char** argv);

} // namespace pk
