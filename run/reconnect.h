// A run that waits for its device to come back.
//
// When the device of the run's port is gone (an adapter pulled out, a
// network serial server that went away) and waiting is chosen (the port's
// option "Bei Verbindungsverlust warten", or the runner's --reconnect), the
// run pauses instead of ending: the port is closed, a protocol row says when
// the device was lost, the waiting window names the port and the adapter.
// The directories where the device file or its stable link reappear are
// watched on the event loop; once the device can be opened again, with the
// same settings, a protocol row gives the time it was lost and the time it
// came back, and the run repeats the line that found it gone (a query is
// sent again) and goes on. "Abbrechen" (or Stop) ends the run.
#pragma once

#include "app/app.h"

namespace pk {

// The gadgets of the waiting window.
enum DeviceWaitItem : int {
    DeviceWaitCancel = 1, // "Abbrechen"
};

// Whether a run that loses the device of this slot waits for it.
bool waitsForDevice(const App& app, int slot);

// Starts waiting for the device of loss.slot; the run's timer is stopped.
void beginDeviceWait(App& app, const DeviceLoss& loss);

// Tries to open the device again now; true when it is back (the run goes
// on). Called by the watch; tests call it directly.
bool retryDeviceWait(App& app);

// Ends the waiting without the device: a protocol row, the window closes.
// The caller ends the run (stopRun does both).
void abandonDeviceWait(App& app);

// Installs the routes of the waiting window ("Abbrechen" stops the run).
void installDeviceWaitRoutes(App& app);

// The text of the waiting window (ISO-8859-15).
std::string deviceWaitText(const DeviceWait& wait);

} // namespace pk
