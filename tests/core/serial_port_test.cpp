// The serial port layer on pseudo-terminals: the test holds the master side
// and plays the device.
#include "serial/serial_port.h"
#include "base/text.h"
#include "tests/support/pty.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pk {
namespace {

using test::PtyPair;

// Reports whether anybody opened a file while it was watched.
class OpenWatch {
  public:
    // Creates a non-blocking inotify descriptor that watches `path` for opens; if inotify_init1
    // fails, fd_ stays -1 and ok() reports false. The result of inotify_add_watch is not checked.
    explicit OpenWatch(const std::string& path) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    }
    // Closes only a descriptor that inotify_init1 actually handed out.
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // The descriptor is non-blocking, so with no queued event read returns -1 at once and this
    // gives false. A queued IN_OPEN event gives a positive count. Reading consumes the queued
    // events, so a second call reports only opens made after the first.
    bool opened() {
        char buf[4096];
        return read(fd_, buf, sizeof buf) > 0;
    }

  private:
    int fd_ = -1;
};

// Opens `port` at 9600 baud, no parity, 8 data bits, 1 stop bit, no handshake and 1024-byte
// buffers. The tests treat a result above 0 as the open descriptor and 0 as a refusal.
int open8N1(SerialPortLayer& layer, int port, const std::string& path) {
    return layer.serialOpen(port, path, 9600, Parity::None, 8, 1.0f, Handshake::None, 1024, 1024);
}

// Polls serialAvailable until `count` bytes are waiting (or 2 s passed).
int waitAvailable(SerialPortLayer& layer, int port, int count) {
    // 400 rounds of 5 ms make the 2 s limit. On timeout it still returns the current count, so the
    // caller's EXPECT_EQ prints how many bytes did arrive.
    for (int i = 0; i < 400; ++i) {
        int n = layer.serialAvailable(port);
        if (n >= count) return n;
        usleep(5000);
    }
    return layer.serialAvailable(port);
}

// Every case must be refused with EINVAL without the slave ever being opened. Each case gets a new
// layer and a new watch, so an open caused by one case cannot be blamed on another.
TEST(SerialOpen, RefusedSettingsFailBeforeTheDeviceIsTouched) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    struct Case {
        const char* what;
        int baud, parity, dataBits;
        float stopBits;
        int handshake;
    } cases[] = {
        {"134 baud", 134, 0, 8, 1, 0},       {"200 baud", 200, 0, 8, 1, 0},
        {"230400 baud", 230400, 0, 8, 1, 0}, {"negative baud", -9600, 0, 8, 1, 0},
        {"9 data bits", 9600, 0, 9, 1, 0},   {"4 data bits", 9600, 0, 4, 1, 0},
        {"handshake 4", 9600, 0, 8, 1, 4},   {"handshake -1", 9600, 0, 8, 1, -1},
    };
    for (const Case& c : cases) {
        SerialPortLayer layer;
        OpenWatch watch(pty.slavePath());
        ASSERT_TRUE(watch.ok());
        EXPECT_EQ(layer.serialOpen(0, pty.slavePath(), c.baud, Parity(c.parity), c.dataBits, c.stopBits,
                                   Handshake(c.handshake), 64, 64),
                  0)
            << c.what;
        EXPECT_FALSE(watch.opened()) << c.what << ": the device was opened";
        EXPECT_EQ(layer.serialIsOpen(0), 0) << c.what;
        EXPECT_EQ(layer.lastOpenError(), EINVAL) << c.what;
    }
    // The watch does see an open that is allowed to happen.
    SerialPortLayer layer;
    OpenWatch watch(pty.slavePath());
    EXPECT_GT(open8N1(layer, 0, pty.slavePath()), 0);
    EXPECT_TRUE(watch.opened());
}

