// The demonstration set-up: a simulated instrument in the port table,
// assigned the sample device settings and opened, and the sample command
// list and program loaded, so that F11 runs the sample program at once.
#pragma once

#include "app/app.h"
#include "serial/simulated_instrument.h"

#include <memory>
#include <string>

namespace pk {

// The sample files shipped in the program directory.
inline constexpr const char* demoSettingsFile = "Devices/Parlotek-SIM.set";
inline constexpr const char* demoCommandList = "Cmd/Parlotek-SIM.cml";
inline constexpr const char* demoProgram = "Run/Parlotek-SIM.run";

// Starts program directory + "parlotek-sim"; null (after telling the user)
// when it cannot be started.
std::unique_ptr<SimulatedInstrument> startSimulatedInstrument(App& app);

// Puts the instrument into the port table, assigns and opens it with the
// sample device settings, makes it the current port and loads the sample
// lists into lists that are empty and not loaded automatically at start.
void setUpDemo(App& app, const SimulatedInstrument& instrument);

// Opens the program and protocol windows and places them on the first
// screen without covering each other or the main window in its corner:
// side by side when the screen is wide enough, else one above the other.
// The places hold without a window manager too (gaps leave room for frames).
void arrangeDemoWindows(App& app);

} // namespace pk
