/*
 * Gives each local port of the table the stable link of its device and applies the user's bindings
 * to the table. applyStableNames resolves every slot's device path against the by-id links, then
 * the by-path ones, and then marks the slot of each bound name, appending one when the name
 * resolves but no slot holds it. setPortBound and setWaitOnLoss change a slot and keep boundPorts
 * and boundNoWait in step, both keyed by the link's base name.
 */
#include "serial/port_binding.h"

#include "base/glib_text.h"
#include "serial/device_settings_actions.h"
#include "serial/network_address.h"
#include "serial/port_discovery.h"
#include "serial/stable_names.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace pk {

namespace {

std::string linkName(const std::string& link) {
    return GlibText(g_path_get_basename(link.c_str())).str();
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void setListed(std::vector<std::string>& names, const std::string& name, bool on) {
    if (on && !listed(names, name)) names.push_back(name);
    // Adding skips a name already listed; removing erases every copy.
    if (!on) std::erase(names, name);
}

int slotCount(const AppState& s) {
    return std::min(s.portSlotCount, static_cast<int>(s.portSlots.size()));
}

} // namespace

void applyStableNames(App& app) {
    AppState& s = app.state;
    std::vector<StableName> names = readStableNames(serialByIdDirectory());
    // The by-id names go first, so a device reached by both kinds of link gets its by-id name.
    for (StableName& n : readStableNames(serialByPathDirectory())) names.push_back(std::move(n));

    auto nameOfDevice = [&names](const std::string& devicePath) -> const StableName* {
        char resolved[PATH_MAX];
        // realpath follows the links of the device path; a device that does not exist gets no
        // name.
        if (!::realpath(devicePath.c_str(), resolved)) return nullptr;
        for (const StableName& n : names)
            if (n.target == resolved) return &n; // by-id comes first
        return nullptr;
    };

    bool added = false;
    for (int i = 0; i < slotCount(s); ++i) {
        PortSlot& slot = s.portSlots[static_cast<std::size_t>(i)];
        // A network port has no device file, so it never gets a stable link.
        if (isNetworkPortName(slot.deviceName)) continue;
        // A bound port keeps its name even while its device is away.
        if (slot.bound && !slot.stableLink.empty()) continue;
        const StableName* n = nameOfDevice(devicePathFor(slot.deviceName));
        slot.stableLink = n ? n->link : std::string();
    }
    // A bound name is matched by the base name of a slot's link, the key setPortBound stores.
    for (const std::string& bound : s.boundPorts) {
        int index = -1;
        for (int i = 0; i < slotCount(s) && index < 0; ++i)
            if (!s.portSlots[static_cast<std::size_t>(i)].stableLink.empty() &&
                linkName(s.portSlots[static_cast<std::size_t>(i)].stableLink) == bound)
                index = i;
        if (index < 0) {
            std::optional<StableName> found = findStableName(bound);
            if (!found) continue; // not plugged in: found by a later discovery
            // The appended slot gets access 2 and the login name when this process may read and
            // write the device, else 0 and "no".
            index = s.portSlotCount;
            if (index >= static_cast<int>(s.portSlots.size())) s.portSlots.resize(static_cast<std::size_t>(index) + 1);
            PortSlot& slot = s.portSlots[static_cast<std::size_t>(index)];
            slot.portNumber = index;
            slot.deviceName = deviceNameOfPath(found->target);
            slot.tag = "serial";
            const bool usable = ::access(found->target.c_str(), R_OK | W_OK) == 0;
            slot.access = usable ? 2 : 0;
            slot.accessBy = usable ? loginName() : "no";
            slot.stableLink = found->link;
            s.portSlotCount = index + 1;
            added = true;
        }
        PortSlot& slot = s.portSlots[static_cast<std::size_t>(index)];
        slot.bound = true;
        // Waiting on loss stays on unless the name is listed in boundNoWait.
        slot.waitOnLoss = !listed(s.boundNoWait, bound);
    }
    if (added) refreshPortLabels(app, true);
}

void setPortBound(App& app, int index, bool bound) {
    AppState& s = app.state;
    if (index < 0 || index >= slotCount(s)) return;
    PortSlot& slot = s.portSlots[static_cast<std::size_t>(index)];
    // A slot without a link can only be released.
    if (slot.stableLink.empty()) bound = false;
    if (slot.bound == bound) return;
    slot.bound = bound;
    // A fresh binding always waits, so its name also leaves boundNoWait.
    slot.waitOnLoss = bound;
    if (slot.stableLink.empty()) return;
    const std::string name = linkName(slot.stableLink);
    setListed(s.boundPorts, name, bound);
    setListed(s.boundNoWait, name, false);
}

void setWaitOnLoss(App& app, int index, bool wait) {
    AppState& s = app.state;
    if (index < 0 || index >= slotCount(s)) return;
    PortSlot& slot = s.portSlots[static_cast<std::size_t>(index)];
    slot.waitOnLoss = wait;
    // Only a bound slot with a link keeps the choice in boundNoWait; otherwise just the slot's
    // flag changes.
    if (slot.bound && !slot.stableLink.empty()) setListed(s.boundNoWait, linkName(slot.stableLink), !wait);
}

} // namespace pk
