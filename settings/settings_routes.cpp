/*
 * Connects the settings window's and the port access window's gadgets and shortcuts to the actions
 * that serve them, and hooks the program window's port toggle. Each install function fills the
 * dispatch table of one window with handlers that capture a pointer to App, so App must outlive
 * those routes. Actions that rescan ports, change port access or bind a port are guarded by
 * running(), so while a program runs their events are dropped. Check boxes whose dependent fields
 * only follow them are routed to a bare notify(), which makes the window refresh its enabled
 * states.
 */
#include "settings/settings_routes.h"

#include "protocol/sheet_output.h"

#include "base/text.h"
#include "run/interactive.h"
#include "serial/device_settings_actions.h"
#include "serial/port_access_items.h"
#include "serial/port_binding.h"
#include "serial/port_control.h"
#include "serial/port_discovery.h"
#include "settings/device_page.h"
#include "settings/protocol_page.h"
#include "settings/settings_items.h"

namespace pk {

namespace {

// The guard used by every route that must not touch ports during a run; it reads the run flag when
// the event arrives, not when the routes are installed.
bool running(const App& app) {
    return app.state.run.running;
}

// Only the NoPort result gets an answer here: the window is asked to focus the "COM-Port:"
// drop-down so the user picks a port before loading again.
void loadDevice(App& app) {
    if (loadDeviceSettingsFile(app) == LoadResult::NoPort) app.settings.portChoiceFocusRequested.emit();
}

// The refresh icon: the accessible ports anew, on the labels and in the
// drop-down. The device page keeps what it shows: the user may have typed
// settings there that are not applied yet.
void rediscoverPorts(App& app) {
    // The true argument is the one the port access window's "with access" refresh button passes;
    // its refresh-all button passes false.
    discoverPorts(app, true);
    refreshPortLabels(app, true);
}

void showPortAccessWindow(App& app) {
    openWindow(app.ui, WindowId::PortAccessWindow);
}

} // namespace

// Any WindowId other than CommandListWindow is treated as the program list.
void chooseAutoLoadFile(App& app, WindowId list) {
    const bool commands = list == WindowId::CommandListWindow;
    AppState& s = app.state;
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.owner = WindowId::SettingsWindow;
    request.title = commands ? "ParlotekKommandodatei wählen"_l9 : "ParlotekProgramm wählen"_l9;
    request.filter = commands ? "Kommandoliste (*.cml)|*.cml" : "Programm (*.run)|*.run";
    request.start = commands ? s.cmdDir : s.runDir;
    const std::string path = app.ui.chooseFile(request);
    // An empty path leaves the file field and both directories untouched, and no refresh is
    // triggered.
    if (path.empty()) return;
    ApplicationPage& a = app.settings.application;
    (commands ? a.commandFile : a.programFile) = path;
    (commands ? s.cmdDir : s.runDir) = directoryOf(path);
    app.settings.notify();
}

void installSettingsRoutes(App& app) {
    using K = EventKind;
    App* a = &app;
    // currentPage is written by the notebook's switch-page handler, so this tests the page on
    // screen at the time of the event.
    auto onPage = [a](int page) { return a->settings.currentPage == page; };
    auto refresh = [a](const Event&) { a->settings.notify(); };

    // Each on() returns the table, which lets the routes of one page be chained.
    DispatchTable& t = app.loop.routes(WindowId::SettingsWindow);
    // page "Port/COM/Handling"
    t.on(K::Gadget, SettingsLoadDevice, [a](const Event&) { loadDevice(*a); })
        .on(K::Gadget, SettingsSaveDevice, [a](const Event&) { saveDeviceSettingsFile(*a); })
        .on(K::Gadget, SettingsApplyPort, [a](const Event&) { initialisePort(*a); })
        .on(K::Gadget, SettingsPortChoice,
            [a](const Event&) { showPortSettings(*a, a->settings.device.portChoice); })
        .on(K::Gadget, SettingsAuthorise,
            [a](const Event&) {
                // During a run a click on the authorisation icon does nothing.
                if (!running(*a)) showPortAccessWindow(*a);
            })
        // Binding changes which device the port opens: not during a run.
        .on(K::Gadget, SettingsBindPort,
            [a](const Event&) {
                // The slot comes from the "Port-Nr.:" text as it currently stands. The binding is
                // stored only outside a run, but showPortBinding is called in both cases.
                const int slot = parseInt(a->settings.device.portNumber);
                if (!running(*a)) setPortBound(*a, slot, a->settings.device.portBound);
                showPortBinding(*a, slot);
            })
        .on(K::Gadget, SettingsWaitOnLoss,
            [a](const Event&) {
                const int slot = parseInt(a->settings.device.portNumber);
                // Unlike binding, the wait-on-loss choice is stored during a run too.
                setWaitOnLoss(*a, slot, a->settings.device.waitOnLoss);
                showPortBinding(*a, slot);
            })
        .on(K::Gadget, SettingsRefresh,
            [a](const Event&) {
                if (!running(*a)) rediscoverPorts(*a);
            })
        // The dependent fields follow their check boxes; showing them anew
        // is all there is to do.
        .on(K::Gadget, SettingsSubStrings, refresh)
        .on(K::Gadget, SettingsErrQuery, refresh);
    // One route per index label: item SettingsPortLabel + i for i = 0..15, the same ids the window
    // emits when label i is clicked.
    for (int i = 0; i < static_cast<int>(app.settings.device.portLabels.size()); ++i) {
        t.on(K::Gadget, SettingsPortLabel + i, [a, i](const Event&) {
            if (!running(*a)) changePort(*a, i);
        });
    }
    // page "Protokoll"
    t.on(K::Gadget, SettingsApplyProtocol, [a](const Event&) { applyProtocolPage(*a); });
    t.on(K::Gadget, SettingsChooseSheetFile, [a](const Event&) { chooseWorkbookFile(*a); });
    // The "Protokollausgabe An" check box and the three option buttons all re-run validation of
    // the protocol page.
    for (int item : {SettingsProtocolOn, SettingsProtocolList, SettingsProtocolTable, SettingsProtocolSheet})
        t.on(K::Gadget, item, [a](const Event&) { validateProtocolPage(*a); });
    t.on(K::Gadget, SettingsAutosave, refresh);
    // page "Applikation" ("Infofenster automatisch öffnen" is written by the
    // window itself)
    t.on(K::Gadget, SettingsSpeaker, [a](const Event&) { beepCommand(*a); })
        .on(K::Gadget, SettingsAutoLoadCommands, refresh)
        .on(K::Gadget, SettingsAutoLoadProgram, refresh)
        .on(K::Gadget, SettingsChooseCommandFile,
            [a](const Event&) { chooseAutoLoadFile(*a, WindowId::CommandListWindow); })
        .on(K::Gadget, SettingsChooseProgramFile,
            [a](const Event&) { chooseAutoLoadFile(*a, WindowId::ProgramWindow); });
    // shortcuts act by page
    t.on(K::Menu, SettingsKeyCtrlO,
         [a, onPage](const Event&) {
             // Ctrl+O is ignored on the other two pages, even though the application page shows an
             // open icon.
             if (onPage(0)) loadDevice(*a);
         })
        .on(K::Menu, SettingsKeyCtrlS,
            [a, onPage](const Event&) {
                if (onPage(0)) saveDeviceSettingsFile(*a);
            })
        .on(K::Menu, SettingsKeyReturn, [a, onPage](const Event&) {
            // Return applies the port on the device page; on the protocol page it posts a click on
            // the apply button, so applying runs later through that button's route. On the
            // application page it does nothing.
            if (onPage(0))
                initialisePort(*a);
            else if (onPage(1))
                a->loop.post(Event{WindowId::SettingsWindow, EventKind::Gadget, SettingsApplyProtocol,
                                   Subtype::Click});
        });
}

void installPortAccessRoutes(App& app) {
    using K = EventKind;
    App* a = &app;
    const WindowId w = WindowId::PortAccessWindow;
    // Rescanning or changing the ports would pull them from under a running
    // program: while one runs, the buttons do nothing and closing the
    // window only hides it.
    auto unlessRunning = [a](void (*action)(App&)) {
        // The returned handler checks running() each time the event arrives, so a button installed
        // before a run is blocked during it.
        return [a, action](const Event&) {
            if (!running(*a)) action(*a);
        };
    };
    app.loop.routes(w)
        .on(K::Gadget, AccessRefreshAll, unlessRunning([](App& x) { discoverPorts(x, false); }))
        .on(K::Gadget, AccessRefreshWithAccess, unlessRunning([](App& x) { discoverPorts(x, true); }))
        .on(K::Gadget, AccessGrant, unlessRunning(grantAccess))
        .on(K::Gadget, AccessRevoke, unlessRunning(revokeAccess))
        .on(K::Gadget, AccessTake, unlessRunning(takeAccessiblePorts))
        .on(K::CloseRequest, [a, w](const Event&) {
            // While a program runs, closing only hides the window, leaving its state in place;
            // otherwise the window is closed properly.
            if (running(*a))
                a->ui.hideWindow(w);
            else
                closePortAccessWindow(*a);
        });
}

void connectPortToggle(App& app) {
    App* a = &app;
    app.runHooks.togglePort = [a] {
        const AppState& s = a->state;
        const int current = s.currentSlot;
        // A current slot inside portSlots is turned into that slot's port number; any other value,
        // such as -1, is passed through as it is. Example: currentSlot 2 with
        // portSlots[2].portNumber 5 toggles port 5; currentSlot -1 toggles -1.
        const int number = current >= 0 && current < static_cast<int>(s.portSlots.size())
                               ? s.portSlots[static_cast<std::size_t>(current)].portNumber
                               : current;
        togglePortButton(*a, number);
    };
}

} // namespace pk
