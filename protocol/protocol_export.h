// The protocol leaving the program: protocol files, clipboard texts.
//
// Everything follows the layout the window shows (list or table), not the
// protocol mode in effect. Texts are Latin-9, fields separated by tabs.
#pragma once

#include "app/app.h"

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
// layout with column count + 1 fields per line; lines end with "\n".
std::string protocolFileText(const App& app);
// The same without the header line of the list layout.
std::string autosaveText(const App& app);

// The clipboard text of a layout entry (1 to 4) of the current layout;
// lines end with "\r\n". Other entries give "".
std::string clipboardText(const App& app, int entry);

// An answer read as a number for the clipboard: blanks trimmed, read like
// the table reads numbers, except that a decimal comma is accepted too
// where the user's numeric locale uses one.
double clipboardNumber(std::string_view answer);

// Save button and Ctrl+S: asks for a file and writes the protocol file.
// Returns whether a file was written.
bool saveProtocol(App& app);

// A clipboard menu entry: the button shows pressed while the text of the
// entry is put on the clipboard.
void copyProtocol(App& app, int entry);

// Before a program's message box: copies the protocol in the layout chosen
// on the settings page "Applikation" for the layout shown ("Listen-" or
// "Tabellen-Protokoll:"); "Nicht sichern" copies nothing.
void copyProtocolForMessageBox(App& app);

} // namespace pk
