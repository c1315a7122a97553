// The serial port layer: the only code that touches a serial device.
//
// Ports are addressed by small non-negative port numbers (in Parlotek the
// index of the port's slot in the port table). The layer keeps nothing but
// the descriptor of each open port: no reader thread, no buffering, no
// time-outs. Waiting for a device's answer is the caller's business, which
// polls serialAvailable() and reads what is there.
//
// Error contract
// --------------
// No function throws, blocks on the device or reports to the user. Every
// failure shows only as a 0 result:
//  - serialOpen() returns the new descriptor (> 0) or 0. An open fails when a
//    line setting is not supported (checked before the device is touched),
//    when the device cannot be opened (missing, no permission) or when
//    another program, or another port number of this layer, holds the device
//    (an exclusive advisory lock is taken on every open device). After a
//    failure lastOpenError() tells the reason as an errno value.
//  - A port number that is not open (negative, never opened, closed) makes
//    every other function do nothing and return 0.
//  - A device that went away while open (a USB adapter pulled out, the other
//    end of a pseudo-terminal closed) stays open in the table: reads,
//    writes and queries return 0 until the caller closes the number.
//    serialLost() tells such a device from one that is merely silent.
//  - serialError() always returns 0: the layer keeps no error information.
// Only terminals open (a regular file is refused). While open, a device is
// held exclusively (an advisory lock and the terminal's exclusive mode);
// closing gives it back with the line settings it had before.
// Descriptors are non-blocking for their whole life and are not inherited by
// child processes.
//
// Network ports: a device path of the form rfc2217://HOST:PORT or
// tcp://HOST:PORT opens a connection to a network serial server instead of
// a device file (see NetworkPort). Such a port is used through the same
// calls as a local one. Opening it waits for the server through
// networkWait, which keeps the event loop running; a failed open leaves a
// message in lastOpenMessage(). A connection that breaks later stays open
// in the table, like a device that went away, with serialLost() true; the
// layer then calls portLost from the event loop.
//
// All calls come from the user-interface thread; the layer has no locks.
#pragma once

#include "serial/network_port.h"
#include "serial/port_slot.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

namespace pk {

// The modem control line serialSetLine() drives.
enum class LineSignal { DTR, RTS };

// The line settings of an open, as the settings window supplies them.
// parity: any value outside the list means no parity.
// dataBits: 5 to 8. stopBits: exactly 1 gives one stop bit, anything else
// (1.5, 2) two. handshake: "RTS" drives no flow control either.
//
// The raw terminal attributes for these settings, or false when a value is
// not supported (baud rate not one of 0, 50 ... 115200 of the classic list,
// data bits outside 5..8, handshake outside 0..3). Used by serialOpen().
bool buildLineAttributes(int baudRate, Parity parity, int dataBits, float stopBits, Handshake handshake,
                         termios& attributes);

// The speed constant of a baud rate (B0, B50 ... B115200), or false.
bool baudRateConstant(int baudRate, speed_t& speed);

class SerialPortLayer {
  public:
    // The highest port number serialOpen() accepts.
    static constexpr int maxPortNumber = 65535;

    // Creates the empty port table with room for 16 numbers.
    SerialPortLayer();
    // Closes every port still open.
    ~SerialPortLayer();
    SerialPortLayer(const SerialPortLayer&) = delete;
    SerialPortLayer& operator=(const SerialPortLayer&) = delete;

    // Closes whatever is open and starts again with an empty table of 16
    // numbers. Called once at start-up; the constructor has done the same.
    void serialInit();

    // Opens `devicePath` under `port` (0 to maxPortNumber) with the given line settings
    // (see buildLineAttributes) in raw mode: no echo, no line editing, no
    // character translation, reads return at once. Baud rate in bits per
    // second. inBufferSize and outBufferSize (bytes) are accepted and not
    // used: the receive buffer is the caller's.
    // Nothing touches the device before every setting has been accepted.
    // Pending input is discarded. A number that was open is re-opened: the
    // old descriptor is closed once the new device is open and locked; when
    // the new device cannot be opened the old one stays open under the
    // number. Opening a number at or beyond the table's size grows the table
    // to that number plus 16.
    // Returns the descriptor (> 0), or 0 when nothing was opened. An empty
    // path fails at once.
    int serialOpen(int port, std::string_view devicePath, int baudRate, Parity parity, int dataBits,
                   float stopBits, Handshake handshake, int inBufferSize, int outBufferSize);

