// The port table's records: one PortSlot per serial device the machine has,
// with the DeviceSettings it is opened and talked to with.
#pragma once

#include <string>
#include <vector>

namespace pk {

// The parity and handshake lists of the device settings, numbered as their
// drop-downs and the files number them.
enum class Parity { None = 0, Even = 1, Mark = 2, Odd = 3, Space = 4 };
enum class Handshake { None = 0, Rts = 1, RtsCts = 2, XonXoff = 3 };

struct DeviceSettings {
    std::string settingsFile;              // file name of the *.set file last loaded or saved
    std::string deviceType;                // DEVICE
    int baudRate = 0;                      // BAUD
    Parity parity = Parity::None;          // PARITY
    int dataBits = 0;                      // DATA: 7 or 8
    float stopBits = 0;                    // STOP: 1, 1.5 or 2
    Handshake handshake = Handshake::None; // HANDSHAKE
    int inBufferSize = 0;                  // INBUFFER, bytes
    int outBufferSize = 0;                 // OUTBUFFER, bytes
    int inMaxChars = 0;                    // INMAXSIGNS
    std::string outTerminator;             // OUTTERM, the characters themselves
    std::string inTerminator;              // INTERM
    int subStrings = 0;                    // INSUBSTRINGS: 1 splits answers
    std::string subTerminator;             // INSUBTERM
    int delayShort = 0;                    // DELAYSHORT, ms before a repeated read
    int delayLong = 0;                     // DELAYLONG, ms before reading an answer
    int delayErr = 0;                      // DELAYERR, ms before error queries
    int inRetry = 0;                       // INRETRY
    int errQuery = 0;                      // ERRQUERY: 1 error queries after each command
    std::string esrQuery;                  // ERRGETSESR
    std::string errQueueQuery;             // ERRGETCMD
    std::string errQueueClear;             // ERRQUERAS
};

struct PortSlot {
    int portNumber = 0;       // the slot's index; also the serial layer's port number
    std::string deviceName;   // without "/dev/", e.g. ttyUSB0; a device elsewhere by its absolute path
    std::string tag;          // kernel-log description ("serial" or the USB text)
    int access = 0;           // 0 none, 1 group dialout, 2 read/write for everybody
    std::string accessBy;     // "no", "dialout" or the login name
    bool initialised = false; // device settings assigned
    bool isOpen = false;      // open in the serial layer
    DeviceSettings settings;
    int errStatus = 0;        // error bits of the last error query
    std::string errText;      // text of the last error-queue reply
    std::vector<char> rxBuffer; // receive buffer of inBufferSize bytes
    // The device's stable name (its /dev/serial/by-id link, else by-path),
    // empty when it has none.
    std::string stableLink;
    // Bound to the stable name: the port opens what stableLink points to
    // at that moment, whatever ttyUSB number the adapter got.
    bool bound = false;
    // A run that loses this port's device waits for it to come back.
    bool waitOnLoss = false;
};


// The device file of a port table name: "/dev/" + name, or the name itself
// when it is an absolute path (a device outside /dev, given to the runner).
inline std::string devicePathOf(const std::string& deviceName) {
    return deviceName.starts_with("/") ? deviceName : "/dev/" + deviceName;
}

} // namespace pk
