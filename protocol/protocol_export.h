// The protocol leaving the program: protocol files, clipboard texts.
//
// Everything follows the layout the window shows (list or table), not the
// protocol mode in effect. Texts are Latin-9, fields separated by tabs.
#pragma once

#include "protocol/csv_file.h"
#include "protocol/protocol.h"

#include <string>
#include <string_view>
#include <vector>

namespace pk {

// Clipboard layouts, numbered as in the window's clipboard menu and in the
// message-box choices of the settings (0 there is "Nicht sichern").
enum ListClipboard : int {
    ClipAnswerStrings = 1, // "Werte als Strings (kplt.)"
    ClipAnswerNumbers = 2, // "Werte als Zahlen"
    ClipQueryStrings = 3,  // "Abfrage und Strings (kplt.)"
    ClipQueryNumbers = 4,  // "Abfrage und Zahlenwerte"
};
enum TableClipboard : int {
    ClipTableWithFrame = 1,      // "Tabelle, mit Rahmendaten"
    ClipTableData = 2,           // "Tabelle, nur Datenbereich"
    ClipTableWithHeader = 3,     // "Tabellendaten + Überschrift"
    ClipTableWithRowNumbers = 4, // "Tabellendaten + Zeilennum."
};

// The clipboard menu of a layout: the (disabled) title, then the entries
// 1 to 4.
std::vector<std::string> clipboardMenu(ProtocolLayout layout);

// The text of a protocol file: list layout with a header line, table
// layout with `columns` + 1 fields per line (`columns`: the table's data
// column count); lines end with "\n".
std::string protocolFileText(const Protocol& protocol, int columns);
// The protocol as CSV (UTF-8): the list layout with its header line and its
// columns (the time first when shown), the table layout as its grid.
std::string protocolCsvText(const Protocol& protocol, int columns, CsvConvention convention);
// The same without the header line of the list layout.
std::string autosaveText(const Protocol& protocol, int columns);

// The clipboard text of a layout entry (1 to 4) of the current layout;
// lines end with "\r\n". Other entries give "".
std::string clipboardText(const Protocol& protocol, int columns, int entry);

// An answer read as a number for the clipboard: blanks trimmed, read like
// the table reads numbers, except that a decimal comma is accepted too
// where the user's numeric locale uses one.
double clipboardNumber(std::string_view answer);

} // namespace pk