    // 1 when the number is open, else 0.
    int serialIsOpen(int port) const;

    // Closes the number's descriptor and marks the number free.
    void serialClose(int port);
    // Closes every open number. Called at program exit.
    void serialCloseAll();

    // Writes the bytes exactly as they are, nothing appended, in one write.
    // Returns the number of bytes written (a short write is not repeated),
    // 0 for an empty text and on failure (not open, device gone, output
    // queue full).
    int serialWrite(int port, std::string_view data);

    // Number of bytes waiting in the driver's input queue; 0 when none or on
    // failure.
    int serialAvailable(int port) const;

    // Reads at most `size` bytes of what is waiting into `buffer`; returns
    // at once. Returns the number of bytes read, 0 when nothing was waiting,
    // when size <= 0 and on failure.
    int serialRead(int port, char* buffer, int size);

    // Sets (level 1) or clears (level 0) the modem line DTR or RTS, leaving
    // the other modem bits alone (the line is changed by itself). Returns 1 when the line was set, 0
    // when the port is not open or has no modem lines (then nothing is
    // changed).
    int serialSetLine(int port, LineSignal line, int level);

    // The hardware error status: always 0.
    int serialError(int port) const;

    // Whether the device of an open number is gone for good: the errno value
    // that showed it (EIO, ENXIO, ENODEV, EPIPE; a hang-up counts as EIO),
    // 0 while the device is reachable, silent or not, and for a number that
    // is not open. Looks at the device now (a hang-up is seen at once) and
    // remembers what earlier reads and writes met. A network port whose
    // connection broke counts as gone with EIO.
    int serialLost(int port) const;

    // The errno value of the last failed serialOpen(): EINVAL for a setting
    // that is not supported or an empty path, EWOULDBLOCK when the device is
    // held by another program, ENOTTY for a path that is not a terminal,
    // otherwise the reason open() gave. 0 after a successful open.
    int lastOpenError() const { return lastOpenError_; }

    // Number of entries in the port table (for diagnostics and tests).
    int tableSize() const { return static_cast<int>(ports_.size()); }

    // The user's message about the last failed open of a network port
    // (ISO-8859-15): unknown host, refused, no answer, a setting the server
    // refused. Empty after a successful open and for local devices.
    const std::string& lastOpenMessage() const { return lastOpenMessage_; }

    // The message about the broken connection, empty when it is not lost.
    std::string lostMessage(int port) const;
    // True when the number is open as a network port.
    bool isNetworkPort(int port) const { return network(port) != nullptr; }

    // Called from the event loop, once per broken connection, with the
    // port number (never from inside another call of the layer).
    std::function<void(int port)> portLost;

    // Keeps the event loop running while a network port connects (empty:
    // GLib's default main context is iterated), and how long it may take.
    NetworkPort::Wait networkWait;
    NetworkTimeouts networkTimeouts;

  private:
    struct Entry {
        int fd = -1;               // -1: the number is free
        bool hasPrevious = false;  // the device's settings before the open are known
        termios previous{};
        int goneError = 0;         // what showed that the device is gone
    };
    int descriptor(int port) const;
    // Remembers a failure that means the device is gone.
    void noteFailure(int port, int error) const;
    // Gives the device back and frees the entry.
    void release(Entry& entry);
    NetworkPort* network(int port) const;
    int openNetwork(int port, std::string_view name, int baudRate, Parity parity, int dataBits, float stopBits,
                    Handshake handshake);
    // Closes what the number holds (a device or a network port) and marks it free.
    void release(int port);

    // What reads and queries find out is noted even in the const queries.
    mutable std::vector<Entry> ports_;
    std::map<int, std::unique_ptr<NetworkPort>> network_;
    int lastOpenError_ = 0;
    std::string lastOpenMessage_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The German reason for an open failure's errno value (lastOpenError), to
// go after "konnte nicht initialisiert werden!": "Gerät nicht vorhanden",
// "Zugriff verweigert", "Gerät belegt ...", "kein serielles Gerät", ...
// ISO-8859-15.
std::string openErrorText(int error);

} // namespace pk
