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
#include "serial/port_slot.h"

#include <string>
#include <string_view>
#include <vector>

namespace pk {

struct FoundPort {
    std::string deviceName; // without "/dev/"
    std::string tag;        // "serial" or the USB description
    bool operator==(const FoundPort&) const = default;
};

// True for a device name that can go into a shell command line as it is:
// not empty, only ASCII letters, digits, "_", "-" and "/".
bool isSafeDeviceName(std::string_view name);

// The ports a kernel log (the grep output in the port-list file) announces,
// in order: on-board ports ("ttyS0 at I/O 0x3f8 ...", tag "serial") and
// USB converters ("usb 2-1: pl2303 converter now attached to ttyUSB0", tag
// "usb 2-1: pl2303"); a converter's "converter now disconnected from
// ttyUSB0" line removes the ports of that name found before it. Lines whose
// device name holds other characters than isSafeDeviceName allows are
// ignored.
std::vector<FoundPort> parseKernelLog(std::string_view text);

// Whether the last line of a `groups` output names the group.
bool userInGroup(std::string_view groupsOutput, std::string_view group);

// Decides the access of the first `count` slots from `ls -l` listing lines:
// for every line and every slot whose device name occurs in it as a whole
// name (the last such line decides):
//  - neither group nor others may read and write: access 0, "no";
//  - the group may, and "dialout" stands from column 18 on: access 1
//    "dialout" for a member of dialout, else access 2 with the login name
//    when the others may too, else access 0, "no"; a group other than
//    dialout leaves the slot's access as it was;
//  - only the others may: access 2 with the login name.
// Returns true when no slot was found without access.
bool applyAccessListing(std::vector<PortSlot>& slots, int count, std::string_view listing, bool userInDialout,
                        std::string_view login);

// Removes slot `index` of the port table: the later slots move down one
// place with their device name, tag and access (and get their new index as
// port number); settings, open state and buffers stay at their indexes; the
// last slot is cleared and the count goes down. The access window then
// reads "Anzeige: freigeschaltete".
void removePortSlot(App& app, int index);

// The name of the process's user in the password database.
std::string loginName();

// The command lines run in the terminal.
std::string kernelLogCommand(const std::string& portListFile);       // ttyS, new file
std::string kernelLogAppendCommand(const std::string& portListFile); // ttyUS, appended
std::string listingCommand(const std::string& deviceName, const std::string& portListFile);

// Start-up: tells the user when xterm is missing. Returns whether it was found.
bool checkTerminal(App& app);

// Rebuilds the port table and the access list from the kernel log and the
// device files' permissions; with onlyWithAccess the ports the user may not
// use are dropped. Shows the access window when a port without access was
// found. Blocks while the terminal windows run.
void discoverPorts(App& app, bool onlyWithAccess);

// "Sel. Ports autorisieren": opens the selected ports without access to
// everybody (sudo chmod o+rw), then rescans all ports.
void grantAccess(App& app);
// "Sel. Ports unautorisieren": closes the selected ports opened to everybody
// (sudo chmod o-rw), tells that a group's access cannot be withdrawn here,
// then rescans all ports.
void revokeAccess(App& app);

// Events of the access window that the front end forwards.
// "Einstellung übernehmen": while no run is active, rescans the accessible
// ports, shows them on the settings window and hides the access window.
void takeAccessiblePorts(App& app);
// Close request: rescans the accessible ports and hides the window.
void closePortAccessWindow(App& app);

} // namespace pk
