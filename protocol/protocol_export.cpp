#include "protocol/protocol_export.h"

#include "base/files.h"

#include "base/text.h"

#include <glib.h>

#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <unistd.h>

namespace pk {

namespace {

constexpr std::string_view listHeader = "COM-Port:\tSenden / Empfangen\tPause\tFehlercode / Steuerkommando:\n";

// Rows first .. last of the grid, columns firstColumn .. column count, each
// line ended by `eol`.
std::string gridText(const App& app, int firstRow, int firstColumn, std::string_view eol) {
    const Protocol& p = app.protocol;
    const int columns = app.state.table.columnCount;
    std::string out;
    for (int r = firstRow; r < p.rowCount(); ++r) {
        for (int c = firstColumn; c <= columns; ++c) {
            if (c > firstColumn) out += '\t';
            out += p.cell(r, c);
        }
        out += eol;
    }
    return out;
}

std::string listRowsText(const Protocol& p) {
    std::string out;
    for (int r = 0; r < p.rowCount(); ++r) {
        for (int c = 0; c < 4; ++c) {
            if (c > 0) out += '\t';
            out += p.cell(r, c);
        }
        out += '\n';
    }
    return out;
}

bool localeUsesDecimalComma() {
    const std::lconv* conventions = std::localeconv();
    return conventions && conventions->decimal_point && std::string_view(conventions->decimal_point) == ",";
}

std::string listClipboardText(const Protocol& p, int entry) {
    const bool withQueries = entry == ClipQueryStrings || entry == ClipQueryNumbers;
    const bool asNumbers = entry == ClipAnswerNumbers || entry == ClipQueryNumbers;
    std::string out;
    for (int r = 0; r < p.rowCount(); ++r) {
        const std::string label = p.cell(r, Protocol::ColLabel);
        if (label == "Query:") {
            if (withQueries) out += p.cell(r, Protocol::ColText) + '\t';
        } else if (label == "Return:") {
            std::string answer = p.cell(r, Protocol::ColText);
            out += asNumbers ? formatNumber(clipboardNumber(answer)) : answer;
            out += "\r\n";
        }
    }
    return out;
}

} // namespace

std::vector<std::string> clipboardMenu(ProtocolLayout layout) {
    if (layout == ProtocolLayout::Table)
        return {"Clipboardübernahme als..."_l9, "Tabelle, mit Rahmendaten", "Tabelle, nur Datenbereich",
                "Tabellendaten + Überschrift"_l9, "Tabellendaten + Zeilennum."};
    return {"Clipboardübernahme als..."_l9, "Werte als Strings (kplt.)", "Werte als Zahlen",
            "Abfrage und Strings (kplt.)", "Abfrage und Zahlenwerte"};
}

std::string protocolFileText(const App& app) {
    if (app.protocol.tableLayout()) return gridText(app, 0, 0, "\n");
    return std::string(listHeader) + listRowsText(app.protocol);
}

std::string autosaveText(const App& app) {
    if (app.protocol.tableLayout()) return gridText(app, 0, 0, "\n");
    return listRowsText(app.protocol);
}

std::string clipboardText(const App& app, int entry) {
    if (entry < 1 || entry > 4) return {};
    if (!app.protocol.tableLayout()) return listClipboardText(app.protocol, entry);
    switch (entry) {
    case ClipTableWithFrame: return gridText(app, 0, 0, "\r\n");
    case ClipTableData: return gridText(app, 1, 1, "\r\n");
    case ClipTableWithHeader: return gridText(app, 0, 1, "\r\n");
    default: return gridText(app, 1, 0, "\r\n");
    }
}

double clipboardNumber(std::string_view answer) {
    std::string text = trimBlanks(answer);
    if (localeUsesDecimalComma()) {
        // A comma right after the leading digits is the decimal separator;
        // a point still is one as well (devices answer with points).
        std::size_t i = 0;
        while (i < text.size() && g_ascii_isspace(text[i])) ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && g_ascii_isdigit(text[i])) ++i;
        if (i < text.size() && text[i] == ',') text[i] = '.';
    }
    return parseNumber(text);
}

bool saveProtocol(App& app) {
    if (app.protocol.empty()) return false;
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.owner = WindowId::ProtocolWindow;
    request.title = "Parlotek speichern: Log-Datei wählen"_l9;
    request.filter = "Protokoll-Daten (*.log)|*.log";
    request.start = app.state.logDir;
    std::string path = app.ui.chooseFile(request);
    if (path.empty()) return false;
    path = withExtension(path, ".log");
    if (!overwriteAllowed(confirmOverwrite(app.ui, WindowId::ProtocolWindow, path))) return false;

    bool written = writeWholeFile(path, protocolFileText(app));
    if (written)
        app.protocol.setFileField(fileNameOf(path));
    else
        app.ui.showMessage(WindowId::ProtocolWindow, "Parlotek Protokoll-Daten:",
                           "Datei konnte nicht gespeichert werden!", IconWarning, ButtonsOk);
    app.state.logDir = directoryOf(path);
    return written;
}

void copyProtocol(App& app, int entry) {
    if (entry < 1 || entry > 4) return;
    app.protocol.setClipboardPressed(true);
    app.ui.setClipboardText(clipboardText(app, entry));
    app.protocol.setClipboardPressed(false);
}

void copyProtocolForMessageBox(App& app) {
    const ApplicationPage& page = app.settings.application;
    copyProtocol(app, app.protocol.tableLayout() ? page.mbSaveTable : page.mbSaveList);
}

} // namespace pk
