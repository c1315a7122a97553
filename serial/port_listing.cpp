/*
 * Turns the text that the terminal commands write into port data. parseKernelLog reads kernel log
 * lines into found ports using the per-kind markers, applyAccessListing reads `ls -l` lines into
 * each slot's access, and userInGroup reads the output of `groups`. The command builders produce
 * those lines. The first kernel log command overwrites the port-list file and the later ones
 * append to it. Every parser splits its input with textLines, so a trailing newline or "\r\n" line
 * ends make no difference.
 */
#include "serial/port_listing.h"

#include "base/text.h"

#include <pwd.h>
#include <unistd.h>

namespace pk {

namespace {

// The markers of the two kinds of ports: on-board first, USB converters
// second. "yz/?*%" stands for a marker that never occurs in a kernel log;
// the empty end character means the end of the line.
constexpr std::string_view prefixList = "ttyS;ttyUSB";
// Entry i of each list belongs to kind i: a ttyS port is announced by "at I/O" and its name ends
// at a blank, while a ttyUSB port is announced by the attach text and its name runs to the end of
// the line.
constexpr std::string_view announceList = "at I/O;converter now attached to ttyUSB";
constexpr std::string_view withdrawList = "yz/?*%; converter now disconnected from ttyUSB";
constexpr std::string_view endList = " ;";
// A ttyUSB port's tag is the text between " usb " and its announcement, and a ttyS port's tag
// stays "serial".
constexpr std::string_view descriptionList = "yz/?*%; usb ";

// The withdraw line's device name is looked for from this position on (0-based).
constexpr std::size_t withdrawNameFrom = 29;

struct Markers {
    std::string prefix, announce, withdraw, end, description;
};

const std::vector<Markers>& markers() {
    // Built once on first use; every list must have at least as many entries as prefixList, since
    // all of them are indexed by its count.
    static const std::vector<Markers> kinds = [] {
        auto prefixes = split(prefixList, ";");
        auto announces = split(announceList, ";");
        auto withdraws = split(withdrawList, ";");
        auto ends = split(endList, ";");
        auto descriptions = split(descriptionList, ";");
        std::vector<Markers> out;
        for (std::size_t i = 0; i < prefixes.size(); ++i)
            out.push_back({prefixes[i], announces[i], withdraws[i], ends[i], descriptions[i]});
        return out;
    }();
    return kinds;
}

// The device name starting at `at`: up to the end character, or the end of
// the line.
std::string deviceNameAt(std::string_view line, std::size_t at, const std::string& end) {
    // If the end character is not found, npos is passed as the length, so the name also runs to
    // the end of the line.
    std::size_t stop = end.empty() ? std::string_view::npos : line.find(end, at);
    return std::string(line.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at));
}

std::vector<std::string> textLines(std::string_view text) {
    std::vector<std::string> lines = split(text, "\n");
    // Only the empty piece left by a final "\n" is dropped; empty lines inside the text remain.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    return lines;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// `name` occurs in `line` on its own, not as the start or end of a longer
// name ("ttyS1" is not found in "/dev/ttyS10").
bool containsName(std::string_view line, std::string_view name) {
    if (name.empty()) return false;
    // An occurrence that fails the boundary test does not end the search, so "ttyS1" is still
    // found in "/dev/ttyS10 /dev/ttyS1".
    for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
        bool startOk = at == 0 || !isNameChar(line[at - 1]);
        std::size_t after = at + name.size();
        bool endOk = after >= line.size() || !isNameChar(line[after]);
        if (startOk && endOk) return true;
    }
    return false;
}

bool readWrite(std::string_view line, std::size_t at) {
    // A line too short for both positions counts as no permission instead of being read past its
    // end.
    return line.size() > at + 1 && line[at] == 'r' && line[at + 1] == 'w';
}

} // namespace

bool isSafeDeviceName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!isNameChar(c) && c != '/') return false;
    return true;
}

