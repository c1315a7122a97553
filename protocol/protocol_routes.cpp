/*
 * Builds the protocol window's pop-up menus from the protocol's state and wires the window's
 * events to protocol operations. Each menu is a list of entries; item 0 marks a disabled title.
 * installProtocolWindowRoutes registers one handler per toolbar button, shortcut and menu entry on
 * the protocol window's dispatch table, plus a close handler for the chart window. Clipboard menu
 * items are mapped back to layout entries 1 to 4 for copyProtocol. The clipboard button is set
 * pressed before the menu request goes out and released by clipboardMenuClosed.
 */
#include "protocol/protocol_routes.h"

#include "base/text.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"
#include "protocol/sheet_output.h"

namespace pk {

std::vector<ProtocolMenuEntry> protocolClipboardMenu(const App& app) {
    std::vector<std::string> labels = clipboardMenu(app.protocol.layout());
    std::vector<ProtocolMenuEntry> entries;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The title gets item 0. Each later label i gets ProtMenuClipboardFirst + i - 1, so label
        // 1 maps to ProtMenuClipboardFirst and label 4 to ProtMenuClipboardLast.
        if (i == 0) entries.push_back({0, labels[i], false});
        else entries.push_back({ProtMenuClipboardFirst + static_cast<int>(i) - 1, labels[i], true});
    }
    return entries;
}

std::vector<ProtocolMenuEntry> protocolRowMenu(const App& app) {
    const int row = app.protocol.current();
    // `row > 0` disables deletion on row 0, and also when current() gives a negative row.
    return {{ProtMenuDeleteRow, "Zeile(n) löschen"_l9, row > 0}, {0, protocolRowMenuTitle(row), false}};
}

std::vector<ProtocolMenuEntry> protocolOptionsMenu(const App& app) {
    const Protocol& p = app.protocol;
    // Each label names what choosing it does: with time stamps shown, the entry offers to hide
    // them.
    return {{0, "Listenoptionen...", false},
            {ProtMenuTimestamps, p.timestamps() ? "Zeitstempel ausblenden" : "Zeitstempel einblenden", true},
            {ProtMenuHexTrace, p.hexTrace() ? "Hex-Trace ausblenden" : "Hex-Trace einblenden", true},
            {ProtMenuCsvForm,
             p.csvInternational() ? "CSV deutsch speichern (; und ,)" : "CSV international speichern (, und .)",
             true}};
}

void requestClipboardMenu(App& app) {
    // The pressed state is set before the signal is emitted, so the view can show the button down
    // while the menu is up.
    app.protocol.setClipboardPressed(true);
    app.protocol.clipboardMenuRequested.emit();
}

void clipboardMenuClosed(App& app) { app.protocol.setClipboardPressed(false); }

void requestRowMenu(App& app) {
    // The signal is emitted only when protocolRowMenuAvailable allows the row menu; otherwise the
    // right click has no effect.
    if (protocolRowMenuAvailable(app)) app.protocol.rowMenuRequested.emit();
}

void toggleChartWindow(App& app) {
    if (app.ui.windowVisible(WindowId::ChartWindow))
        app.ui.hideWindow(WindowId::ChartWindow);
    else
        openWindow(app.ui, WindowId::ChartWindow);
}

void installProtocolWindowRoutes(App& app) {
    using K = EventKind;
    const WindowId w = WindowId::ProtocolWindow;
    // The handlers capture this raw pointer, so the App must outlive the loop's dispatch tables.
    App* a = &app;
    DispatchTable& t = app.loop.routes(w);
    // A close request only hides the window.
    t.on(K::CloseRequest, [a, w](const Event&) { a->ui.hideWindow(w); })
        .on(K::Menu, ProtToolClear, [a](const Event&) { clearProtocol(*a, true); })
        .on(K::Menu, ProtKeyClear, [a](const Event&) { clearProtocol(*a, true); })
        .on(K::Menu, ProtToolSave, [a](const Event&) { saveProtocol(*a); })
        .on(K::Menu, ProtKeySave, [a](const Event&) { saveProtocol(*a); })
        .on(K::Menu, ProtToolClipboard, [a](const Event&) { requestClipboardMenu(*a); })
        .on(K::Menu, ProtKeyClipboard, [a](const Event&) { requestClipboardMenu(*a); })
        .on(K::Menu, ProtToolFit, [a](const Event&) { fitProtocolColumns(*a); })
        .on(K::Menu, ProtMenuDeleteRow, [a](const Event&) { deleteProtocolRow(*a); })
        .on(K::Gadget, ProtGadgetList, Subtype::RightClick, [a](const Event&) { requestRowMenu(*a); })
        .on(K::Menu, ProtToolWorkbook, [a](const Event&) { openWorkbook(*a); })
        .on(K::Menu, ProtMenuTimestamps, [a](const Event&) { a->protocol.setTimestamps(!a->protocol.timestamps()); })
        .on(K::Menu, ProtMenuHexTrace, [a](const Event&) { a->protocol.setHexTrace(!a->protocol.hexTrace()); })
        .on(K::Menu, ProtMenuCsvForm,
            [a](const Event&) { a->protocol.setCsvInternational(!a->protocol.csvInternational()); })
        .on(K::Menu, ProtToolChart, [a](const Event&) { toggleChartWindow(*a); })
        .on(K::Menu, ProtKeyChart, [a](const Event&) { toggleChartWindow(*a); });
    app.loop.routes(WindowId::ChartWindow).on(K::CloseRequest, [a](const Event&) {
        a->ui.hideWindow(WindowId::ChartWindow);
    });
    // Each handler captures its own item number. The entry passed is item - ProtMenuClipboardFirst
    // + 1; for example, ProtMenuClipboardFirst + 2 copies layout entry 3.
    for (int item = ProtMenuClipboardFirst; item <= ProtMenuClipboardLast; ++item)
        t.on(K::Menu, item, [a, item](const Event&) { copyProtocol(*a, item - ProtMenuClipboardFirst + 1); });
}

} // namespace pk
