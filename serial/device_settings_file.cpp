#include "serial/device_settings_file.h"

#include "base/files.h"
#include "base/text.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pk {

namespace {

// Positions of the lines in a file.
enum Line {
    LineVersion,
    LineDevice,
    LineBaud,
    LineData,
    LineStop,
    LineParity,
    LineHandshake,
    LineInBuffer,
    LineOutBuffer,
    LineInMaxChars,
    LineInTerm,
    LineInRetry,
    LineOutTerm,
    LineDelayShort,
    LineDelayLong,
    LineDelayErr,
    LineErrQuery,
    LineErrQueueClear,
    LineErrQueueQuery,
    LineEsrQuery,
    LineSubStrings,
    LineSubTerm,
};

std::string entryText(const std::vector<std::string>& entries, int index) {
    return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)]
                                                                  : std::string();
}

std::string number(std::string_view text) {
    return std::to_string(parseInt(text));
}

std::string oneLine(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\n', ' ');
    std::replace(out.begin(), out.end(), '\r', ' ');
    return out;
}

// The entry with exactly this text, or `previous`.
int chooseByText(const std::vector<std::string>& entries, const std::string& value, int previous) {
    auto it = std::find(entries.begin(), entries.end(), value);
    return it == entries.end() ? previous : static_cast<int>(it - entries.begin());
}

int chooseByIndex(const std::vector<std::string>& entries, int index) {
    return index >= 0 && index < static_cast<int>(entries.size()) ? index : -1;
}

} // namespace

std::string codesToTerminator(std::string_view codes) {
    std::string out;
    for (const std::string& field : split(codes, ";")) {
        auto value = parseInteger64(field);
        if (value == 0) continue;
        char c = static_cast<char>(static_cast<unsigned char>(value & 0xFF));
        // A code whose low 8 bits are 0 (256, for instance) would put a NUL
        // into the terminator; like 0 itself it adds nothing.
        if (c != '\0') out += c;
    }
    return out;
}

std::string terminatorToCodes(std::string_view terminator) {
    if (terminator.empty()) return "''";
    std::string out;
    for (char c : terminator) {
        if (!out.empty()) out += ';';
        out += std::to_string(static_cast<unsigned char>(c));
    }
    return out;
}

std::vector<std::string> deviceSettingsLines(const DevicePage& page) {
    return {
        "VER=" + std::to_string(deviceSettingsVersion),
        "DEVICE=" + oneLine(page.deviceType),
        "BAUD=" + entryText(SettingsModel::baudRateEntries(), page.baudChoice),
        "DATA=" + entryText(SettingsModel::dataBitsEntries(), page.dataBitsChoice),
        "STOP=" + entryText(SettingsModel::stopBitsEntries(), page.stopBitsChoice),
        "PARITY=" + std::to_string(page.parityChoice),
        "HANDSHAKE=" + std::to_string(page.handshakeChoice),
        "INBUFFER=" + number(page.inBuffer),
        "OUTBUFFER=" + number(page.outBuffer),
        "INMAXSIGNS=" + number(page.inMaxChars),
        "INTERM=" + oneLine(page.inTerminator),
        "INRETRY=" + number(page.inRetry),
        "OUTTERM=" + oneLine(page.outTerminator),
        "DELAYSHORT=" + number(page.delayShort),
        "DELAYLONG=" + number(page.delayLong),
        "DELAYERR=" + number(page.delayErr),
        "ERRQUERY=" + std::string(page.errQuery ? "1" : "0"),
        "ERRQUERAS=" + oneLine(page.errQueueClear),
        "ERRGETCMD=" + oneLine(page.errQueueQuery),
        "ERRGETSESR=" + oneLine(page.esrQuery),
        "INSUBSTRINGS=" + std::string(page.subStrings ? "1" : "0"),
        "INSUBTERM=" + oneLine(page.subTerminator),
    };
}

std::string deviceSettingsText(const DevicePage& page) {
    std::string out;
    for (const std::string& line : deviceSettingsLines(page))
        out += line + '\n';
    return out;
}

std::vector<std::string> fileLines(std::string_view content) {
    std::vector<std::string> lines = split(content, "\n");
    if (!lines.empty() && lines.back().empty()) lines.pop_back(); // after the last line feed
    return lines;
}