// Both an empty path and a missing file are refused, the missing one with ENOENT. Port numbers -1
// and INT_MAX are refused as well.
TEST(SerialOpen, EmptyPathMissingDeviceAndNegativeNumberFail) {
    SerialPortLayer layer;
    EXPECT_EQ(open8N1(layer, 0, ""), 0);
    EXPECT_EQ(open8N1(layer, 0, "/nonexistent/ttyUSB9"), 0);
    EXPECT_EQ(layer.lastOpenError(), ENOENT);
    PtyPair pty;
    EXPECT_EQ(open8N1(layer, -1, pty.slavePath()), 0);
    EXPECT_EQ(open8N1(layer, 2147483647, pty.slavePath()), 0);
    // The table keeps its starting 16 entries, so refused numbers, even the largest int, never
    // grow it.
    EXPECT_EQ(layer.tableSize(), 16);
    EXPECT_EQ(layer.serialIsOpen(0), 0);
}

// Calls buildLineAttributes directly on a termios. Parity values 0 to 4 give none, even, mark, odd
// and space. Values outside the list, such as 7 and -1, fall back to no parity bits.
TEST(LineAttributes, SettingsMapToTheirTerminalBits) {
    struct Case {
        int parity;
        tcflag_t parityBits;
    } parities[] = {
        {0, 0},                        // "No"
        {1, PARENB},                   // "Even"
        {2, PARENB | PARODD | CMSPAR}, // "Mark"
        {3, PARENB | PARODD},          // "Odd"
        {4, PARENB | CMSPAR},          // "Space"
        {7, 0},                        // not in the list: none
        {-1, 0},
    };
    // Only the three parity flags are compared, so the other c_cflag bits the builder sets do not
    // matter here.
    const tcflag_t parityMask = PARENB | PARODD | CMSPAR;
    for (const Case& c : parities) {
        termios t{};
        ASSERT_TRUE(buildLineAttributes(9600, Parity(c.parity), 8, 1.0f, Handshake::None, t));
        EXPECT_EQ(t.c_cflag & parityMask, c.parityBits) << "parity " << c.parity;
    }

    termios t{};
    // 7 data bits and XonXoff at 19200 baud. The 1.5 stop bits are expected to set CSTOPB, like 2.
    // The raw line expects VMIN 1 and VTIME 0, no output processing and no local modes. VSTART 17
    // and VSTOP 19 are the usual XON and XOFF characters.
    ASSERT_TRUE(buildLineAttributes(19200, Parity::None, 7, 1.5f, Handshake::XonXoff, t));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS7));
    EXPECT_TRUE(t.c_cflag & CSTOPB) << "1.5 stop bits configure two";
    EXPECT_EQ(t.c_iflag, tcflag_t(IGNPAR | IXON | IXOFF | IXANY));
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_EQ(cfgetispeed(&t), speed_t(B19200));
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(t.c_cc[VSTART], 17);
    EXPECT_EQ(t.c_cc[VSTOP], 19);
    EXPECT_EQ(t.c_oflag, 0u);
    EXPECT_EQ(t.c_lflag, 0u);
    EXPECT_TRUE((t.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD));

    // Of the handshake values 0 to 3, only 2 sets CRTSCTS and only 3 sets IXON; 1 sets neither.
    // With 2.0 stop bits, CSTOPB is set in every case.
    struct Flow {
        int handshake;
        bool rtscts, xonxoff;
    } flows[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, false, true}};
    for (const Flow& f : flows) {
        ASSERT_TRUE(buildLineAttributes(9600, Parity::None, 8, 2.0f, Handshake(f.handshake), t));
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, f.rtscts) << "handshake " << f.handshake;
        EXPECT_EQ((t.c_iflag & IXON) != 0, f.xonxoff) << "handshake " << f.handshake;
        EXPECT_TRUE(t.c_cflag & CSTOPB);
    }
    // Baud 0 is still accepted and becomes B0. 5 data bits give CS5, and 1.0 stop bits leave
    // CSTOPB clear.
    ASSERT_TRUE(buildLineAttributes(0, Parity::None, 5, 1.0f, Handshake::None, t));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS5));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B0));
}

