/*
 * Fills the settings window's device page from the port slots in the app state. showPortSettings
 * picks a slot by index, takes its settings through showDevice when the slot is initialised, and
 * otherwise resets the fields with showEmptyDevice; showBinding fills the adapter and binding
 * fields in every case. showPortBinding refreshes only that binding part. Both public functions
 * set all fields first and then call notify once, so the views see one complete change.
 */
#include "settings/device_page.h"

#include "base/text.h"
#include "serial/device_settings_file.h"
#include "serial/stable_names.h"

#include <algorithm>

namespace pk {

namespace {

// The entry with exactly this text, or `previous` when there is none.
int entryWithText(const std::vector<std::string>& entries, const std::string& text, int previous) {
    // std::find stops at the first match, so with duplicate texts the lower index wins; for
    // example the text "9600" gives index 9 in the baud list.
    auto it = std::find(entries.begin(), entries.end(), text);
    return it == entries.end() ? previous : static_cast<int>(it - entries.begin());
}

// The number is used directly as the entry index, so parity 3 selects "Odd"; a number outside the
// list, such as 5 with five entries, gives -1, which means no entry is chosen.
int entryWithNumber(const std::vector<std::string>& entries, int number) {
    return number >= 0 && number < static_cast<int>(entries.size()) ? number : -1;
}

// Leaves portNumber, portChoice and portTag alone, so the caller decides whether the tag stays.
void showEmptyDevice(DevicePage& d) {
    d.settingsFile = " -";
    d.deviceType = " -";
    d.baudChoice = -1;
    d.parityChoice = -1;
    d.dataBitsChoice = -1;
    d.stopBitsChoice = -1;
    d.handshakeChoice = -1;
    d.inBuffer = "1024";
    d.outBuffer = "1024";
    d.inMaxChars = "60";
    d.inTerminator = "13";
    d.outTerminator = "13";
    d.subStrings = false;
    d.subTerminator = "10";
    d.errQuery = false;
    d.esrQuery.clear();
    d.errQueueQuery.clear();
    d.errQueueClear.clear();
    d.delayShort = "15";
    d.delayLong = "300";
    d.delayErr = "150";
    d.inRetry = "5";
}

// A baud rate, data-bit count or stop-bit count with no matching entry text keeps the choice the
// page already had. Stop bits go through formatNumber so that a value like 1.5 can match the text
// "1.5".
void showDevice(DevicePage& d, const PortSlot& slot) {
    const DeviceSettings& s = slot.settings;
    d.settingsFile = s.settingsFile;
    d.deviceType = s.deviceType;
    d.portTag = slot.tag;
    d.baudChoice = entryWithText(SettingsModel::baudRateEntries(), std::to_string(s.baudRate), d.baudChoice);
    d.dataBitsChoice =
        entryWithText(SettingsModel::dataBitsEntries(), std::to_string(s.dataBits), d.dataBitsChoice);
    d.stopBitsChoice =
        entryWithText(SettingsModel::stopBitsEntries(), formatNumber(s.stopBits), d.stopBitsChoice);
    d.parityChoice = entryWithNumber(SettingsModel::parityEntries(), int(s.parity));
    d.handshakeChoice = entryWithNumber(SettingsModel::handshakeEntries(), int(s.handshake));
    d.inBuffer = std::to_string(s.inBufferSize);
    d.outBuffer = std::to_string(s.outBufferSize);
    d.inMaxChars = std::to_string(s.inMaxChars);
    d.inTerminator = terminatorToCodes(s.inTerminator);
    d.outTerminator = terminatorToCodes(s.outTerminator);
    d.subStrings = s.subStrings != 0;
    d.subTerminator = terminatorToCodes(s.subTerminator);
    d.errQuery = s.errQuery != 0;
    d.esrQuery = s.esrQuery;
    d.errQueueQuery = s.errQueueQuery;
    d.errQueueClear = s.errQueueClear;
    d.delayShort = std::to_string(s.delayShort);
    d.delayLong = std::to_string(s.delayLong);
    d.delayErr = std::to_string(s.delayErr);
    d.inRetry = std::to_string(s.inRetry);
}

// The adapter of the port and its binding; no port: nothing to bind.
void showBinding(DevicePage& d, const PortSlot* slot) {
    // A null slot clears the adapter text and turns off both check boxes. "binden" stays disabled
    // unless the slot has a stable link name to bind to.
    d.portAdapter = slot ? slotAdapterName(*slot) : std::string();
    d.portBound = slot && slot->bound;
    d.portBindEnabled = slot && !slot->stableLink.empty();
    d.waitOnLoss = slot && slot->waitOnLoss;
    d.waitOnLossEnabled = slot != nullptr;
}

} // namespace

void showPortBinding(App& app, int index) {
    const AppState& s = app.state;
    // Bounding the count by the vector's size keeps the index inside portSlots even when
    // portSlotCount is larger.
    const int count = std::min(s.portSlotCount, static_cast<int>(s.portSlots.size()));
    showBinding(app.settings.device, index >= 0 && index < count ? &s.portSlots[static_cast<std::size_t>(index)] : nullptr);
    app.settings.notify();
}

void showPortSettings(App& app, int index) {
    const AppState& s = app.state;
    DevicePage& d = app.settings.device;
    const int count = std::min(s.portSlotCount, static_cast<int>(s.portSlots.size()));
    if (index < 0 || index >= count) {
        d.portNumber = "-1";
        d.portChoice = -1;
        d.portTag.clear();
        showBinding(d, nullptr);
        showEmptyDevice(d);
    } else {
        const PortSlot& slot = s.portSlots[static_cast<std::size_t>(index)];
        showBinding(d, &slot);
        d.portNumber = std::to_string(index);
        // The drop-down names the port whose number the page shows, so the
        // settings are assigned to the device the user sees.
        if (index < static_cast<int>(d.portNames.size())) d.portChoice = index;
        // An uninitialised slot still shows its tag, because showEmptyDevice does not clear
        // portTag.
        if (slot.initialised) {
            showDevice(d, slot);
        } else {
            d.portTag = slot.tag;
            showEmptyDevice(d);
        }
    }
    // The fields that follow "Fehlerabfrage:" and "String-Unterteilung:"
    // are enabled from the check boxes when the window shows the page.
    app.settings.notify();
}

} // namespace pk
