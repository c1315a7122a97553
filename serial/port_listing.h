// The texts port discovery works with: the kernel log's port lines, the
// `ls -l` listing and `groups` output that decide access, and the command
// lines that produce them.
//
// Every command line is built from fixed text, device names that consist
// only of letters, digits, "_", "-" and "/" (others are refused when the
// kernel log is read) and the port-list file's path quoted for the shell.
#pragma once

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

// The name of the process's user in the password database.
std::string loginName();

// The command lines run in the terminal.
std::string kernelLogCommand(const std::string& portListFile);       // ttyS, new file
std::string kernelLogAppendCommand(const std::string& portListFile); // ttyUS, appended
std::string listingCommand(const std::string& deviceName, const std::string& portListFile);
} // namespace pk
