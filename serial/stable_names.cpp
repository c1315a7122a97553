/*
 * Finds the stable links of serial devices and turns them into names for display. The two link
 * directories come from the environment or from fixed defaults. readStableNames() lists the
 * symbolic links of one directory whose targets resolve, and lookups compare fully resolved paths,
 * so a device or directory named through any other link still matches. Every call reads the
 * directory afresh; nothing is cached.
 */
#include "serial/stable_names.h"

#include "base/glib_text.h"
#include "serial/network_address.h"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace pk {

namespace {

std::string directoryFrom(const char* variable, const char* fallback) {
    const char* value = g_getenv(variable);
    // An unset variable and an empty one both fall back; trailing slashes are dropped, but a lone
    // "/" stays.
    std::string dir = value && *value ? value : fallback;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The file a path finally stands for, links resolved; "" when it does not exist.
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::optional<StableName> linkIn(const std::string& directory, std::string_view name) {
    // Names with a slash, and "." and "..", are refused, so a result always lies directly in the
    // directory.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") return {};
    StableName found;
    found.name = std::string(name);
    found.link = directory + "/" + found.name;
    // Tests the entry itself without following it: only symbolic links count, and a device node or
    // regular file does not.
    if (!g_file_test(found.link.c_str(), G_FILE_TEST_IS_SYMLINK)) return {};
    found.target = realPath(found.link);
    // A dangling link is left out.
    if (found.target.empty()) return {};
    return found;
}

std::string directoryOf(const std::string& path) {
    return GlibText(g_path_get_dirname(path.c_str())).str();
}

} // namespace

std::string serialByIdDirectory() {
    return directoryFrom("PARLOTEK_SERIAL_BY_ID_DIR", "/dev/serial/by-id");
}

std::string serialByPathDirectory() {
    return directoryFrom("PARLOTEK_SERIAL_BY_PATH_DIR", "/dev/serial/by-path");
}

std::vector<StableName> readStableNames(const std::string& directory) {
    std::vector<StableName> names;
    GDir* dir = g_dir_open(directory.c_str(), 0, nullptr);
    if (!dir) return names;
    while (const char* entry = g_dir_read_name(dir))
        if (std::optional<StableName> found = linkIn(directory, entry)) names.push_back(std::move(*found));
    g_dir_close(dir);
    // Directory order is unspecified; sorting makes the lists and the first match repeatable.
    std::sort(names.begin(), names.end(), [](const StableName& a, const StableName& b) { return a.name < b.name; });
    return names;
}

std::optional<StableName> stableNameOf(const std::string& devicePath) {
    const std::string device = realPath(devicePath);
    if (device.empty()) return {};
    // By-id is searched first, so a device with both kinds of link gets its by-id name.
    for (const std::string& directory : {serialByIdDirectory(), serialByPathDirectory()})
        for (StableName& name : readStableNames(directory))
            if (name.target == device) return std::move(name);
    return {};
}

std::optional<StableName> findStableName(std::string_view nameOrPath) {
    const std::string text(nameOrPath);
    const std::string byId = serialByIdDirectory();
    const std::string byPath = serialByPathDirectory();
    if (text.find('/') == std::string::npos) {
        if (auto found = linkIn(byId, text)) return found;
        return linkIn(byPath, text);
    }
    // A path: a link in one of the two directories (given by any path to them).
    const std::string base = GlibText(g_path_get_basename(text.c_str())).str();
    // Resolving both sides lets a path such as /dev/serial/../serial/by-id/NAME match the by-id
    // directory.
    const std::string dir = realPath(directoryOf(text));
    if (dir.empty()) return {};
    for (const std::string& directory : {byId, byPath})
        if (realPath(directory) == dir)
            if (auto found = linkIn(directory, base)) return found;
    return {};
}

std::string shortAdapterName(std::string_view linkName) {
    std::string name(linkName);
    // by-path names (pci-0000:00:14.0-usb-0:2:1.0-port0) say where, not what.
    if (name.find(':') != std::string::npos) return name;
    // Only the first matching prefix is removed, and a name that is nothing but the prefix is
    // kept.
    for (std::string_view prefix : {"usb-", "pci-", "platform-"}) {
        if (name.starts_with(prefix) && name.size() > prefix.size()) {
            name.erase(0, prefix.size());
            break;
        }
    }
    // The interface and port suffix: -ifNN, -ifNN-portN.
    auto digitsBack = [&name](std::size_t end) {
        std::size_t start = end;
        while (start > 0 && g_ascii_isdigit(name[start - 1])) --start;
        return start;
    };
    std::size_t end = name.size();
    std::size_t digits = digitsBack(end);
    // Example: "usb-Acme_X1-if00-port0" is "Acme_X1-if00-port0" here. Its trailing digits follow
    // "-port", so end moves before that. The digits before end follow "-if", so that part is cut
    // too, leaving "Acme_X1" and then "Acme X1". The test digits - 3 > 0 keeps a name from being
    // cut to nothing.
    if (digits < end && digits >= 5 && name.compare(digits - 5, 5, "-port") == 0) end = digits - 5;
    digits = digitsBack(end);
    if (digits < end && digits >= 3 && name.compare(digits - 3, 3, "-if") == 0 && digits - 3 > 0)
        name.erase(digits - 3);
    else if (end < name.size())
        name.erase(end);
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string deviceNameOfPath(const std::string& devicePath) {
    // Exactly "/dev/" is returned whole rather than as an empty name.
    if (devicePath.starts_with("/dev/") && devicePath.size() > 5) return devicePath.substr(5);
    return devicePath;
}

std::string slotDevicePath(const PortSlot& slot) {
    return slot.bound && !slot.stableLink.empty() ? slot.stableLink : devicePathFor(slot.deviceName);
}

std::string slotAdapterName(const PortSlot& slot) {
    if (slot.stableLink.empty()) return {};
    return shortAdapterName(GlibText(g_path_get_basename(slot.stableLink.c_str())).str());
}

} // namespace pk
