// Periodic saving of the protocol while a program runs.
//
// The run engine starts autosave when a run starts and stops it (with one
// final write) when the run ends; the protocol window's autosave timer
// ticks in between. Every tick rewrites the whole file with the protocol as
// it is now, so a protocol cleared during the run leaves only its new
// content in the file.
#pragma once

#include "app/app.h"

#include <string>
#include <string_view>

namespace pk {

// Installs the protocol window's routes: its buttons, menus and shortcuts
// (protocol/protocol_routes.h) and the autosave timer. Once per App.
void initProtocol(App& app);

// "PK" + date and time + ".log", e.g. "PK2026-12-06_17-58-03.log".
std::string autosaveFileName(const LocalTime& time);

// The timer period for an interval field in minutes. An interval of 0 or
// without a number is taken as one minute: a zero period would rewrite
// the file without pause.
int autosaveIntervalMs(std::string_view minutes);

// Starts autosave if the protocol window exists and "Autosichern alle " is
// ticked: creates (or empties) the file, starts the timer and shows the
// file name. A file that cannot be created leaves autosave off for this
// run; the user is told.
void autosaveStart(App& app);
// One autosave: replaces the file with the current protocol (written whole
// beside it and renamed over it, so the older content survives a failure).
// A failure shows "Autosave fehlgeschlagen!" in the file field and, the
// first time in a run, a message naming the file and the reason.
void autosaveTick(App& app);
// Final write, then timer off and the file forgotten.
void autosaveStop(App& app);

} // namespace pk
