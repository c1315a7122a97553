#include "serial/port_discovery.h"

#include "base/busy_wait.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "serial/device_settings_actions.h"
#include "serial/network_address.h"
#include "serial/network_ports.h"
#include "serial/port_binding.h"

#include <glib.h>

#include <functional>
#include <memory>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace pk {

namespace {

// The port-list file as the terminal commands left it; "" when missing.
std::string readFile(const std::string& path) {
    std::string content;
    return readWholeFile(path, content) ? content : std::string();
}

// The waits below keep the event loop going (the windows stay drawn and
// take no input meanwhile) and give up when the program is asked to end;
// the discovery then stops where it is and runs nothing more.
std::function<bool()> ending(App& app) {
    return [&app] { return app.state.quitRequested != 0; };
}

// False when the program is ending.
bool pause100ms(App& app) {
    return pauseWhileBusy(app.loop, app.ui, 100, ending(app));
}

// Runs a command line in a terminal window and waits until it has closed.
// False when the program is ending. The discovery's commands write what the
// program reads, so they run with LC_ALL=C; a sudo command keeps the
// user's language for its password prompt.
bool runInTerminal(App& app, const std::string& commandLine, bool readsOutput = true) {
    return runWhileBusy(app.loop, app.ui, {"xterm", "-e", commandLine}, ending(app), readsOutput) !=
           WaitEnd::Abandoned;
}

void ensureSlots(AppState& s, std::size_t count) {
    if (s.portSlots.size() < count) s.portSlots.resize(count);
}

void fillAccessList(App& app, bool withAccess) {
    PortAccessList& list = app.portAccess;
    list.clear();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < app.state.portSlotCount; ++i) {
        const PortSlot& slot = app.state.portSlots[static_cast<std::size_t>(i)];
        if (isNetworkPortName(slot.deviceName)) continue; // nothing to authorise there
        if (withAccess)
            rows.push_back({slot.deviceName, slot.tag, slot.accessBy});
        else
            rows.push_back({slot.deviceName, slot.tag});
    }
    list.appendRows(std::move(rows));
}

// Shows a window; one that is built hidden (as the access window is) is
// shown after building.
void showWindow(App& app, WindowId id) {
    openWindow(app.ui, id);
    if (!app.ui.windowVisible(id)) app.ui.toggleWindow(id);
}

void hideWindow(App& app, WindowId id) {
    if (app.ui.windowVisible(id)) app.ui.toggleWindow(id);
}

} // namespace

void removePortSlot(App& app, int index) {
    AppState& s = app.state;
    const int count = std::min(s.portSlotCount, static_cast<int>(s.portSlots.size()));
    if (index < 0 || index >= count) return;
    for (int i = index; i + 1 < count; ++i) {
        PortSlot& to = s.portSlots[static_cast<std::size_t>(i)];
        PortSlot& from = s.portSlots[static_cast<std::size_t>(i) + 1];
        to.portNumber = i;
        to.deviceName = from.deviceName;
        to.tag = from.tag;
        to.access = from.access;
        to.accessBy = from.accessBy;
        to.stableLink = from.stableLink;
        to.bound = from.bound;
        to.waitOnLoss = from.waitOnLoss;
    }
    PortSlot& last = s.portSlots[static_cast<std::size_t>(count) - 1];
    last.portNumber = 0;
    last.deviceName.clear();
    last.tag.clear();
    last.access = 0;
    last.accessBy.clear();
    last.stableLink.clear();
    last.bound = last.waitOnLoss = false;
    s.portSlotCount = count - 1;
    app.portAccess.setStatus(statusAccessibleOnly);
}
bool checkTerminal(App& app) {
    ProcessResult which = runAndWait({"which", "xterm"});
    if (!which.output.empty()) return true;
    app.ui.showMessage(WindowId::MainWindow, "Parlotek",
                       "Zur Autorisierung der Schnittstellen\nmuss 'xterm' installiert sein!",
                       IconInformation, ButtonsOk);
    return false;
}

