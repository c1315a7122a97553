// Putting a device into the port table and assigning settings to it without
// the settings window's dialogs: for the simulated instrument of the demo
// and for the headless runner's --port options.
#pragma once

#include "app/app.h"

#include <string>

namespace pk {

// Appends a slot for a device (name without "/dev/") to the port table, as
// port discovery would; returns its index.
int addPortSlot(App& app, const std::string& deviceName, const std::string& tag);

// Shows the slot on the device page with the settings of a `*.set` file or,
// when settingsFile is empty, the empty page with 9600 baud, 8 data bits,
// 1 stop bit, parity No and handshake No; then assigns and opens the port as
// "Porteinstell. übernehmen" does (same checks, messages and protocol
// rows). False when the file cannot be read or the port was not assigned.
bool assignPort(App& app, int slot, const std::string& settingsFile);

} // namespace pk