void applyDeviceSettingsLines(DevicePage& page, const std::vector<std::string>& lines) {
    auto value = [&lines](int index) -> std::string {
        if (index >= static_cast<int>(lines.size())) return {};
        std::string_view line = lines[static_cast<std::size_t>(index)];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto eq = line.find('=');
        return std::string(eq == std::string_view::npos ? line : line.substr(eq + 1));
    };

    const int version = parseInt(value(LineVersion));
    page.deviceType = value(LineDevice);
    page.baudChoice = chooseByText(SettingsModel::baudRateEntries(), value(LineBaud), page.baudChoice);
    {
        const auto& entries = SettingsModel::dataBitsEntries();
        const int bits = parseInt(value(LineData));
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (parseInt(entries[i]) == bits) page.dataBitsChoice = static_cast<int>(i);
    }
    page.stopBitsChoice =
        chooseByText(SettingsModel::stopBitsEntries(), value(LineStop), page.stopBitsChoice);
    page.parityChoice = chooseByIndex(SettingsModel::parityEntries(), parseInt(value(LineParity)));
    page.handshakeChoice = chooseByIndex(SettingsModel::handshakeEntries(), parseInt(value(LineHandshake)));
    page.inBuffer = value(LineInBuffer);
    page.outBuffer = value(LineOutBuffer);
    page.inMaxChars = value(LineInMaxChars);
    page.inTerminator = value(LineInTerm);
    page.inRetry = value(LineInRetry);
    page.outTerminator = value(LineOutTerm);
    page.delayShort = value(LineDelayShort);
    page.delayLong = value(LineDelayLong);
    page.delayErr = value(LineDelayErr);
    page.errQuery = parseInt(value(LineErrQuery)) != 0;
    page.errQueueClear = value(LineErrQueueClear);
    page.errQueueQuery = value(LineErrQueueQuery);
    page.esrQuery = value(LineEsrQuery);
    if (version > 2) {
        page.subStrings = parseInt(value(LineSubStrings)) != 0;
        page.subTerminator = value(LineSubTerm);
    }
}

LoadResult loadDeviceSettingsFile(App& app) {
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
    request.start = app.state.devicesDir + "*.set";
    const std::string path = app.ui.chooseFile(request);
    if (path.empty()) return LoadResult::Cancelled;

    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadResult::Cancelled;
    std::ostringstream content;
    content << in.rdbuf();

    DevicePage& page = app.settings.device;
    applyDeviceSettingsLines(page, fileLines(content.str()));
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
    path = withExtension(path, ".set");

    if (!overwriteAllowed(confirmOverwrite(app.ui, WindowId::SettingsWindow, path)))
        return SaveResult::Cancelled;

    SaveResult result = writeWholeFile(path, deviceSettingsText(page)) ? SaveResult::Saved : SaveResult::Failed;
    if (result == SaveResult::Failed) {
        app.ui.showMessage(WindowId::SettingsWindow,
                           "Parlotek Settings-Daten:", "Datei konnte nicht gespeichert werden!", IconWarning,
                           ButtonsOk);
    } else {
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
    const int lastLabel = std::min(s.maxPortIndex, labels - 1);
    const int count = std::min(s.portSlotCount, static_cast<int>(s.portSlots.size()));

    for (int i = 0; i <= std::min(lastLabel, count - 1); ++i) {
        const PortSlot& slot = s.portSlots[static_cast<std::size_t>(i)];
        PortLabelState& label = page.portLabels[static_cast<std::size_t>(i)];
        label.enabled = true;
        label.underlined = slot.initialised && i == s.currentSlot;
        label.background = !slot.initialised  ? DefaultColour
                           : slot.isOpen == 1 ? portOpenColour
                                              : portClosedColour;
    }
    if (full) {
        for (int i = std::max(count, 0); i <= lastLabel; ++i)
            page.portLabels[static_cast<std::size_t>(i)] = PortLabelState{};
        page.portNames.clear();
        for (int i = 0; i < count; ++i)
            page.portNames.push_back(s.portSlots[static_cast<std::size_t>(i)].deviceName);
        if (page.portChoice >= static_cast<int>(page.portNames.size())) page.portChoice = -1;
    }
    app.settings.notify();
}

} // namespace pk
