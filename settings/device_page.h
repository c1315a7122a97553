// The settings window's device page ("Port/COM/Handling") and the ports of
// the port table.
#pragma once

#include "app/app.h"

namespace pk {

// Fills the device page from the port slot with this index: its settings
// when the slot is initialised, otherwise the empty page (for -1, or an
// index outside the table, without a port: "Port-Nr.:" -1, no "COM-Port:"
// chosen, no "Port-Tag:"). The port choice follows the index.
void showPortSettings(App& app, int index);

// Shows only the adapter and the binding of the port slot with this index
// ("Adapter:", "binden", "Bei Verbindungsverlust warten"),
// leaving the device settings on the page as they are.
void showPortBinding(App& app, int index);

} // namespace pk