namespace {

// Discovery after the kernel log has been written to the port-list file:
// the port table from it, the warning when it is empty, the access list
// without its access column. Returns the listing commands, one per port.
std::vector<std::string> takeFoundPorts(App& app, bool reportNone) {
    AppState& s = app.state;
    const std::string& file = s.portListFile;
    std::vector<FoundPort> found = parseKernelLog(readFile(file));
    ensureSlots(s, found.size());
    for (std::size_t i = 0; i < s.portSlots.size(); ++i) {
        PortSlot& slot = s.portSlots[i];
        const bool used = i < found.size();
        slot.portNumber = used ? static_cast<int>(i) : 0;
        slot.deviceName = used ? found[i].deviceName : std::string();
        slot.tag = used ? found[i].tag : std::string();
        // Until its listing line says otherwise a port is not accessible.
        slot.access = 0;
        slot.accessBy = used ? "no" : "";
        // Stable names and bindings follow from the links (takeListings).
        slot.stableLink.clear();
        slot.bound = slot.waitOnLoss = false;
    }
    s.portSlotCount = static_cast<int>(found.size());
    // With network ports of the user there are ports to work with anyway.
    if (s.portSlotCount == 0 && s.networkPorts.empty() && reportNone) {
        app.ui.showMessage(WindowId::MainWindow, "Parlotek",
                           "Auf dem Rechner wurde keine COM-Schnittstelle gefunden!\n\n"
                           "Vorhandene USB-Seriell-Adapter anschließen und unter\n"
                           "'COM-/Protokoll-Settings' - 'Port/COM/Handling' bei\n"
                           "'Port-Auswahl...' die Lupe für eine erneute Suche klicken!"_l9,
                           IconWarning, ButtonsOk);
    }

    std::remove(file.c_str());
    fillAccessList(app, false);

    std::vector<std::string> listings;
    for (int i = 0; i < s.portSlotCount; ++i) {
        const std::string& name = s.portSlots[static_cast<std::size_t>(i)].deviceName;
        if (isSafeDeviceName(name)) listings.push_back(listingCommand(name, file));
    }
    return listings;
}

// Discovery after the listings: access from them and the user's groups,
// the ports kept, the access window when a port lacks access.
void takeListings(App& app, bool onlyWithAccess) {
    AppState& s = app.state;
    const std::string& file = s.portListFile;
    const bool dialout = userInGroup(runAndWait({"groups"}).output, "dialout");
    applyAccessListing(s.portSlots, s.portSlotCount, readFile(file), dialout, loginName());
    // A port whose listing gave it no access, or that had no listing line
    // at all, counts as without access.
    app.portAccess.allAccessible = true;
    for (int i = 0; i < s.portSlotCount; ++i)
        if (s.portSlots[static_cast<std::size_t>(i)].access == 0) app.portAccess.allAccessible = false;

    if (onlyWithAccess) {
        for (int i = 0; i < s.portSlotCount;) {
            if (s.portSlots[static_cast<std::size_t>(i)].access == 0)
                removePortSlot(app, i);
            else
                ++i;
        }
        app.portAccess.setStatus(statusAccessibleOnly);
    } else {
        app.portAccess.setStatus(statusAllPorts);
    }

    if (!app.portAccess.allAccessible) showWindow(app, WindowId::PortAccessWindow);

    // The adapters' stable names and the ports bound to them; the user's
    // network ports follow the devices of the machine.
    applyStableNames(app);
    appendNetworkPortSlots(app);
    fillAccessList(app, true);
    app.ui.flush();
}

// A discovery whose terminal commands run one after the other in the
// background; each step continues from the event loop. Dropping the last
// reference abandons it: commands still running end unobserved.
class BackgroundDiscovery : public std::enable_shared_from_this<BackgroundDiscovery> {
public:
    using Step = std::function<void(BackgroundDiscovery&)>;

    BackgroundDiscovery(App& app, bool onlyWithAccess, std::function<void()> done)
        : app(app), onlyWithAccess(onlyWithAccess), done(std::move(done)) {}

    // Runs the commands in terminals, waits 100 ms for their files, then `then`.
    void runTerminals(std::vector<std::string> commands, Step then) {
        commands_ = std::move(commands);
        next_ = 0;
        then_ = std::move(then);
        step();
    }

