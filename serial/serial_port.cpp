/*
 * Maps port numbers to open serial devices or network connections for the rest of the program.
 * Each table entry holds a descriptor, the line settings found on opening and the first error that
 * showed the device gone. serialOpen either hands a network name to openNetwork, which keeps a
 * NetworkPort in network_, or opens a terminal device non-blocking, locks it and applies
 * attributes from buildLineAttributes. Reads, writes and line changes go to the NetworkPort when
 * one exists, else to the descriptor, recording gone-errors through noteFailure for serialLost to
 * report. The destructor clears alive_ before closing everything, so loss reports still queued
 * find a dead layer.
 */
#include "serial/serial_port.h"

#include "base/text.h"

#include <glib.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pk {

namespace {

// The table starts with 16 entries; opening a number beyond it grows the table to that number plus
// 16.
constexpr int initialTableSize = 16;
constexpr int tableGrowth = 16;

// Two descriptors that name the same device file.
bool sameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    // Compared by device and inode, so two descriptors for the same node match; if either fstat
    // fails they count as different.
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void closeDescriptor(int fd) {
    if (fd >= 0) ::close(fd); // on Linux the descriptor is gone even after EINTR
}

// Errors that mean the device itself is gone (an adapter pulled out, the
// other end of a pseudo-terminal closed), not just busy for a moment.
bool meansGone(int error) { return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE; }

} // namespace

