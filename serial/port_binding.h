// Ports bound to the stable names of their adapters.
//
// Port discovery finds ttyUSB numbers, which change when an adapter is
// plugged in again or the machine starts with the adapters in another
// order. Each port of the table also carries the stable name of its device
// when udev made one (/dev/serial/by-id, else by-path), which the port page
// shows as the adapter's name. A port bound to that name opens whatever the
// name points to at that moment; the bindings are kept in Parlotek.ini
// (AppState::boundPorts), and every discovery binds the port of each bound
// name again, wherever it is in the table. A run on a bound port waits for
// its device when it is lost, unless the user turned that off.
#pragma once

#include "app/app.h"

namespace pk {

// After discovery (and after the configuration file was read): the stable
// name of every local port of the table, the bound ones bound again; a
// bound name whose device the kernel log did not announce (a ttyACM
// device, a log that no longer holds the line) gets a slot of its own
// after the local ports.
void applyStableNames(App& app);

// Binds the port of a slot to its stable name (a slot without one is not
// bound) or releases it. Binding turns waiting for a lost device on.
void setPortBound(App& app, int slot, bool bound);

// Whether a run that loses the device of the slot waits for it.
void setWaitOnLoss(App& app, int slot, bool wait);

} // namespace pk
