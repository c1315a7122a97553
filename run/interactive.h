// Commands of a program run that reach the user rather than a device.
#pragma once

#include "app/app.h"

namespace pk {

// Sounds the beep chosen in "Programm-Beeps:" with the external program
// `beep` ("Aus": nothing). The program is started and not waited for; when
// it is missing nothing happens.
void beepCommand(App& app);

} // namespace pk