// Only these standard rates up to 115200 are known. Any other value, for example 230400, returns
// false and leaves speed untouched, which makes buildLineAttributes fail.
bool baudRateConstant(int baudRate, speed_t& speed) {
    struct Rate {
        int baud;
        speed_t constant;
    };
    static constexpr Rate rates[] = {
        {0, B0},         {50, B50},       {75, B75},       {110, B110},       {150, B150},   {300, B300},
        {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    };
    for (const Rate& r : rates) {
        if (r.baud == baudRate) {
            speed = r.constant;
            return true;
        }
    }
    return false;
}

// Builds raw-mode attributes from scratch instead of editing the device's current ones. Returns
// false for an unlisted rate, a data size outside 5 to 8 or an unknown handshake, and then leaves
// attributes untouched.
bool buildLineAttributes(int baudRate, Parity parity, int dataBits, float stopBits, Handshake handshake,
                         termios& attributes) {
    speed_t speed = B0;
    if (!baudRateConstant(baudRate, speed)) return false;

    tcflag_t size = 0;
    switch (dataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return false;
    }

    // Only exactly 1.0 gives one stop bit; 1.5 and 2 both set CSTOPB.
    tcflag_t stop = stopBits == 1.0f ? 0 : CSTOPB;

    tcflag_t parityBits = 0;
    switch (parity) {
    case Parity::Even:
        parityBits = PARENB;
        break;
    case Parity::Mark:
        // CMSPAR fixes the parity bit's value: with PARODD it is always 1 (mark), without it
        // always 0 (space).
        parityBits = PARENB | PARODD | CMSPAR;
        break;
    case Parity::Odd:
        parityBits = PARENB | PARODD;
        break;
    case Parity::Space:
        parityBits = PARENB | CMSPAR;
        break;
    default:
        break; // none
    }

    tcflag_t hardwareFlow = 0;
    tcflag_t softwareFlow = 0;
    switch (handshake) {
    case Handshake::None:
    case Handshake::Rts:
        break; // "RTS" drives nothing either
    case Handshake::RtsCts:
        hardwareFlow = CRTSCTS;
        break;
    case Handshake::XonXoff:
        // IXANY lets any received character, not only XON, restart output that XOFF stopped.
        softwareFlow = IXON | IXOFF | IXANY;
        break;
    default:
        return false;
    }

    attributes = termios{};
    // IGNPAR drops bytes with framing or parity errors. Zero output and local flags mean no output
    // processing, no echo and no canonical line editing.
    attributes.c_iflag = IGNPAR | softwareFlow;
    attributes.c_oflag = 0;
    attributes.c_lflag = 0;
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
    attributes.c_cflag = speed | size | stop | parityBits | hardwareFlow | CLOCAL | CREAD;
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    attributes.c_cc[VSTART] = 17; // XON, DC1
    attributes.c_cc[VSTOP] = 19;  // XOFF, DC3
    cfsetispeed(&attributes, speed);
    cfsetospeed(&attributes, speed);
    return true;
}

SerialPortLayer::SerialPortLayer() : ports_(initialTableSize) {}

// alive_ is cleared first, so idle callbacks that network ports have already queued do nothing
// once they run.
SerialPortLayer::~SerialPortLayer() {
    *alive_ = false;
    serialCloseAll();
}

// Closes everything, then shrinks the table back to 16 empty entries, dropping any growth.
void SerialPortLayer::serialInit() {
    serialCloseAll();
    ports_.assign(initialTableSize, Entry{});
    lastOpenError_ = 0;
}

int SerialPortLayer::descriptor(int port) const {
    if (port < 0 || port >= tableSize()) return -1;
    return ports_[static_cast<std::size_t>(port)].fd;
}

// Keeps only gone-type errors, and only the first one; a busy or passing error leaves goneError as
// it is. The method is const yet writes the entry, so ports_ must be mutable.
void SerialPortLayer::noteFailure(int port, int error) const {
    if (port >= 0 && port < tableSize() && meansGone(error)) {
        Entry& e = ports_[static_cast<std::size_t>(port)];
        if (e.goneError == 0) e.goneError = error;
    }
}

// A device already gone is only closed. Otherwise this waits up to 50 ms in 5 ms steps for the
// output queue to drain, ends exclusive mode and restores the attributes saved at open. Finally
// the entry is reset to a default Entry.
void SerialPortLayer::release(Entry& entry) {
    if (entry.fd < 0) return;
    if (entry.goneError == 0) {
        // Give the device back as it was found: not exclusive, its previous
        // line settings (after what is still being sent, briefly waited for).
        for (int waited = 0; waited < 50; waited += 5) {
            int pending = 0;
            if (ioctl(entry.fd, TIOCOUTQ, &pending) != 0 || pending <= 0) break;
            usleep(5000);
        }
        (void)ioctl(entry.fd, TIOCNXCL);
        if (entry.hasPrevious) (void)tcsetattr(entry.fd, TCSANOW, &entry.previous);
    }
    closeDescriptor(entry.fd);
    entry = Entry{};
}

NetworkPort* SerialPortLayer::network(int port) const {
    auto it = network_.find(port);
    return it == network_.end() ? nullptr : it->second.get();
}

// Erasing the map entry destroys the NetworkPort, so its descriptor in the table is only
// forgotten, never closed here.
void SerialPortLayer::release(int port) {
    if (port < 0 || port >= tableSize()) return;
    Entry& entry = ports_[static_cast<std::size_t>(port)];
    // A network port's socket belongs to its connection.
    if (network_.erase(port) > 0) entry = Entry{};
    else release(entry);
}

// Returns the connection's descriptor, or 0 with lastOpenError_ set. A bad name or line settings
// that comPortLineFor rejects give EINVAL, and a failed connect gives ECONNREFUSED, ETIMEDOUT or
// EIO by its failure kind. A message is written only for a bad name or a failed connect.
int SerialPortLayer::openNetwork(int port, std::string_view name, int baudRate, Parity parity, int dataBits,
                                 float stopBits, Handshake handshake) {
    const std::optional<NetworkAddress> address = parseNetworkAddress(name);
    const std::optional<ComPortLine> line = comPortLineFor(baudRate, static_cast<int>(parity), dataBits, stopBits, static_cast<int>(handshake));
    if (!address || !line) {
        lastOpenError_ = EINVAL;
        if (!address)
            lastOpenMessage_ = "Ung\xFCltiger Netzwerk-Port '" + std::string(name) +
                               "'!\nErwartet: rfc2217://RECHNER:PORT oder tcp://RECHNER:PORT";
        return 0;
    }
    auto connection = std::make_unique<NetworkPort>();
    if (!connection->open(*address, *line, networkTimeouts, networkWait)) {
        lastOpenError_ = connection->failure() == NetworkFailure::Refused ? ECONNREFUSED
                         : connection->failure() == NetworkFailure::ConnectTimeout ? ETIMEDOUT
                                                                                    : EIO;
        lastOpenMessage_ = connection->failureText();
        return 0;
    }
    // Told later, from the event loop: the port may be in the middle of a
    // call when it notices.
    std::weak_ptr<bool> alive = alive_;
    // The handler only queues an idle callback that owns a Report, deleted by the destroy
    // function. The weak_ptr shows whether the layer still exists when the callback runs, and
    // portLost is called only when serialLost confirms the loss.
    connection->lostHandler = [this, alive, port] {
        struct Report {
            SerialPortLayer* layer;
            std::weak_ptr<bool> alive;
            int port;
        };
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            +[](gpointer data) -> gboolean {
                auto* r = static_cast<Report*>(data);
                if (r->alive.lock() && r->layer->serialLost(r->port) && r->layer->portLost) r->layer->portLost(r->port);
                return G_SOURCE_REMOVE;
            },
            new Report{this, alive, port}, +[](gpointer data) { delete static_cast<Report*>(data); });
    };
    // Grows the table when needed, then releases whatever this number held before storing the new
    // entry.
    if (port >= tableSize()) ports_.resize(static_cast<std::size_t>(port) + tableGrowth);
    release(port);
    int fd = connection->descriptor();
    Entry entry;
    entry.fd = fd;
    ports_[static_cast<std::size_t>(port)] = entry;
    network_[port] = std::move(connection);
    lastOpenError_ = 0;
    return fd;
}

