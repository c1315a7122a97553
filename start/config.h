// Reading and writing the configuration file "Parlotek.ini" of the
// program directory.
//
// It is read once during start-up (loadConfig) and written once during
// shutdown (saveConfig); in between the options live in the settings model
// and in AppState.
#pragma once

#include "app/app.h"
#include "settings/config_file.h"

#include <string>

namespace pk {

// The configuration file: beside a portable program, else in the user's
// configuration directory (state.places).
std::string configPath(const AppState& state);

// The configuration as the program is now: windows from the front end,
// options from the settings model and the state.
AppConfig currentConfig(const App& app);

// Places and opens the windows and fills the settings model from a
// configuration that has been read (the start-up steps after reading).
void applyConfig(App& app, const AppConfig& config);

// Start-up: reads the file and applies it. When the file cannot be read
// nothing at all happens (false).
bool loadConfig(App& app);
// Shutdown: writes the file. A failure is not reported to the user (false);
// the previous file then stays as it was.
bool saveConfig(App& app);
} // namespace pk
