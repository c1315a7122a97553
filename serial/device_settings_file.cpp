/*
 * Converts between a device page and the lines of a *.set file, and between terminator texts and
 * their code notation. Writing builds one "KEY=value" string per field in a fixed order and joins
 * them with line feeds. Reading splits the content into lines, and applyDeviceSettingsLines takes
 * each value by its position as given by the Line enum, never by its key. Drop-down choices are
 * written as entry texts or indices and matched back against the SettingsModel entry lists when
 * read.
 */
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
    // The enumerators are indices into the line vector, so their order must match the order in
    // which deviceSettingsLines writes; inserting one shifts every later field of existing files.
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
    // An index outside the list, such as -1 for an unchosen drop-down, gives an empty text.
    return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)]
                                                                  : std::string();
}

std::string number(std::string_view text) {
    // The typed text is written back as the decimal form of its parsed value, so the file holds a
    // number and not the raw typing.
    return std::to_string(parseInt(text));
}

std::string oneLine(std::string_view text) {
    std::string out(text);
    // A typed "a\nb" is written as "a b"; both kinds of line end are replaced.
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
    // An index outside the list gives -1, no choice.
    return index >= 0 && index < static_cast<int>(entries.size()) ? index : -1;
}

} // namespace

std::string codesToTerminator(std::string_view codes) {
    std::string out;
    for (const std::string& field : split(codes, ";")) {
        auto value = parseInteger64(field);
        // A field that gives 0 is skipped entirely.
        if (value == 0) continue;
        // Only the low 8 bits count: "13;10" gives CR LF, and 269 (256 + 13) also gives CR.
        char c = static_cast<char>(static_cast<unsigned char>(value & 0xFF));
        // A code whose low 8 bits are 0 (256, for instance) would put a NUL
        // into the terminator; like 0 itself it adds nothing.
        if (c != '\0') out += c;
    }
    return out;
}

std::string terminatorToCodes(std::string_view terminator) {
    // An empty terminator is written as "''", so the field is never blank.
    if (terminator.empty()) return "''";
    std::string out;
    for (char c : terminator) {
        if (!out.empty()) out += ';';
        // Through unsigned char, so bytes above 127 are written as 128 to 255 and not as negative
        // numbers; CR LF gives "13;10".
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
    // An empty last piece, such as the one a final line feed leaves, is dropped, so a written file
    // reads back as 22 lines.
    if (!lines.empty() && lines.back().empty()) lines.pop_back(); // after the last line feed
    return lines;
}

void applyDeviceSettingsLines(DevicePage& page, const std::vector<std::string>& lines) {
    // "BAUD=9600\r" gives "9600"; "X=a=b" gives "a=b"; a line without "=" is taken whole; a
    // missing line gives an empty text.
    auto value = [&lines](int index) -> std::string {
        if (index >= static_cast<int>(lines.size())) return {};
        std::string_view line = lines[static_cast<std::size_t>(index)];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto eq = line.find('=');
        return std::string(eq == std::string_view::npos ? line : line.substr(eq + 1));
    };

    // The version is read first, because it decides whether the last two lines are applied.
    const int version = parseInt(value(LineVersion));
    page.deviceType = value(LineDevice);
    // The previous choice is passed in, so a text that matches no entry leaves the drop-down as it
    // was.
    page.baudChoice = chooseByText(SettingsModel::baudRateEntries(), value(LineBaud), page.baudChoice);
    {
        const auto& entries = SettingsModel::dataBitsEntries();
        const int bits = parseInt(value(LineData));
        // Matched by value and not by text; the loop does not stop at a match, so of several
        // matching entries the last wins, and with no match the choice stays.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (parseInt(entries[i]) == bits) page.dataBitsChoice = static_cast<int>(i);
    }
    page.stopBitsChoice =
        chooseByText(SettingsModel::stopBitsEntries(), value(LineStop), page.stopBitsChoice);
    // The -1 written for an unchosen PARITY or HANDSHAKE reads back as -1.
    page.parityChoice = chooseByIndex(SettingsModel::parityEntries(), parseInt(value(LineParity)));
    page.handshakeChoice = chooseByIndex(SettingsModel::handshakeEntries(), parseInt(value(LineHandshake)));
    // Numeric fields are stored as the texts read; they are only parsed when written again.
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
    // Files of versions 1 and 2 lack these lines, so the page keeps its current values for them.
    if (version > 2) {
        page.subStrings = parseInt(value(LineSubStrings)) != 0;
        page.subTerminator = value(LineSubTerm);
    }
}

} // namespace pk
