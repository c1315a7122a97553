/*
 * Adds network serial ports to the port table and keeps them there. addNetworkPort checks the
 * typed name, records it once in the user's network ports, appends a slot when no slot holds it
 * and chooses that slot on the device page; appendNetworkPortSlots gives each stored name a slot
 * again after the table was rebuilt. Both refresh the port labels only when a slot was appended.
 */
#include "serial/network_ports.h"

#include "base/text.h"
#include "serial/device_settings_actions.h"
#include "serial/network_address.h"
#include "serial/port_discovery.h"
#include "settings/device_page.h"

#include <algorithm>

namespace pk {

namespace {

// Looks only at the live part of the table, below both portSlotCount and the vector's size; -1
// when no slot carries the name.
int slotOf(const AppState& s, std::string_view name) {
    for (int i = 0; i < s.portSlotCount && i < static_cast<int>(s.portSlots.size()); ++i)
        if (s.portSlots[static_cast<std::size_t>(i)].deviceName == name) return i;
    return -1;
}

// Writes the slot at index portSlotCount and grows the vector only when it is too short, so an old
// entry beyond the count is reused: count 3, size 5 overwrites slot 3 and makes the count 4.
int appendSlot(App& app, const std::string& name) {
    AppState& s = app.state;
    const int index = s.portSlotCount;
    if (index >= static_cast<int>(s.portSlots.size())) s.portSlots.resize(static_cast<std::size_t>(index) + 1);
    PortSlot& slot = s.portSlots[static_cast<std::size_t>(index)];
    slot.portNumber = index;
    slot.deviceName = name;
    slot.tag = networkPortTag(name);
    slot.access = 2; // no device file: nothing to authorise
    slot.accessBy = loginName();
    s.portSlotCount = index + 1;
    return index;
}

} // namespace

std::string badNetworkPortText(std::string_view name) {
    return "Ungültiger Netzwerk-Port '"_l9 + std::string(name) +
           "'!\nErwartet: rfc2217://RECHNER:PORT oder tcp://RECHNER:PORT"_l9;
}

bool addNetworkPort(App& app, std::string_view typed) {
    const std::string text = trimBlanks(typed);
    const std::optional<NetworkAddress> address = parseNetworkAddress(text);
    if (!address) {
        app.ui.showMessage(WindowId::SettingsWindow, "Parlotek", badNetworkPortText(text), IconWarning, ButtonsOk);
        return false;
    }
    const std::string name = address->name();
    AppState& s = app.state;
    if (std::find(s.networkPorts.begin(), s.networkPorts.end(), name) == s.networkPorts.end())
        s.networkPorts.push_back(name);
    int index = slotOf(s, name);
    if (index < 0) {
        index = appendSlot(app, name);
        refreshPortLabels(app, true);
    }
    app.settings.device.portChoice = index;
    showPortSettings(app, index);
    app.settings.notify();
    return true;
}

void appendNetworkPortSlots(App& app) {
    bool added = false;
    for (const std::string& name : app.state.networkPorts) {
        // Stored names that no longer parse are skipped.
        if (!parseNetworkAddress(name) || slotOf(app.state, name) >= 0) continue;
        appendSlot(app, name);
        added = true;
    }
    if (added) refreshPortLabels(app, true);
}

} // namespace pk