std::string SerialPortLayer::lostMessage(int port) const {
    const NetworkPort* n = network(port);
    return n && n->lost() ? n->failureText() : std::string();
}

// The buffer sizes are ignored. Returns the descriptor, which is never 0 on success, or 0 with
// lastOpenError_ set; the message is cleared so that only a network failure leaves one.
int SerialPortLayer::serialOpen(int port, std::string_view devicePath, int baudRate, Parity parity,
                                int dataBits, float stopBits, Handshake handshake, int /*inBufferSize*/,
                                int /*outBufferSize*/) {
    lastOpenMessage_.clear();
    // A network name is taken only for port numbers in range; outside the range it falls through
    // to the checks below and fails with EINVAL.
    if (port >= 0 && port <= maxPortNumber && isNetworkPortName(devicePath))
        return openNetwork(port, devicePath, baudRate, parity, dataBits, stopBits, handshake);

    termios attributes{};
    if (port < 0 || port > maxPortNumber || devicePath.empty() ||
        !buildLineAttributes(baudRate, parity, dataBits, stopBits, handshake, attributes)) {
        lastOpenError_ = EINVAL;
        return 0;
    }

    const std::string path(devicePath);
    constexpr int openFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps open
    // from waiting for carrier and makes later reads return at once.
    int fd = ::open(path.c_str(), openFlags);
    if (fd < 0 && errno == EBUSY) {
        // Re-opening the device this number holds exclusively: let the new
        // descriptor in (it takes over below).
        int held = descriptor(port);
        struct stat wanted {}, have{};
        // Only a character device whose rdev matches the held descriptor counts as the same
        // device. If the retry still fails, exclusive mode goes back onto the held descriptor, and
        // errno is kept across that ioctl for the error report.
        if (held >= 0 && ::stat(path.c_str(), &wanted) == 0 && fstat(held, &have) == 0 &&
            S_ISCHR(wanted.st_mode) && wanted.st_rdev == have.st_rdev) {
            (void)ioctl(held, TIOCNXCL);
            fd = ::open(path.c_str(), openFlags);
            int reason = errno;
            if (fd < 0) (void)ioctl(held, TIOCEXCL);
            errno = reason;
        }
    }
    if (fd < 0) {
        lastOpenError_ = errno;
        return 0;
    }
    if (!isatty(fd)) {
        // A regular file or another device: writing the commands into it
        // would pass for a device exchange.
        closeDescriptor(fd);
        lastOpenError_ = ENOTTY;
        return 0;
    }
    if (fd == 0) {
        // The caller reads 0 as failure: move the port off descriptor 0.
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        closeDescriptor(fd);
        if (moved < 0) {
            lastOpenError_ = errno;
            return 0;
        }
        fd = moved;
    }

    // The descriptor this number held before, or a negative value.
    int old = descriptor(port);
    // Each open makes a new open file description, so flock fails with EWOULDBLOCK even against a
    // lock this process holds through another descriptor.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int reason = errno;
        // Re-opening the very device this number holds: the lock is our own.
        if (old >= 0 && sameFile(fd, old)) {
            // Releasing the old entry drops its lock so the second attempt can succeed. old is
            // then -1, so that entry is not released again below.
            release(ports_[static_cast<std::size_t>(port)]);
            old = -1;
            if (flock(fd, LOCK_EX | LOCK_NB) != 0)
                reason = errno;
            else
                reason = 0;
        }
        if (reason != 0) {
            closeDescriptor(fd);
            lastOpenError_ = reason;
            return 0;
        }
    }

    // Besides the lock, which only programs that ask for it respect, the
    // terminal itself refuses further opens (except to root) while we hold it.
    (void)ioctl(fd, TIOCEXCL);
    Entry entry;
    entry.fd = fd;
    // The current attributes are saved before the new ones are applied, so release can restore
    // them; input already queued is discarded.
    entry.hasPrevious = tcgetattr(fd, &entry.previous) == 0;
    (void)tcflush(fd, TCIFLUSH);
    (void)tcsetattr(fd, TCSANOW, &attributes);

    if (port >= tableSize()) ports_.resize(static_cast<std::size_t>(port) + tableGrowth);
    // old is still set here only when it named a different device, which is closed once the new
    // one is fully set up.
    if (old >= 0) release(port);
    ports_[static_cast<std::size_t>(port)] = entry;
    lastOpenError_ = 0;
    return fd;
}