// Each rate listed here is accepted, while 134, 200 and 230400 are refused in the first test.
TEST(LineAttributes, EveryOfferedBaudRateIsAccepted) {
    for (int baud : {50, 75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
        termios t{};
        EXPECT_TRUE(buildLineAttributes(baud, Parity::None, 8, 1.0f, Handshake::None, t)) << baud;
    }
}

// Checks that the built attributes really reach the device: they are read back from the slave
// after the open.
TEST(SerialOpen, TheDeviceGetsTheRawLineSettings) {
    PtyPair pty;
    SerialPortLayer layer;
    // 7 is no parity of the list: the port opens without parity.
    ASSERT_GT(layer.serialOpen(0, pty.slavePath(), 115200, Parity(7), 8, 1.5f, Handshake::RtsCts, 1024, 1024),
              0);
    termios t = pty.slaveAttributes();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
}

// The descriptor the layer returns must carry close-on-exec and O_NONBLOCK.
TEST(SerialOpen, DescriptorIsNonBlockingNotInheritedAndLocked) {
    PtyPair pty;
    SerialPortLayer layer;
    int fd = open8N1(layer, 0, pty.slavePath());
    ASSERT_GT(fd, 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);

    // Another open of the device (another program, or another number of
    // this layer) is refused while the port is open.
    int other = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    // The flock attempt fails on a second open file description in this process, so the layer
    // holds an exclusive flock on the device.
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    // The child exits with 0 only if it can open the device but not lock it, which shows the lock
    // also holds across processes.
    pid_t child = fork();
    if (child == 0) {
        int c = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(c >= 0 && flock(c, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process got the lock";

    // A second number on the same device is refused with the lock's EWOULDBLOCK and stays closed.
    EXPECT_EQ(open8N1(layer, 1, pty.slavePath()), 0);
    EXPECT_EQ(layer.lastOpenError(), EWOULDBLOCK);
    EXPECT_EQ(layer.serialIsOpen(1), 0);

    // Closed, the device is free again.
    layer.serialClose(0);
    // Closing releases the layer's lock, so `other` can now take it. That in turn makes the
    // layer's next open fail, and the open only succeeds once `other` is closed.
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(open8N1(layer, 1, pty.slavePath()), 0) << "now the other holder has it";
    close(other);
    EXPECT_GT(open8N1(layer, 1, pty.slavePath()), 0);
}

// A lock taken by another holder before the open makes serialOpen return 0.
TEST(SerialOpen, DeviceLockedByAnotherProgramDoesNotOpen) {
    PtyPair pty;
    int other = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    SerialPortLayer layer;
    EXPECT_EQ(open8N1(layer, 0, pty.slavePath()), 0);
    EXPECT_EQ(layer.serialIsOpen(0), 0);
    close(other);
}

// A failed reopen keeps the old descriptor working under the number. A successful one closes the
// old descriptor (F_GETFD gives -1) and sends writes to the new device only.
TEST(SerialOpen, ReopeningANumberReplacesItsDescriptor) {
    PtyPair first, second;
    SerialPortLayer layer;
    int oldFd = open8N1(layer, 2, first.slavePath());
    ASSERT_GT(oldFd, 0);

    // A device that cannot be opened leaves the old one under the number.
    EXPECT_EQ(open8N1(layer, 2, "/nonexistent/ttyS7"), 0);
    EXPECT_EQ(layer.serialIsOpen(2), 1);
    EXPECT_EQ(layer.serialWrite(2, "A"), 1);
    EXPECT_EQ(first.receive(1), "A");

    int newFd = open8N1(layer, 2, second.slavePath());
    ASSERT_GT(newFd, 0);
    EXPECT_NE(newFd, oldFd);
    EXPECT_EQ(fcntl(oldFd, F_GETFD), -1) << "the old descriptor was not closed";
    EXPECT_EQ(layer.serialWrite(2, "B"), 1);
    EXPECT_EQ(second.receive(1), "B");
    // Nothing reaches the first device within the drain wait, so no write goes to the replaced
    // descriptor.
    EXPECT_EQ(first.drain(50), "");

    // The same device again under the same number (new settings) works:
    // its lock is the number's own.
    EXPECT_GT(layer.serialOpen(2, second.slavePath(), 2400, Parity::None, 8, 2.0f, Handshake::None, 64, 64),
              0);
    // The reopen of the same device applied its new 2400 baud instead of failing on the number's
    // own flock.
    termios now = second.slaveAttributes();
    EXPECT_EQ(cfgetospeed(&now), speed_t(B2400));
    EXPECT_EQ(layer.serialWrite(2, "C"), 1);
    EXPECT_EQ(second.receive(1), "C");
}

// The table starts at 16 entries. Opening number 40 grows it to 40 + 16 = 56, and a lower number
// leaves it at 56. Closing everything does not shrink it; only serialInit brings it back to 16.
TEST(SerialPortTable, GrowsToTheNumberPlusSixteenAndNeverShrinks) {
    PtyPair a, b;
    SerialPortLayer layer;
    EXPECT_EQ(layer.tableSize(), 16);
    ASSERT_GT(open8N1(layer, 40, a.slavePath()), 0);
    EXPECT_EQ(layer.tableSize(), 56);
    EXPECT_EQ(layer.serialIsOpen(40), 1);
    ASSERT_GT(open8N1(layer, 3, b.slavePath()), 0);
    EXPECT_EQ(layer.tableSize(), 56);
    layer.serialCloseAll();
    EXPECT_EQ(layer.tableSize(), 56);
    EXPECT_EQ(layer.serialIsOpen(40), 0);
    EXPECT_EQ(layer.serialIsOpen(3), 0);
    // A refused open does not grow it.
    EXPECT_EQ(open8N1(layer, 100, "/nonexistent/ttyS0"), 0);
    EXPECT_EQ(layer.tableSize(), 56);
    layer.serialInit();
    EXPECT_EQ(layer.tableSize(), 16);
}

TEST(SerialIo, BytesPassUnchangedBothWays) {
    PtyPair pty;
    SerialPortLayer layer;
    ASSERT_GT(open8N1(layer, 0, pty.slavePath()), 0);

    // The explicit length 20 keeps the embedded NUL: 11 + 2 + 2 + 4 high and control bytes + 1 =
    // 20, so only the "e" of "end" is sent. The literal is split so that "e" is not read as part
    // of the \x7F escape.
    const std::string sent("MEAS:VOLT? \xA4\xE4\r\n\x00\x11\x13\x7F"
                           "end",
                           20);
    EXPECT_EQ(layer.serialWrite(0, sent), static_cast<int>(sent.size()));
    EXPECT_EQ(pty.receive(sent.size()), sent);
    EXPECT_EQ(pty.drain(50), "") << "something was appended";

    // 9 characters, CR LF, and 3 more bytes including a NUL make 14.
    const std::string answer("+1.25E+00\r\n\xD6\x00x", 14);
    ASSERT_TRUE(pty.send(answer));
    EXPECT_EQ(waitAvailable(layer, 0, static_cast<int>(answer.size())), static_cast<int>(answer.size()));
    char buf[64];
    // A read of 4 bytes leaves 14 - 4 = 10 waiting. The loop below then takes them one byte at a
    // time until a read returns 0.
    EXPECT_EQ(layer.serialRead(0, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "+1.2");
    EXPECT_EQ(layer.serialAvailable(0), static_cast<int>(answer.size()) - 4);
    std::string rest;
    for (int n; (n = layer.serialRead(0, buf, 1)) > 0;)
        rest.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(rest, answer.substr(4));
}

TEST(SerialIo, NothingToDoGivesZeroAtOnce) {
    PtyPair pty;
    SerialPortLayer layer;
    ASSERT_GT(open8N1(layer, 0, pty.slavePath()), 0);
    char buf[16];
    // A silent device: nothing waiting, a read returns at once.
    EXPECT_EQ(layer.serialAvailable(0), 0);
    EXPECT_EQ(layer.serialRead(0, buf, sizeof buf), 0);
    EXPECT_EQ(layer.serialRead(0, buf, 0), 0);
    // A zero length or a null buffer returns 0 rather than reading.
    EXPECT_EQ(layer.serialRead(0, nullptr, 8), 0);
    // An empty text writes nothing.
    EXPECT_EQ(layer.serialWrite(0, ""), 0);
    EXPECT_EQ(pty.drain(50), "");
    EXPECT_EQ(layer.serialError(0), 0);

    // Numbers that are not open, closed or outside the table.
    for (int port : {1, 15, 16, 1000, -1}) {
        EXPECT_EQ(layer.serialIsOpen(port), 0) << port;
        EXPECT_EQ(layer.serialAvailable(port), 0) << port;
        EXPECT_EQ(layer.serialRead(port, buf, sizeof buf), 0) << port;
        EXPECT_EQ(layer.serialWrite(port, "x"), 0) << port;
        EXPECT_EQ(layer.serialSetLine(port, LineSignal::DTR, 1), 0) << port;
        layer.serialClose(port);
    }
    layer.serialClose(0);
    EXPECT_EQ(layer.serialIsOpen(0), 0);
    EXPECT_EQ(layer.serialWrite(0, "x"), 0);
    EXPECT_EQ(layer.serialAvailable(0), 0);
}

TEST(SerialIo, DeviceWithoutModemLinesLeavesThemAlone) {
    // Pseudo-terminals have no modem lines: nothing is set, nothing breaks.
    PtyPair pty;
    SerialPortLayer layer;
    ASSERT_GT(open8N1(layer, 0, pty.slavePath()), 0);
    // On a pty both line changes return 0, yet the port stays open and writes still arrive.
    EXPECT_EQ(layer.serialSetLine(0, LineSignal::DTR, 0), 0);
    EXPECT_EQ(layer.serialSetLine(0, LineSignal::RTS, 1), 0);
    EXPECT_EQ(layer.serialIsOpen(0), 1);
    EXPECT_EQ(layer.serialWrite(0, "ok"), 2);
    EXPECT_EQ(pty.receive(2), "ok");
}

// "half" is sent before the unplug, so the loop does not check the read's result. After three
// rounds nothing is left and the read gives 0.
TEST(SerialIo, UnpluggedDeviceMakesEveryCallReturnZero) {
    PtyPair pty;
    SerialPortLayer layer;
    ASSERT_GT(open8N1(layer, 0, pty.slavePath()), 0);
    ASSERT_TRUE(pty.send("half"));
    pty.unplug();

    char buf[16];
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(layer.serialWrite(0, "*IDN?\r"), 0);
        EXPECT_EQ(layer.serialAvailable(0), 0);
        layer.serialRead(0, buf, sizeof buf); // may still hand out what had arrived
        EXPECT_EQ(layer.serialSetLine(0, LineSignal::RTS, 1), 0);
    }
    EXPECT_EQ(layer.serialRead(0, buf, sizeof buf), 0);
    EXPECT_EQ(layer.serialIsOpen(0), 1) << "the number stays open until the caller closes it";
    layer.serialClose(0);
    EXPECT_EQ(layer.serialIsOpen(0), 0);
}

// A regular temporary file and /dev/null are both refused with ENOTTY.
TEST(SerialOpen, OnlyTerminalsOpen) {
    char pattern[] = "/tmp/parlotek-port-XXXXXX";
    int file = mkstemp(pattern);
    ASSERT_GE(file, 0);
    close(file);
    for (const char* path : {static_cast<const char*>(pattern), "/dev/null"}) {
        SerialPortLayer layer;
        EXPECT_EQ(open8N1(layer, 0, path), 0) << path;
        EXPECT_EQ(layer.lastOpenError(), ENOTTY) << path;
        EXPECT_EQ(layer.serialIsOpen(0), 0) << path;
    }
    struct stat info {};
    ASSERT_EQ(stat(pattern, &info), 0);
    // Size 0 shows that the refused open wrote nothing into the regular file.
    EXPECT_EQ(info.st_size, 0) << "something was written into the file";
    unlink(pattern);
    // openErrorText turns the errno values seen above into the texts shown to the user.
    EXPECT_EQ(openErrorText(ENOTTY), "kein serielles Gerät"_l9);
    EXPECT_EQ(openErrorText(ENOENT), "Gerät nicht vorhanden"_l9);
    EXPECT_EQ(openErrorText(EACCES), "Zugriff verweigert");
    EXPECT_EQ(openErrorText(EWOULDBLOCK), "Gerät belegt (von einem anderen Programm geöffnet)"_l9);
}

// Another descriptor first puts the device into canonical mode with echo at 1200 baud. The layer's
// open must set TIOCEXCL and a raw 9600 line.
TEST(SerialOpen, HeldExclusivelyAndGivenBackAsItWas) {
    PtyPair pty;
    // The device as another program left it: 1200 baud, line editing, echo.
    int before = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(before, 0);
    termios cooked{};
    ASSERT_EQ(tcgetattr(before, &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO;
    cfsetispeed(&cooked, B1200);
    cfsetospeed(&cooked, B1200);
    ASSERT_EQ(tcsetattr(before, TCSANOW, &cooked), 0);

    SerialPortLayer layer;
    ASSERT_GT(open8N1(layer, 0, pty.slavePath()), 0);
    int exclusive = 0;
    ASSERT_EQ(ioctl(before, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1) << "the terminal is not held exclusively";
    termios t = pty.slaveAttributes();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_FALSE(t.c_lflag & ICANON);

    // Re-opening the same number on the same device works despite it.
    ASSERT_GT(open8N1(layer, 0, pty.slavePath()), 0);

    // Closing clears exclusive mode and restores 1200 baud with ICANON and ECHO. So the settings
    // saved at the first open survive the reopen of the same number, which happened while the line
    // was already raw.
    layer.serialClose(0);
    ASSERT_EQ(ioctl(before, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    t = pty.slaveAttributes();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B1200)) << "the previous line settings were not restored";
    EXPECT_TRUE(t.c_lflag & ICANON);
    EXPECT_TRUE(t.c_lflag & ECHO);
    close(before);
}

// serialLost gives 0 for a silent port and for an unopened number. It reports EIO right after the
// unplug, before any read or write, and keeps reporting it after a failed write; after serialClose
// it is 0 again.
TEST(SerialIo, AGoneDeviceIsToldFromASilentOne) {
    PtyPair pty;
    SerialPortLayer layer;
    ASSERT_GT(open8N1(layer, 0, pty.slavePath()), 0);
    char buf[16];
    // Silent: nothing to read, nothing wrong.
    EXPECT_EQ(layer.serialRead(0, buf, sizeof buf), 0);
    EXPECT_EQ(layer.serialAvailable(0), 0);
    EXPECT_EQ(layer.serialLost(0), 0);
    EXPECT_EQ(layer.serialLost(7), 0) << "a number that is not open";

    // Gone: seen at once, before any read or write, and it stays so.
    pty.unplug();
    EXPECT_EQ(layer.serialLost(0), EIO);
    EXPECT_EQ(layer.serialWrite(0, "*IDN?\r"), 0);
    EXPECT_EQ(layer.serialLost(0), EIO);
    layer.serialClose(0);
    EXPECT_EQ(layer.serialLost(0), 0);

    // A write that fails shows it as well.
    PtyPair second;
    // The second device is only seen as gone through the failed write, so here serialLost is only
    // required to be nonzero.
    ASSERT_GT(open8N1(layer, 1, second.slavePath()), 0);
    second.unplug();
    EXPECT_EQ(layer.serialWrite(1, "x"), 0);
    EXPECT_NE(layer.serialLost(1), 0);
}

// serialInit closes port 5, so its descriptor becomes invalid. The port is then reopened so that
// the layer's destructor has an open port to close when the block ends.
TEST(SerialPortLayer, InitAndDestructionCloseEveryPort) {
    PtyPair pty;
    int fd = -1;
    {
        SerialPortLayer layer;
        fd = open8N1(layer, 5, pty.slavePath());
        ASSERT_GT(fd, 0);
        layer.serialInit();
        EXPECT_EQ(layer.serialIsOpen(5), 0);
        EXPECT_EQ(fcntl(fd, F_GETFD), -1);
        fd = open8N1(layer, 5, pty.slavePath());
        ASSERT_GT(fd, 0);
    }
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the destructor left the port open";
}

} // namespace
} // namespace pk
