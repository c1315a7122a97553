// Stable names of serial devices: the links udev keeps in /dev/serial/by-id
// (named after the adapter: maker, model, serial number) and
// /dev/serial/by-path (named after the USB socket). A ttyUSB number changes
// when an adapter is plugged in again or the machine starts with the
// adapters in another order; the link of the same adapter keeps its name
// and points at whatever device the adapter got this time.
//
// The two directories can be replaced through the environment variables
// PARLOTEK_SERIAL_BY_ID_DIR and PARLOTEK_SERIAL_BY_PATH_DIR (for tests,
// which put links to pseudo-terminals there).
#pragma once

#include "serial/port_slot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

struct StableName {
    std::string link;   // the link's path, e.g. /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0
    std::string name;   // the link's file name
    std::string target; // the device it points to now, as an absolute path without links (/dev/ttyUSB0)
    bool operator==(const StableName&) const = default;
};

// The directories of the by-id and by-path links (each without a trailing "/").
std::string serialByIdDirectory();
std::string serialByPathDirectory();

// The links of one directory whose target exists, sorted by name. A
// directory that is missing gives none.
std::vector<StableName> readStableNames(const std::string& directory);

// The stable name of a device path: its by-id link, else its by-path link.
std::optional<StableName> stableNameOf(const std::string& devicePath);

// The link of a stable name given by its file name alone (by-id first, then
// by-path) or as a path to a link in one of the two directories; nothing
// when there is no such link (or it points nowhere).
std::optional<StableName> findStableName(std::string_view nameOrPath);

// What the user reads about an adapter: the by-id name without the bus
// prefix ("usb-", "pci-", "platform-") and the interface and port suffix
// ("-if00-port0", "-if00"), with "_" as blanks:
// "usb-FTDI_FT232R_USB_UART_A6008isP-if00-port0" -> "FTDI FT232R USB UART A6008isP".
// A by-path name is kept as it is.
std::string shortAdapterName(std::string_view linkName);

// The port table's device name of a device path: the path below /dev/, or
// the whole path for a device elsewhere.
std::string deviceNameOfPath(const std::string& devicePath);

// The path a slot opens: its stable link when it is bound to it, otherwise
// the device (or network port) of its device name.
std::string slotDevicePath(const PortSlot& slot);

// What the port lists say about the adapter of a slot: the short name of
// its stable link, "" without one.
std::string slotAdapterName(const PortSlot& slot);

} // namespace pk