std::vector<FoundPort> parseKernelLog(std::string_view text) {
    std::vector<FoundPort> found;
    for (const std::string& line : textLines(text)) {
        for (const Markers& kind : markers()) {
            std::size_t announce = line.find(kind.announce);
            if (announce != std::string::npos) {
                std::size_t at = line.find(kind.prefix);
                if (at == std::string::npos) continue;
                std::string name = deviceNameAt(line, at, kind.end);
                if (!isSafeDeviceName(name)) continue;
                std::string tag = "serial";
                std::size_t marker = line.find(kind.description);
                // Example: in "[ 5.1] usb 1-1: pl2303 converter now attached to ttyUSB0" the tag
                // becomes "usb 1-1: pl2303", taken from after the marker's leading blank up to the
                // blank before "converter". A marker that comes after the announcement is ignored.
                if (marker != std::string::npos && marker < announce) {
                    std::size_t from = marker + 1;                    // after the marker's leading blank
                    std::size_t to = announce > 0 ? announce - 1 : 0; // the blank before the announcement
                    tag = to > from ? line.substr(from, to - from) : std::string();
                }
                // A port announced twice is kept twice.
                found.push_back({name, tag});
            } else if (line.find(kind.withdraw) != std::string::npos) {
                // Only a line longer than 29 characters is searched, from position 29 on. The name
                // is not checked, since it is only compared with names already found.
                std::size_t at = line.size() > withdrawNameFrom ? line.find(kind.prefix, withdrawNameFrom)
                                                                : std::string::npos;
                if (at == std::string::npos) continue;
                std::string name = deviceNameAt(line, at, kind.end);
                // Every entry with that name is removed, so a port that was attached, detached and
                // attached again is kept once, at its latest place.
                std::erase_if(found, [&name](const FoundPort& p) { return p.deviceName == name; });
            }
        }
    }
    return found;
}

bool userInGroup(std::string_view groupsOutput, std::string_view group) {
    std::vector<std::string> lines = textLines(groupsOutput);
    if (lines.empty()) return false;
    // Only the last line counts, with words separated by blanks or tabs. The group must match a
    // whole word, and empty output gives false.
    std::string last = replaceAll(lines.back(), "\t", " ");
    for (const std::string& word : split(last, " "))
        if (word == group) return true;
    return false;
}

bool applyAccessListing(std::vector<PortSlot>& slots, int count, std::string_view listing, bool userInDialout,
                        std::string_view login) {
    bool allAccessible = true;
    count = std::min(count, static_cast<int>(slots.size()));
    for (const std::string& line : textLines(listing)) {
        // 1-based columns 5 and 6: the group's read and write; 8 and 9: the others'.
        const bool group = readWrite(line, 4);
        const bool others = readWrite(line, 7);
        const bool dialout = line.size() > 17 && line.find("dialout", 17) != std::string::npos;
        for (int i = 0; i < count; ++i) {
            PortSlot& slot = slots[static_cast<std::size_t>(i)];
            if (!containsName(line, slot.deviceName)) continue;
            auto none = [&] {
                slot.access = 0;
                slot.accessBy = "no";
                allAccessible = false;
            };
            // Example: "crw-rw---- 1 root dialout ... /dev/ttyS0" gives access 1 when the user is
            // in dialout and access 0 otherwise, because its others columns read "--". Group
            // read/write for a group other than dialout leaves the slot as the caller set it.
            if (!group && !others) {
                none();
            } else if (group) {
                if (!dialout) continue; // another group: left as it was
                if (userInDialout) {
                    slot.access = 1;
                    slot.accessBy = "dialout";
                } else if (others) {
                    slot.access = 2;
                    slot.accessBy = std::string(login);
                } else {
                    none();
                }
            } else {
                slot.access = 2;
                slot.accessBy = std::string(login);
            }
        }
    }
    // The result covers only slots that matched a line; a slot with no line keeps its earlier
    // access and does not lower the result.
    return allAccessible;
}

std::string loginName() {
    passwd entry{};
    passwd* result = nullptr;
    std::vector<char> buffer(4096);
    // A nonzero return when 4096 bytes are too small, or a null result for an unknown uid, gives
    // "".
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
        return result->pw_name;
    return {};
}

std::string kernelLogCommand(const std::string& portListFile) {
    // tee without -a starts the file afresh, so this must run before the appending commands.
    // ttyUSB lines do not contain "ttyS", so the next command appends them.
    return "dmesg | grep ttyS | tee " + shellQuote(portListFile);
}

std::string kernelLogAppendCommand(const std::string& portListFile) {
    return "dmesg | grep ttyUS | tee -a " + shellQuote(portListFile);
}

std::string listingCommand(const std::string& deviceName, const std::string& portListFile) {
    // The device name is inserted unquoted, so only names passing isSafeDeviceName may be given;
    // only the file path is quoted.
    return "ls -l /dev/" + deviceName + " | tee -a " + shellQuote(portListFile);
}

} // namespace pk
