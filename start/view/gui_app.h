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
class PortPermissionDialog;

class GuiApp {
  public:
    GuiApp();
    ~GuiApp();
    GuiApp(const GuiApp&) = delete;
    GuiApp& operator=(const GuiApp&) = delete;

    // The start-up sequence up to the loop, with the given program and home
    // directories (the toolkit must be initialised). The main window is shown
    // first; port discovery then runs in the background, and what follows it
    // (the other windows, the configuration, the demo, the deferred start-up)
    // continues from the loop once it is done, in the same order: see
    // started().
    void start(std::vector<std::string> arguments, const std::string& programDir, const std::string& homeDir);
    // Runs the loop until a confirmed quit.
    void run();
    // The orderly shutdown after the loop.
    void stop();

    MainWindow& mainWindow();
    // Whether the start-up has run to its end (port discovery included).
    bool started() const { return started_; }

    EventLoop loop;
    ui::GtkFrontend ui{loop};
    App app{ui, loop};

  private:
    void registerWindows();
    void readDesktops();
    void portsDiscovered();
    bool stopped_ = false;
    bool started_ = false;
    std::shared_ptr<void> discovery_; // while port discovery runs
    std::string placesFailure_;       // why the user's places could not be made
    bool demoWanted() const;          // --demo was given
    std::unique_ptr<SimulatedInstrument> demoInstrument_; // with --demo
    // The offer of access to a device that refused to open (the last one).
    std::unique_ptr<PortPermissionDialog> permissionDialog_;
    Connection accessDenied_;

  public:
    PortPermissionDialog* permissionDialog() const { return permissionDialog_.get(); }
};

// main() of the GUI program.
int runGui(int argc, char** argv);

} // namespace pk
