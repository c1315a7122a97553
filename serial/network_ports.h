// Network serial ports in the port table: added by the user (settings
// window, configuration file, parlotek-run), kept after the local devices
// whenever port discovery rebuilds the table.
#pragma once

#include "app/app.h"

#include <string>
#include <string_view>

namespace pk {

// Adds a network port (rfc2217://HOST:PORT or tcp://HOST:PORT) to the
// user's network ports and the port table and chooses it on the device
// page. A malformed name is refused with a message (false); a port already
// in the table is only chosen.
bool addNetworkPort(App& app, std::string_view name);

// Appends a slot for every network port of the user that the table does
// not hold yet (after discovery, after the configuration file was read).
void appendNetworkPortSlots(App& app);

// The message for a malformed network port name (ISO-8859-15).
std::string badNetworkPortText(std::string_view name);

} // namespace pk
