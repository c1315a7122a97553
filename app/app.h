// Everything one running Parlotek consists of, minus its windows.
//
// An App is built once by the start-up code (GUI or headless runner) with a
// front end and the event loop, and passed by reference to the operations of
// the subsystems. Tests build their own with a scripted front end.
#pragma once

#include "app/app_state.h"
#include "base/clock.h"
#include "base/event_loop.h"
#include "base/frontend.h"
#include "base/signal.h"
#include "lists/command_list.h"
#include "lists/program.h"
#include "lists/program_controls.h"
#include "protocol/protocol.h"
#include "run/prepare.h"
#include "protocol/sheet_record.h"
#include "protocol/time_stamp.h"
#include "serial/device_watch.h"
#include "serial/port_access.h"
#include "serial/serial_port.h"
#include "settings/settings_model.h"

#include <glib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pk {

class App {
public:
    App(Frontend& ui, EventLoop& loop) : ui(ui), loop(loop) {
        // While a network port connects, the windows stay alive; the
        // program's own events wait as during a message box.
        serial.networkWait = [&loop](const std::function<bool()>& done) {
            EventLoop::ModalScope scope(loop);
            loop.runUntil(done);
        };
    }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Frontend& ui;
    EventLoop& loop;
    AppState state;
    SettingsModel settings;
    CommandList commandList;
    Program program;
    Protocol protocol; // the protocol window's list, in list or table layout
    SheetRecord sheet;  // the spreadsheet output's workbook
    TimeStamper stamper; // time stamps of list rows and workbook rows

    // The bytes that go over a serial line (sent: true), for a trace on a
    // console; the protocol window shows them as its hex trace rows.
    std::function<void(bool sent, std::string_view bytes)> traceOutput;

    // Program window: toolbar and port display, and what its run controls call.
    ProgramControls programControls;
    ProgramRunHooks runHooks;

    // Serial ports: the device layer and the port access window's list.
    SerialPortLayer serial;
    PortAccessList portAccess;

    // The local time as the program reads it (tests set their own clock).
    Clock now = systemNow;

    // The short blocking waits of a run step (the device exchange), in
    // milliseconds. Tests replace it to act as the device at that moment.
    std::function<void(int ms)> sleep = [](int ms) {
        if (ms > 0) g_usleep(gulong(ms) * 1000);
    };

    // The title of the command-list or program window changed (its
    // modified state did).
    Signal<WindowId> titleChanged;
    bool commandListTitleSet = false; // setModified was called for it at least once

    // Entry panels under the lists of the command-list and program windows.
    bool commandPanelOpen = false;
    bool programPanelOpen = false;
    Signal<WindowId> entryPanelChanged;

    // A run ended, and how (the run engine announces it; the headless runner
    // turns it into its exit status).
    Signal<RunOutcome> runEnded;
    // The device of a port was found gone during a run (before the run
    // engine acts on it as run.onDeviceLoss says).
    Signal<DeviceLoss> deviceLost;
    // Assigning settings to a port failed because the user may not open its
    // device (the path), after the message saying so: the GUI offers the
    // fixes, the runner prints them.
    Signal<std::string> portAccessDenied;

    // A run began (true) or ended (false) to wait for its device to come
    // back (run.deviceWait tells which); the watch for its return.
    Signal<bool> deviceWaitChanged;
    // The device is there again but does not open (run.deviceWait.openFailure).
    Signal<> deviceWaitUpdated;
    std::unique_ptr<DeviceWatch> deviceWatch;

    // The program info editor is to show these lines (and the line count).
    Signal<std::vector<std::string>> programInfoRefill;

    // What the parameter preparation of the program works with.
    PrepareContext prepareContext() {
        return {program, ui, now, state.loop, state.table, state.run.abortRequested};
    }
};

} // namespace pk
