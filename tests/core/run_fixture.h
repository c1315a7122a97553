// Shared by the device exchange and run engine tests: an App with a scripted
// front end and port slot 0 open on a device the test plays (a
// pseudo-terminal) or on the simulated instrument.
#pragma once

#include "app/app.h"
#include "base/text.h"
#include "lists/command_kind.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/pty.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pk::test {

using Cells = std::vector<std::string>;

// Device settings for tests: CR as both terminators, short waits.
inline DeviceSettings testDevice() {
    DeviceSettings d;
    d.baudRate = 9600;
    d.dataBits = 8;
    d.stopBits = 1;
    d.inBufferSize = 1024;
    d.outBufferSize = 1024;
    d.inMaxChars = 60;
    d.outTerminator = "\r";
    d.inTerminator = "\r";
    d.subTerminator = ",";
    d.delayShort = 1;
    d.delayLong = 10;
    d.delayErr = 1;
    d.inRetry = 5;
    return d;
}

class DeviceHarness {
  public:
    DeviceHarness() {
        ui.openAll();
        app.state.portSlotCount = 1;
    }

    // Slot 0 as the port settings leave it: initialised, current, opened
    // (unless `open` is false), shown in the program window's port label.
    bool usePort(const std::string& path, const DeviceSettings& settings = testDevice(), bool open = true) {
        PortSlot& s = app.state.portSlots[0];
        s.portNumber = 0;
        s.deviceName = path.substr(5); // without "/dev/"
        s.initialised = true;
        s.settings = settings;
        s.rxBuffer.assign(std::size_t(settings.inBufferSize), 0);
        s.isOpen = open && app.serial.serialOpen(0, path, 9600, Parity::None, 8, 1.0f, Handshake::None, 1024,
                                                 1024) > 0;
        app.state.currentSlot = 0;
        app.programControls.namePort(s.deviceName);
        return !open || s.isOpen == 1;
    }
    PortSlot& slot() { return app.state.portSlots[0]; }

    // Waits (up to 2 s) until `count` bytes wait in the port's input queue.
    bool waitForInput(int count) {
        for (int i = 0; i < 2000; ++i) {
            if (app.serial.serialAvailable(0) >= count) return true;
            g_usleep(1000);
        }
        return false;
    }

    // Every row of the list protocol.
    std::vector<Cells> rows() const {
        std::vector<Cells> out;
        for (int r = 0; r < app.protocol.rowCount(); ++r)
            out.push_back(app.protocol.rowCells(r));
        return out;
    }
    // Column 0 of every row of the list protocol.
    Cells labels() const {
        Cells out;
        for (int r = 0; r < app.protocol.rowCount(); ++r)
            out.push_back(app.protocol.cell(r, 0));
        return out;
    }

    // Runs the event loop until `done` holds; false when `timeoutMs` passed first.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        bool expired = false;
        guint id = g_timeout_add(
            guint(timeoutMs),
            [](gpointer p) -> gboolean {
                *static_cast<bool*>(p) = true;
                return G_SOURCE_REMOVE;
            },
            &expired);
        app.loop.runUntil([&] { return done() || expired; });
        if (!expired) g_source_remove(id);
        return !expired;
    }

    FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

} // namespace pk::test