    App& app;
    const bool onlyWithAccess;
    std::function<void()> done;

private:
    void step() {
        std::weak_ptr<BackgroundDiscovery> self = weak_from_this();
        if (next_ < commands_.size()) {
            runInBackground({"xterm", "-e", commands_[next_++]}, [self](bool) {
                if (auto d = self.lock()) d->step();
            });
            return;
        }
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 100,
            [](gpointer data) -> gboolean {
                if (auto d = static_cast<std::weak_ptr<BackgroundDiscovery>*>(data)->lock()) {
                    Step then = std::move(d->then_);
                    if (then) then(*d);
                }
                return G_SOURCE_REMOVE;
            },
            new std::weak_ptr<BackgroundDiscovery>(self),
            [](gpointer data) { delete static_cast<std::weak_ptr<BackgroundDiscovery>*>(data); });
    }

    std::vector<std::string> commands_;
    std::size_t next_ = 0;
    Step then_;
};

} // namespace

void discoverPorts(App& app, bool onlyWithAccess, bool reportNone) {
    const std::string& file = app.state.portListFile;
    if (!runInTerminal(app, kernelLogCommand(file)) || !runInTerminal(app, kernelLogAppendCommand(file)) ||
        !pause100ms(app))
        return;
    for (const std::string& listing : takeFoundPorts(app, reportNone))
        if (!runInTerminal(app, listing)) return;
    if (!pause100ms(app)) return;
    takeListings(app, onlyWithAccess);
}

std::shared_ptr<void> discoverPortsInBackground(App& app, bool onlyWithAccess, bool reportNone,
                                                std::function<void()> done) {
    auto discovery = std::make_shared<BackgroundDiscovery>(app, onlyWithAccess, std::move(done));
    const std::string& file = app.state.portListFile;
    discovery->runTerminals({kernelLogCommand(file), kernelLogAppendCommand(file)}, [reportNone](BackgroundDiscovery& d) {
        d.runTerminals(takeFoundPorts(d.app, reportNone), [](BackgroundDiscovery& d) {
            takeListings(d.app, d.onlyWithAccess);
            if (d.done) d.done();
        });
    });
    return discovery;
}

void grantAccess(App& app) {
    PortAccessList& list = app.portAccess;
    std::vector<int> rows = list.selectedRows();
    if (rows.empty()) return;
    std::string command = "sudo chmod o+rw";
    int added = 0;
    for (int row : rows) {
        std::string name = list.cell(row, PortAccessList::ColName);
        if (list.cell(row, PortAccessList::ColAccess) == "no" && isSafeDeviceName(name)) {
            command += " /dev/" + name;
            ++added;
        }
    }
    if (added > 0 && !runInTerminal(app, command, false)) return;
    discoverPorts(app, false);
}

void revokeAccess(App& app) {
    PortAccessList& list = app.portAccess;
    std::vector<int> rows = list.selectedRows();
    if (rows.empty()) return;
    const std::string login = loginName();
    std::string command = "sudo chmod o-rw";
    int added = 0;
    int byGroup = 0;
    for (int row : rows) {
        std::string name = list.cell(row, PortAccessList::ColName);
        std::string access = list.cell(row, PortAccessList::ColAccess);
        if (!login.empty() && access == login && isSafeDeviceName(name)) {
            command += " /dev/" + name;
            ++added;
        }
        if (access == "dialout") ++byGroup;
    }
    if (added > 0 && !runInTerminal(app, command, false)) return;
    if (byGroup > 0) {
        app.ui.showMessage(WindowId::MainWindow, "Parlotek",
                           "Die Gruppenfreigabe für einen Port kann hier nicht zurückgesetzt werden.\n"
                           "Dies muss vom Admin in der Systemverwaltung (Benutzer und Gruppen) erfolgen!"_l9,
                           IconInformation, ButtonsOk);
    }
    discoverPorts(app, false);
}

bool runAdminCommand(App& app, const AdminCommand& command) {
    if (command.argv.empty()) return false;
    // The password prompt speaks the user's language.
    return runWhileBusy(app.loop, app.ui, command.argv, ending(app), false) == WaitEnd::Ended;
}

void takeAccessiblePorts(App& app) {
    if (app.state.run.running) return;
    discoverPorts(app, true);
    refreshPortLabels(app, true);
    hideWindow(app, WindowId::PortAccessWindow);
}

void closePortAccessWindow(App& app) {
    discoverPorts(app, true);
    hideWindow(app, WindowId::PortAccessWindow);
}

} // namespace pk
