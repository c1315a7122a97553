// The program window's toolbar and port display as the window shows them,
// and the entry points of the run engine that its buttons call.
//
// The window's view shows ProgramControls and listens to `changed`. When the
// user presses the pause or port toggle, the view writes the toggle's new
// state into pausePressed / portPressed and then dispatches the button's
// event. Whoever else changes a field (the run engine, the port commands,
// loading a program) calls notify() afterwards.
#pragma once

#include "base/signal.h"

#include <functional>
#include <string>
#include <utility>

namespace pk {

struct ProgramControls {
    // The toolbar as a whole; off while the line editor is open.
    bool toolbarEnabled = true;

    bool newEnabled = true;
    bool openEnabled = true;
    bool saveEnabled = true;
    bool prepareEnabled = true;
    bool startEnabled = true;
    bool pauseEnabled = false;
    bool pausePressed = false;
    bool stopEnabled = false;
    bool portEnabled = true;
    // The port toggle is pressed while the current port is closed and
    // released while it is open; pressing it closes, releasing it opens.
    bool portPressed = true;
    // The current port's device name, "Close" until a port command names it.
    std::string portLabel = "Close";
    // A port command has named the current port since the window was built
    // (a run needs that).
    bool portNamed = false;
    void namePort(std::string name) {
        portLabel = std::move(name);
        portNamed = true;
    }
    // The info button's icon: the program has an info text.
    bool infoPresent = false;

    // Whether a button accepts input now (its own state and the toolbar's).
    bool usable(bool buttonEnabled) const { return toolbarEnabled && buttonEnabled; }

    Signal<> changed;
    void notify() { changed.emit(); }
};

// What the program window's run controls call. The run engine and the port
// layer fill these in; an empty one does nothing.
struct ProgramRunHooks {
    std::function<void()> start;                    // start button, F11
    std::function<void()> startSingle;              // "Eintrag 'ausführen'"
    std::function<void(bool pressed)> pauseToggled; // pressed: pause; released: resume
    std::function<void()> stop;                     // stop button, F12
    std::function<void()> prepare;                  // preparation button
    std::function<void()> togglePort;               // port toggle (its new state in portPressed)
    std::function<void()> runStep;                  // a tick of the run timer while not paused
};

} // namespace pk
