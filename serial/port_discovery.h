// Port discovery and access authorisation.
//
// Parlotek does not scan /dev. It runs the kernel log through grep in a
// terminal window (xterm -e "..."), which writes the port-list file
// (state.portListFile, "tty.txt" in the home directory), parses that file
// into the port table, lists each device with `ls -l` the same way and
// decides from the permission columns and the user's groups whether the
// user may read and write it. Access is granted or withdrawn with
// `sudo chmod` in a terminal, where the user types the password; the
// program never sees it.
//
// Every command line handed to the terminal is built from fixed text,
// device names that consist only of letters, digits, "_", "-" and "/"
// (others are refused when the kernel log is read) and the port-list
// file's path quoted for the shell.
#pragma once

#include "app/app.h"
#include "serial/port_listing.h"
#include "serial/port_permission.h"

#include <functional>
#include <memory>

namespace pk {

// Removes slot `index` of the port table: the later slots move down one
// place with their device name, tag and access (and get their new index as
// port number); settings, open state and buffers stay at their indexes; the
// last slot is cleared and the count goes down. The access window then
// reads "Anzeige: freigeschaltete".
void removePortSlot(App& app, int index);

// Start-up: tells the user when xterm is missing. Returns whether it was found.
bool checkTerminal(App& app);

// Rebuilds the port table and the access list from the kernel log and the
// device files' permissions; with onlyWithAccess the ports the user may not
// use are dropped. Shows the access window when a port without access was
// found. Returns once the terminal windows have closed; meanwhile the event
// loop goes on, the windows stay drawn but take no input, and the program's
// own events wait (see busy_wait.h). When no port is found the user is
// told, unless reportNone is false (the demonstration brings a port of its
// own). A discovery interrupted by the end of the program stops where it is.
void discoverPorts(App& app, bool onlyWithAccess, bool reportNone = true);
// The same without blocking: the terminal windows run one after the other
// while the event loop goes on, and `done` is called from the loop once the
// port table and the access list are complete. The discovery lives as long
// as the returned handle; dropping it abandons the discovery.
std::shared_ptr<void> discoverPortsInBackground(App& app, bool onlyWithAccess, bool reportNone,
                                                std::function<void()> done);

// "Sel. Ports autorisieren": opens the selected ports without access to
// everybody (sudo chmod o+rw), then rescans all ports. The terminal in which
// sudo asks for the password is waited for as discoverPorts waits.
void grantAccess(App& app);
// "Sel. Ports unautorisieren": closes the selected ports opened to everybody
// (sudo chmod o-rw), tells that a group's access cannot be withdrawn here,
// then rescans all ports.
void revokeAccess(App& app);

// Runs an administrator command the user has seen and confirmed (sudo in a
// terminal, or pkexec), waiting for it as discoverPorts waits for its
// terminals. False when it could not be started or the program is ending.
bool runAdminCommand(App& app, const AdminCommand& command);

// Events of the access window that the front end forwards.
// "Einstellung übernehmen": while no run is active, rescans the accessible
// ports, shows them on the settings window and hides the access window.
void takeAccessiblePorts(App& app);
// Close request: rescans the accessible ports and hides the window.
void closePortAccessWindow(App& app);

} // namespace pk
