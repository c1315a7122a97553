// The protocol window's buttons, menus and shortcuts, and the dispatch
// routes that connect them to the protocol operations.
//
// Event conventions for the window's view:
//  - toolbar buttons, pop-up menu entries and keyboard shortcuts are
//    EventKind::Menu events with the item numbers below;
//  - a right click into the list is a Gadget RightClick on ProtGadgetList,
//    sent after the view has written the selection into the model;
//  - the clipboard button is shown from Protocol::clipboardPressed; the view
//    shows the menus when the model asks (clipboardMenuRequested,
//    rowMenuRequested) and calls clipboardMenuClosed when the clipboard
//    menu has gone.
#pragma once

#include "app/app.h"

#include <string>
#include <vector>

namespace pk {

enum ProtocolWindowItem : int {
    // toolbar
    ProtToolClear = 1,
    ProtToolSave,
    ProtToolClipboard,
    ProtToolFit,
    // clipboard menu: the entries 1 to 4 of the layout shown
    ProtMenuClipboardFirst,
    ProtMenuClipboardLast = ProtMenuClipboardFirst + 3,
    // row menu
    ProtMenuDeleteRow,
    // shortcuts
    ProtKeyClear,     // Ctrl+N
    ProtKeySave,      // Ctrl+S
    ProtKeyClipboard, // Ctrl+C
    // toolbar: the spreadsheet output's workbook, the list options menu
    ProtToolWorkbook,
    ProtToolOptions,
    // list options menu
    ProtMenuTimestamps,
    ProtMenuHexTrace,
    ProtMenuCsvForm,
    // the chart window
    ProtToolChart,
    ProtKeyChart, // Ctrl+D
};

enum ProtocolGadget : int { ProtGadgetList = 1 };

// An entry of one of the window's pop-up menus; item 0 is never sent.
struct ProtocolMenuEntry {
    int item = 0;
    std::string label; // Latin-9
    bool enabled = true;
    bool operator==(const ProtocolMenuEntry&) const = default;
};

// The clipboard menu of the layout shown: the disabled title, then the four
// layouts of that form.
std::vector<ProtocolMenuEntry> protocolClipboardMenu(const App& app);
// The row menu for the current row: "Zeile(n) löschen" (disabled on the
// first row, which cannot be removed) and the disabled "Zeile N".
std::vector<ProtocolMenuEntry> protocolRowMenu(const App& app);

// The list options menu: the disabled title, then time stamps, hex trace
// and the CSV form, each entry naming what choosing it does.
std::vector<ProtocolMenuEntry> protocolOptionsMenu(const App& app);

// The clipboard button and Ctrl+C: the button shows pressed while the
// clipboard menu is up.
void requestClipboardMenu(App& app);
void clipboardMenuClosed(App& app);

// A right click into the list: the row menu, while no program runs and a
// row is selected.
void requestRowMenu(App& app);

// Installs the routes of the protocol window (toolbar, menus, shortcuts,
// close request).
void installProtocolWindowRoutes(App& app);

// The chart button and Ctrl+D: shows the chart window, or hides it when it
// is shown.
void toggleChartWindow(App& app);

} // namespace pk
