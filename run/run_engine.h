// The run engine: executes the program of the program window against the
// devices, one line per tick of the program window's run timer.
//
// A run is a chain of timer ticks, not a thread or a blocking loop: the event
// loop keeps running between lines, so the user can pause or stop at any
// time. The first step checks and prepares the whole program; each further
// step executes one line (device commands and queries, port commands, modem
// lines, loops, protocol commands, message boxes, pauses, beeps), marks it,
// and re-arms the timer with the line's pause (the device's answer delay
// after a query has been sent, 1 ms after a comment). A line's pause is a
// minimum gap after it.
//
// The program window's buttons reach the engine through app.runHooks, which
// installRunEngine fills; a headless front end drives the same operations.
#pragma once

#include "app/app.h"

#include <string_view>

namespace pk {

// The background of the line being executed (its "Send-String:" cell) and
// of the lines of a running loop.
inline constexpr Colour executionMarkColour = rgb(200, 200, 0);
inline constexpr Colour loopHighlightColour = rgb(255, 255, 185);

// The period of the run timer at start, stop and resume before any line.
inline constexpr int runStartPeriodMs = 200;

// Fills app.runHooks (start, single-entry start, pause toggle, stop, run
// step) and installs the routes of the pause info window. Once per App.
void installRunEngine(App& app);

// The connection of an open network port broke (the serial layer tells
// it from the event loop): a run on that port stops, the port is closed
// and the user gets the message. Installed by installRunEngine.
void portConnectionLost(App& app, int portNumber);

// Start button and F11: a run of the whole program; the first step follows
// in 200 ms and checks the program.
void startRun(App& app);
// "Eintrag 'ausführen'": runs the selected line together with the port
// commands around it (the opening one above it, the last closing one below
// it). Without a selected line nothing happens.
void startSingleEntry(App& app);
// The pause toggle: pressed holds the run (the timer is removed), released
// resumes it with the last line's pause; a run held by `PauseOn` goes on
// after that line.
void pauseRun(App& app);
void resumeRun(App& app);
// Stop button and F12, while a run is active: the next step, in 200 ms,
// ends the run (a run waiting for its device gives up waiting).
void stopRun(App& app);

// Ends an active (or stopping, or paused) run at once, as its last step
// would: the protocol's autosave is written, the run counts as ended early.
// For the end of the program; nothing happens without a run.
void endRunNow(App& app);

// One tick of the run timer.
void runStep(App& app);

// The device of `loss.slot` is gone: announces it (app.deviceLost), then
// either waits for it to come back (the slot's waitOnLoss, or
// run.onDeviceLoss Wait: see run/reconnect.h), or writes a protocol row
// saying so, tells the user which port is no longer reachable and ends the
// run (as ended early). The rows written so far stay.
void deviceLost(App& app, const DeviceLoss& loss);

// Executes one program line (the line run.nextLine) of `kind` with its send
// string on the port slot `slot`; kind 255 with an empty text reads the
// answer of the query sent in the previous step. Returns false when a
// `PauseOn` line did not hold the run (then the run goes on as after any
// other line).
bool executeLine(App& app, int slot, int kind, std::string_view sendString);

// A `Loop` line executes: starts the loop (parameters "from;to;step") or,
// when it is the jump back, does nothing.
void loopStart(App& app);
// A `LoopEnd` line executes (endOfRun false), or the run ends (true): counts
// the loop on and jumps back, or ends it and restores the line backgrounds.
void loopEnd(App& app, bool endOfRun);

// Disables (running) or enables (idle) what must not be used during a run:
// the program list, the program window's new, load, save, preparation and
// port buttons, the settings window's authorisation button; hides the port
// access window; the pause toggle is enabled only while running.
void setRunControls(App& app, bool running);

} // namespace pk