int SerialPortLayer::serialIsOpen(int port) const {
    return descriptor(port) >= 0 ? 1 : 0;
}

void SerialPortLayer::serialClose(int port) {
    if (descriptor(port) < 0) return;
    release(port);
}

void SerialPortLayer::serialCloseAll() {
    for (int port = 0; port < tableSize(); ++port) release(port);
    network_.clear();
}

// Returns the bytes written, possibly fewer than data holds, or 0 on error or empty data. EINTR is
// retried; EAGAIN returns 0 without marking the port gone.
int SerialPortLayer::serialWrite(int port, std::string_view data) {
    if (NetworkPort* n = network(port)) return n->write(data);
    int fd = descriptor(port);
    if (fd < 0 || data.empty()) return 0;
    ssize_t n;
    do {
        n = ::write(fd, data.data(), data.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) noteFailure(port, errno);
    return n < 0 ? 0 : static_cast<int>(n);
}

int SerialPortLayer::serialAvailable(int port) const {
    if (NetworkPort* n = network(port)) return n->available();
    int fd = descriptor(port);
    if (fd < 0) return 0;
    int count = 0;
    // FIONREAD gives the number of bytes waiting in the input queue.
    if (ioctl(fd, FIONREAD, &count) != 0) {
        noteFailure(port, errno);
        return 0;
    }
    return count < 0 ? 0 : count;
}

// Returns the bytes read or 0; no data and a failure both give 0, and only serialLost tells them
// apart.
int SerialPortLayer::serialRead(int port, char* buffer, int size) {
    if (NetworkPort* n = network(port)) return n->read(buffer, size);
    int fd = descriptor(port);
    if (fd < 0 || buffer == nullptr || size <= 0) return 0;
    ssize_t n;
    do {
        n = ::read(fd, buffer, static_cast<std::size_t>(size));
    } while (n < 0 && errno == EINTR);
    // Without input a non-blocking terminal says EAGAIN; end of file is a
    // hang-up: the device is gone.
    if (n == 0) noteFailure(port, EIO);
    if (n < 0) noteFailure(port, errno);
    return n < 0 ? 0 : static_cast<int>(n);
}

// Returns 1 on success and 0 otherwise. A network port gets only whether the signal is DTR, so
// every other signal acts there as RTS.
int SerialPortLayer::serialSetLine(int port, LineSignal line, int level) {
    if (NetworkPort* n = network(port)) return n->setLine(line == LineSignal::DTR, level);
    int fd = descriptor(port);
    if (fd < 0) return 0;
    // One line set or cleared by itself: no read-modify-write of the others.
    int mask = line == LineSignal::DTR ? TIOCM_DTR : TIOCM_RTS;
    if (ioctl(fd, level ? TIOCMBIS : TIOCMBIC, &mask) == 0) return 1;
    noteFailure(port, errno);
    return 0;
}

int SerialPortLayer::serialError(int /*port*/) const {
    return 0;
}

// Returns the recorded gone-error, or 0 while the device seems present. With nothing recorded yet,
// a zero-timeout poll checks for hang-up or error, which records EIO; for a network port EIO
// stands for any loss.
int SerialPortLayer::serialLost(int port) const {
    if (const NetworkPort* n = network(port)) return n->lost() ? EIO : 0;
    int fd = descriptor(port);
    if (fd < 0) return 0;
    const Entry& entry = ports_[static_cast<std::size_t>(port)];
    if (entry.goneError == 0) {
        pollfd p{fd, POLLIN, 0};
        int n;
        do {
            n = poll(&p, 1, 0);
        } while (n < 0 && errno == EINTR);
        if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) noteFailure(port, EIO);
    }
    return entry.goneError;
}

// Maps open errors to German messages. 0 gives an empty string, and unlisted errors use the
// system's strerror text passed through fromUtf8.
std::string openErrorText(int error) {
    switch (error) {
    case 0: return {};
    case ENOENT:
    case ENXIO:
    case ENODEV: return "Gerät nicht vorhanden"_l9;
    case EACCES:
    case EPERM: return "Zugriff verweigert";
    // EWOULDBLOCK is what the flock in serialOpen reports for a device another program holds
    // locked.
    case EWOULDBLOCK:
    case EBUSY: return "Gerät belegt (von einem anderen Programm geöffnet)"_l9;
    case ENOTTY: return "kein serielles Gerät"_l9;
    case EINVAL: return "Einstellung wird nicht unterstützt"_l9;
    case EIO: return "Ein-/Ausgabefehler";
    default: return fromUtf8(g_strerror(error));
    }
}

} // namespace pk
