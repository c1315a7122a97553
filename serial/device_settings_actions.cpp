/*
 * Connects the settings window's device page to the *.set file format and the port table. Load and
 * save each run a file dialog, read or write the whole file, update the page's "Datei:" name and
 * the remembered devices directory, and end with app.settings.notify() so the window redraws. A
 * load cancelled or refused before reading returns without any change. refreshPortLabels copies
 * the port table in the app state onto the page's label states and, when asked, onto the port
 * drop-down list.
 */
#include "serial/device_settings_actions.h"

#include "base/files.h"
#include "base/text.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pk {

LoadResult loadDeviceSettingsFile(App& app) {
    // No port chosen: the check comes before the dialog, so the user is not asked for a file that
    // could not be assigned.
    if (parseInt(app.settings.device.portNumber) < 0) {
        app.ui.showMessage(
            WindowId::SettingsWindow, "Parlotek",
            "Zum Zuweisen der Geräte-Daten muss\nvorab der verwendete COM-Port ge-\nwählt sein!"_l9,
            IconWarning, ButtonsOk);
        return LoadResult::NoPort;
    }

    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.owner = WindowId::SettingsWindow;
    request.title = "Parlotek laden: Settingsdatei wählen"_l9;
    request.filter = "Settingsdatei (*.set)|*.set";
    // The dialog opens in the remembered directory with a "*.set" pattern.
    request.start = app.state.devicesDir + "*.set";
    const std::string path = app.ui.chooseFile(request);
    if (path.empty()) return LoadResult::Cancelled;

    std::ifstream in(path, std::ios::binary);
    // An unreadable file counts as a cancel: nothing changes and no message is shown.
    if (!in) return LoadResult::Cancelled;
    std::ostringstream content;
    // The whole file is read in binary, so any carriage returns reach applyDeviceSettingsLines,
    // which strips them.
    content << in.rdbuf();

    DevicePage& page = app.settings.device;
    applyDeviceSettingsLines(page, fileLines(content.str()));
    // Only the file name is kept on the page; the directory goes to state.devicesDir.
    page.settingsFile = fileNameOf(path);
    app.state.devicesDir = directoryOf(path);
    app.settings.notify();
    return LoadResult::Loaded;
}

SaveResult saveDeviceSettingsFile(App& app) {
    DevicePage& page = app.settings.device;
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.owner = WindowId::SettingsWindow;
    request.title = "Parlotek speichern: Settingsdatei wählen"_l9;
    request.filter = "Settingsdatei (*.set)|*.set";
    request.start = app.state.devicesDir;
    // " -" is what the field shows while no file belongs to the page.
    if (!page.settingsFile.empty() && page.settingsFile != " -") request.start += page.settingsFile;

    std::string path = app.ui.chooseFile(request);
    if (path.empty()) return SaveResult::Cancelled;
    // The extension is added before the overwrite question, so the question is about the file that
    // will really be written.
    path = withExtension(path, ".set");

    // Declining to overwrite is reported as a cancel; nothing is written.
    if (!overwriteAllowed(confirmOverwrite(app.ui, WindowId::SettingsWindow, path)))
        return SaveResult::Cancelled;

    SaveResult result =
        writeWholeFile(path, deviceSettingsText(page)) ? SaveResult::Saved : SaveResult::Failed;
    if (result == SaveResult::Failed) {
        app.ui.showMessage(WindowId::SettingsWindow,
                           "Parlotek Settings-Daten:", "Datei konnte nicht gespeichert werden!", IconWarning,
                           ButtonsOk);
    } else {
        // The page takes the new name only on success, while the directory is remembered in both
        // cases.
        page.settingsFile = fileNameOf(path);
    }
    app.state.devicesDir = directoryOf(path);
    app.settings.notify();
    return result;
}

void refreshPortLabels(App& app, bool full) {
    AppState& s = app.state;
    DevicePage& page = app.settings.device;
    const int labels = static_cast<int>(page.portLabels.size());
    // Bounded by both the highest port index and the labels that exist; with maxPortIndex 9 and 8
    // labels, the last label is 7.
    const int lastLabel = std::min(s.maxPortIndex, labels - 1);
    const int count = std::min(s.portSlotCount, static_cast<int>(s.portSlots.size()));

    // Stops at the smaller of the two bounds, so both vectors are indexed in range.
    for (int i = 0; i <= std::min(lastLabel, count - 1); ++i) {
        const PortSlot& slot = s.portSlots[static_cast<std::size_t>(i)];
        PortLabelState& label = page.portLabels[static_cast<std::size_t>(i)];
        label.enabled = true;
        label.underlined = slot.initialised && i == s.currentSlot;
        // Only isOpen == 1 counts as open; any other value of an initialised slot gives the closed
        // colour.
        label.background = !slot.initialised  ? DefaultColour
                           : slot.isOpen == 1 ? portOpenColour
                                              : portClosedColour;
    }
    if (full) {
        // Labels between the table's end and the last label are reset to a default-constructed
        // state; the max with 0 keeps a negative count from giving a negative index.
        for (int i = std::max(count, 0); i <= lastLabel; ++i)
            page.portLabels[static_cast<std::size_t>(i)] = PortLabelState{};
        page.portNames.clear();
        for (int i = 0; i < count; ++i)
            page.portNames.push_back(s.portSlots[static_cast<std::size_t>(i)].deviceName);
        // A choice the shorter list no longer has is dropped: choice 3 with 2 names becomes -1.
        if (page.portChoice >= static_cast<int>(page.portNames.size())) page.portChoice = -1;
    }
    app.settings.notify();
}

} // namespace pk
