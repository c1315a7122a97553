/*
 * Adds a device to the port table the way discovery would, then fills the device page and opens
 * the port through the same initialisation the settings window uses. addPortSlot comes first: the
 * index it returns is the slot that assignPort shows and initialises.
 */
#include "start/port_setup.h"

#include "base/files.h"
#include "base/text.h"
#include "serial/device_settings_actions.h"
#include "serial/port_control.h"
#include "serial/port_discovery.h"
#include "settings/device_page.h"

#include <algorithm>

namespace pk {

int addPortSlot(App& app, const std::string& deviceName, const std::string& tag) {
    AppState& s = app.state;
    int index = s.portSlotCount;
    // The vector grows only when the count has reached its size; a slot that already lies beyond
    // the count is overwritten.
    if (index >= int(s.portSlots.size())) s.portSlots.resize(index + 1);
    PortSlot& slot = s.portSlots[index];
    slot.portNumber = index;
    slot.deviceName = deviceName;
    slot.tag = tag;
    slot.access = 2;
    slot.accessBy = loginName();
    s.portSlotCount = index + 1;
    refreshPortLabels(app, true);
    return index;
}

bool assignPort(App& app, int slot, const std::string& settingsFile) {
    std::string content;
    // An unreadable file fails before the page is touched, while an empty name skips reading and
    // takes the default branch below.
    if (!settingsFile.empty() && !readWholeFile(settingsFile, content)) return false;
    showPortSettings(app, slot);
    DevicePage& page = app.settings.device;
    if (settingsFile.empty()) {
        auto entry = [](const std::vector<std::string>& entries, const char* text) {
            // Gives the text's index in the list, or the list's size when the text is absent.
            return int(std::find(entries.begin(), entries.end(), text) - entries.begin());
        };
        page.baudChoice = entry(SettingsModel::baudRateEntries(), "9600");
        page.dataBitsChoice = entry(SettingsModel::dataBitsEntries(), "8");
        page.stopBitsChoice = entry(SettingsModel::stopBitsEntries(), "1");
        page.parityChoice = entry(SettingsModel::parityEntries(), "No");
        page.handshakeChoice = entry(SettingsModel::handshakeEntries(), "No");
    } else {
        applyDeviceSettingsLines(page, fileLines(content));
        page.settingsFile = fileNameOf(settingsFile);
    }
    app.settings.notify();
    initialisePort(app);
    return slot < int(app.state.portSlots.size()) && app.state.portSlots[slot].initialised;
}

} // namespace pk
