/*
 * Produces the protocol's texts for files, autosave, CSV and the clipboard from the Protocol
 * model. The table layout goes through gridText, which cuts a rectangle out of the grid. The list
 * layout writes its four or five columns separated by tabs, with a header line only in the
 * protocol file and in CSV. List clipboard texts pair each answer with its query, and
 * clipboardNumber reads answers as numbers under the current C locale.
 */
#include "protocol/protocol_export.h"

#include "base/text.h"

#include <glib.h>

#include <clocale>

namespace pk {

namespace {

constexpr std::string_view listHeader = "COM-Port:\tSenden / Empfangen\tPause\tFehlercode / Steuerkommando:\n";

// Rows first .. last of the grid, columns firstColumn .. column count, each
// line ended by `eol`.
std::string gridText(const Protocol& p, int columns, int firstRow, int firstColumn, std::string_view eol) {
    std::string out;
    for (int r = firstRow; r < p.rowCount(); ++r) {
        // columns is the last column index written, inclusive; callers pass the table protocol's
        // column count.
        for (int c = firstColumn; c <= columns; ++c) {
            if (c > firstColumn) out += '\t';
            out += p.cell(r, c);
        }
        out += eol;
    }
    return out;
}

// The list layout's header line; with time stamps "Zeit" comes first.
std::string listHeaderText(const Protocol& p) {
    return (p.timestamps() ? "Zeit\t" : "") + std::string(listHeader);
}

std::string listRowsText(const Protocol& p) {
    std::string out;
    // listColumn(4) gives 4, or 5 with the time column in front.
    const int columns = p.listColumn(4); // the four columns, and the time in front of them
    for (int r = 0; r < p.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) out += '\t';
            out += p.cell(r, c);
        }
        out += '\n';
    }
    return out;
}

bool localeUsesDecimalComma() {
    const std::lconv* conventions = std::localeconv();
    // True when the current C locale writes "," as its decimal point.
    return conventions && conventions->decimal_point && std::string_view(conventions->decimal_point) == ",";
}

std::string listClipboardText(const Protocol& p, int entry) {
    const bool withQueries = entry == ClipQueryStrings || entry == ClipQueryNumbers;
    const bool asNumbers = entry == ClipAnswerNumbers || entry == ClipQueryNumbers;
    std::string out;
    const int labelColumn = p.listColumn(Protocol::ColLabel), textColumn = p.listColumn(Protocol::ColText);
    bool lineOpen = false; // a query waits for its answer on the line
    for (int r = 0; r < p.rowCount(); ++r) {
        const std::string label = p.cell(r, labelColumn);
        // Only rows labelled exactly "Query:" or "Return:" take part. When queries are not wanted,
        // query rows are skipped like command and trace rows.
        const bool query = label == "Query:" && withQueries;
        if (!query && label != "Return:") continue;
        // With time stamps every line starts with the time of its first row.
        if (p.timestamps() && !lineOpen) out += p.cell(r, 0) + '\t';
        // A query opens the line and its answer closes it: "MEAS?" then "1.5" give
        // "MEAS?\t1.5\r\n". A second query before an answer joins the same line.
        if (query) {
            out += p.cell(r, textColumn) + '\t';
            lineOpen = true;
        } else {
            std::string answer = p.cell(r, textColumn);
            out += asNumbers ? formatNumber(clipboardNumber(answer)) : answer;
            out += "\r\n";
            lineOpen = false;
        }
    }
    return out;
}

} // namespace

std::vector<std::string> clipboardMenu(ProtocolLayout layout) {
    // Entry 0 is the menu's title; entries 1 to 4 match the numbers that clipboardText accepts.
    if (layout == ProtocolLayout::Table)
        return {"Clipboardübernahme als..."_l9, "Tabelle, mit Rahmendaten", "Tabelle, nur Datenbereich",
                "Tabellendaten + Überschrift"_l9, "Tabellendaten + Zeilennum."};
    return {"Clipboardübernahme als..."_l9, "Werte als Strings (kplt.)", "Werte als Zahlen",
            "Abfrage und Strings (kplt.)", "Abfrage und Zahlenwerte"};
}

std::string protocolFileText(const Protocol& p, int columns) {
    if (p.tableLayout()) return gridText(p, columns, 0, 0, "\n");
    return listHeaderText(p) + listRowsText(p);
}

std::string protocolCsvText(const Protocol& p, int columns, CsvConvention convention) {
    std::vector<std::vector<std::string>> rows;
    if (p.tableLayout()) {
        // The grid as the protocol file has it: row 0 and column 0 included.
        for (int r = 0; r < p.rowCount(); ++r) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int c = 0; c <= columns; ++c) row.push_back(p.cell(r, c));
        }
    } else {
        const int listColumns = p.listColumn(4);
        std::vector<std::string>& header = rows.emplace_back();
        // The headers come from the model, so with time stamps on, "Zeit" leads the header row.
        for (int c = 0; c < listColumns; ++c) header.push_back(p.column(c).header);
        for (int r = 0; r < p.rowCount(); ++r) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int c = 0; c < listColumns; ++c) row.push_back(p.cell(r, c));
        }
    }
    return csvText(rows, convention);
}

std::string autosaveText(const Protocol& p, int columns) {
    // Unlike protocolFileText, the list form here has no header line.
    if (p.tableLayout()) return gridText(p, columns, 0, 0, "\n");
    return listRowsText(p);
}

std::string clipboardText(const Protocol& p, int columns, int entry) {
    if (entry < 1 || entry > 4) return {};
    if (!p.tableLayout()) return listClipboardText(p, entry);
    // The first row and column each entry starts from: with frame 0 and 0, data only 1 and 1, with
    // header 0 and 1, with row numbers 1 and 0.
    switch (entry) {
    case ClipTableWithFrame:
        return gridText(p, columns, 0, 0, "\r\n");
    case ClipTableData:
        return gridText(p, columns, 1, 1, "\r\n");
    case ClipTableWithHeader:
        return gridText(p, columns, 0, 1, "\r\n");
    default:
        return gridText(p, columns, 1, 0, "\r\n");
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
        // With a comma locale, "-12,5 V" becomes "-12.5 V". In "1.234,5" the digits stop at the
        // point, so nothing is replaced.
        if (i < text.size() && text[i] == ',') text[i] = '.';
    }
    return parseNumber(text);
}

} // namespace pk
