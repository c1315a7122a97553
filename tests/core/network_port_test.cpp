// Network serial ports over real sockets on 127.0.0.1: against ser2net with
// a pseudo-terminal as its device, and against small servers of the test's
// own for the faults ser2net does not show.
#include "serial/network_port.h"
#include "tests/support/pty.h"
#include "tests/support/ser2net.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace pk {
namespace {

using namespace std::chrono;
using test::PtyPair;
using test::RecordingProxy;
using test::Ser2net;

// Skips the current test when ser2net is not on the machine; it is the first statement of each
// test that starts a ser2net server.
#define SKIP_WITHOUT_SER2NET()                                                                                 \
    if (!test::ser2netInstalled()) GTEST_SKIP() << "ser2net is not installed (scripts/build-and-test installs it)"

// Each int becomes one char, so bytes({1, 2}) is a two-byte string and values above 127 survive as
// raw bytes.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Every connection goes to loopback; the protocol defaults to RFC 2217, and tests pass RawTcp
// where they need it.
NetworkAddress local(int port, NetworkProtocol protocol = NetworkProtocol::Rfc2217) {
    return NetworkAddress{protocol, "127.0.0.1", port};
}

// The line settings used unless a test needs others: 9600 baud, 8 data bits, one stop bit, no flow
// control.
const ComPortLine line8N1{9600, 8, 1, 1, control::NoFlowControl};

// Iterates the main context (where the port's socket watches live) until
// done() or the time is up.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
    const auto until = steady_clock::now() + milliseconds(timeoutMs);
    while (!done() && steady_clock::now() < until) {
        // A non-blocking iteration plus a 1 ms sleep keeps the loop from blocking on an idle
        // context without spinning the CPU.
        g_main_context_iteration(nullptr, FALSE);
        usleep(1000);
    }
    // done() is asked once more after the deadline, so a result that arrives on the last pass
    // still counts.
    return done();
}

// Everything the port delivers within timeoutMs, until `count` bytes.
std::string readFromPort(NetworkPort& port, std::size_t count, int timeoutMs = 2000) {
    std::string got;
    spinUntil(
        [&] {
            char buffer[512];
            // Drains everything buffered on each pass, so the result can be longer than count when
            // more bytes came.
            while (port.available() > 0) {
                int n = port.read(buffer, sizeof buffer);
                got.append(buffer, static_cast<std::size_t>(n));
            }
            return got.size() >= count;
        },
        timeoutMs);
    return got;
}

// All 256 byte values in order, 0 to 255, used to check that nothing is escaped, doubled or
// dropped in either direction.
std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// A server of the test's own: accepts one connection, answers the Telnet
// requests with `greeting`, and once the client's line settings arrived
// sends `afterSettings`. Listens from construction on.
class ScriptedServer {
  public:
    // The address is value-initialised, so sin_port is 0 and the kernel picks a free port, read
    // back with getsockname; the thread starts only after port_ is set, so port() is valid as soon
    // as the constructor returns.
    ScriptedServer(std::string greeting, std::string afterSettings)
        : greeting_(std::move(greeting)), afterSettings_(std::move(afterSettings)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 1);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        // Shutting down the listener makes an accept that is still waiting for a client return on
        // Linux, so the join cannot hang; close comes after the join because serve still uses the
        // descriptor.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }

  private:
    void serve() {
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        std::string received;
        bool greeted = false, answered = false;
        const auto until = steady_clock::now() + seconds(5);
        // Polls in 50 ms steps for at most five seconds, collecting every byte received; each
        // reply goes out at most once, the first time its trigger sequence appears anywhere in the
        // collected bytes.
        while (steady_clock::now() < until) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buffer[512];
                ssize_t n = read(client, buffer, sizeof buffer);
                // End of stream from the client, or a read error, ends the session at once instead
                // of waiting out the five seconds.
                if (n <= 0) break;
                received.append(buffer, static_cast<std::size_t>(n));
            }
            if (!greeted && received.find(bytes({255, 251, 44})) != std::string::npos) {
                greeted = write(client, greeting_.data(), greeting_.size()) >= 0;
            }
            if (!answered && received.find(bytes({255, 250, 44, 12})) != std::string::npos) {
                answered = write(client, afterSettings_.data(), afterSettings_.size()) >= 0;
            }
        }
        close(client);
    }
    std::string greeting_, afterSettings_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// freeTcpPort gives a port nobody listens on, so the connect is refused at once; the open must
// fail within a second with Refused and its text, and the unopened port writes nothing.
TEST(NetworkPort, NothingListeningIsReportedAtOnce) {
    NetworkPort port;
    const auto start = steady_clock::now();
    EXPECT_FALSE(port.open(local(test::freeTcpPort()), line8N1, {}, {}));
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    EXPECT_EQ(port.failure(), NetworkFailure::Refused);
    EXPECT_NE(port.failureText().find("abgelehnt"), std::string::npos) << port.failureText();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.write("x"), 0);
}

TEST(NetworkPort, SilentServerTimesOutWhileTheEventLoopRuns) {
    // The kernel accepts the connection into the backlog; nobody ever answers.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Listens but never accepts, so the connection completes in the backlog and no byte ever comes
    // back.
    listen(listener, 4);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const int portNumber = ntohs(a.sin_port);

    // Other work of the program goes on while the port waits.
    int ticks = 0;
    // The unary plus turns the captureless lambda into the plain function pointer g_timeout_add
    // expects; the comma expression counts a tick and keeps the 20 ms timer running.
    guint ticker = g_timeout_add(
        20, +[](gpointer n) -> gboolean { return ++*static_cast<int*>(n), G_SOURCE_CONTINUE; }, &ticks);
    int waits = 0;
    // The port hands its waiting to this callback; blocking in the main context until done() keeps
    // the ticker firing during the negotiation, and waits records that the callback was used.
    NetworkPort::Wait wait = [&waits](const std::function<bool()>& done) {
        ++waits;
        while (!done()) g_main_context_iteration(nullptr, TRUE);
    };
    NetworkPort port;
    const auto start = steady_clock::now();
    EXPECT_FALSE(port.open(local(portNumber), line8N1, {2000, 400}, wait));
    const auto took = steady_clock::now() - start;
    // The timer is removed before the asserts so it can no longer write to ticks, a local of this
    // test, after the test returns.
    g_source_remove(ticker);
    // With these limits the open must give up after at least 380 ms and well before 1.5 s; ten
    // ticks of 20 ms need at least 200 ms, which shows the event loop ran while the port waited.
    EXPECT_GE(took, milliseconds(380));
    EXPECT_LT(took, milliseconds(1500));
    EXPECT_EQ(port.failure(), NetworkFailure::NoNegotiation);
    EXPECT_NE(port.failureText().find("antwortet nicht"), std::string::npos) << port.failureText();
    EXPECT_GE(waits, 1);
    EXPECT_GE(ticks, 10);

    // A raw port needs no answer: connected is open.
    NetworkPort raw;
    // Raw TCP skips negotiation, so the same silent listener is enough to open, and setLine has no
    // modem lines to set and returns 0.
    EXPECT_TRUE(raw.open(local(portNumber, NetworkProtocol::RawTcp), line8N1, {2000, 400}, {}));
    EXPECT_EQ(raw.write("ping"), 4);
    EXPECT_EQ(raw.setLine(true, 1), 0); // no modem lines on a plain socket
    close(listener);
}

TEST(NetworkPort, ServerThatRefusesOrForgetsSettings) {
    using namespace telnet;
    // The server's answers to the client's option requests; ack builds one settings answer whose
    // command number is the client's plus 100, so ack(1, …) answers command 1.
    const std::string agree = bytes({IAC, DO, 44, IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3, IAC, DO, 3});
    auto ack = [](int command, std::string value) {
        return bytes({IAC, SB, 44, 100 + command}) + value + bytes({IAC, SE});
    };
    // Answers for commands 2 to 5, shared by the cases that differ only in how command 1 is
    // answered.
    const std::string otherAcks = ack(2, "\x08") + ack(3, "\x01") + ack(4, "\x01") + ack(5, "\x01");
    struct Case {
        const char* what;
        std::string greeting, afterSettings;
        NetworkFailure failure;
        const char* text;
    };
    // In the first case the four value bytes 0x12 0xC0 read big-endian as 0x12C0 = 4800, against
    // the 0x2580 = 9600 that was asked for, so the text names both rates. The second case answers
    // only commands 1 to 3, so two settings stay unconfirmed. An empty greeting marks the server
    // that hangs up.
    const Case cases[] = {
        {"baud rate answered with another", agree, ack(1, bytes({0, 0, 0x12, 0xC0})) + otherAcks,
         NetworkFailure::SettingRefused, "Baudrate 9600 (gemeldet: 4800)"},
        {"stop bits never answered", agree, ack(1, bytes({0, 0, 0x25, 0x80})) + ack(2, "\x08") + ack(3, "\x01"),
         NetworkFailure::NotAcknowledged, "Ohne Best\xE4tigung: Stoppbits, Handshake"},
        {"option declined", bytes({IAC, DONT, 44}), "", NetworkFailure::OptionRefused, "tcp://"},
        {"connection closed at once", "", "", NetworkFailure::Unreachable, "beim \xD6" "ffnen beendet"},
        {"all acknowledged", agree, ack(1, bytes({0, 0, 0x25, 0x80})) + otherAcks, NetworkFailure::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ScriptedServer> server;
        // An empty greeting uses a bare listener instead of a ScriptedServer: its thread accepts
        // and closes at once, and the open must report Unreachable.
        if (c.greeting.empty()) {
            // A server that hangs up as soon as it has accepted.
            int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
            listen(listener, 1);
            socklen_t len = sizeof a;
            getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
            std::thread hangUp([listener] {
                int client = accept(listener, nullptr, nullptr);
                close(client);
            });
            NetworkPort port;
            EXPECT_FALSE(port.open(local(ntohs(a.sin_port)), line8N1, {2000, 1000}, {}));
            // The thread is joined before the listener is closed, because it still uses the
            // listener in accept.
            hangUp.join();
            close(listener);
            EXPECT_EQ(port.failure(), c.failure);
            EXPECT_NE(port.failureText().find(c.text), std::string::npos) << port.failureText();
            continue;
        }
        server = std::make_unique<ScriptedServer>(c.greeting, c.afterSettings);
        NetworkPort port;
        // Only the all-acknowledged case may open; its empty text always matches, since find("")
        // returns 0.
        const bool opened = port.open(local(server->port()), line8N1, {2000, 500}, {});
        EXPECT_EQ(opened, c.failure == NetworkFailure::None);
        EXPECT_EQ(port.failure(), c.failure);
        EXPECT_NE(port.failureText().find(c.text), std::string::npos) << port.failureText();
        // Closing the port lets the server's read see end of stream, so the ScriptedServer ends
        // its session early and its destructor does not wait out the five seconds.
        port.close();
    }
}

TEST(NetworkPort, Rfc2217ThroughSer2net) {
    SKIP_WITHOUT_SER2NET();
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Ser2net server(pty.slavePath(), true);
    ASSERT_TRUE(server.ok());

    NetworkPort port;
    // 19200 baud, 7 data bits, even parity, two stop bits, RTS/CTS.
    ASSERT_TRUE(port.open(local(server.port()), {19200, 7, 3, 2, control::Hardware}, {}, {}))
        << port.failureText();
    // The line settings arrive at the device (a pseudo-terminal keeps only
    // speed and stop bits; the others were acknowledged on the wire).
    termios t = pty.slaveAttributes();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);

    // Every byte value reaches the device unchanged, IAC included ...
    const std::string all = allByteValues();
    // The port must take all 256 bytes, the escaping byte included, and the device must receive
    // them unchanged.
    EXPECT_EQ(port.write(all), 256);
    EXPECT_EQ(pty.receive(256), all);
    // ... and comes back from it unchanged (ser2net doubles the IAC).
    ASSERT_TRUE(pty.send(all + "\xFF\xFF\r"));
    // 256 bytes plus two 0xFF bytes and a carriage return give 259 bytes; they must come back
    // identical, so the doubling on the wire is undone in the port, and available() of 0 shows
    // nothing extra arrived.
    EXPECT_EQ(readFromPort(port, 259), all + "\xFF\xFF\r");
    EXPECT_EQ(port.available(), 0);

    // Reopening with other settings changes the line again.
    ASSERT_TRUE(port.open(local(server.port()), {4800, 8, 1, 1, control::NoFlowControl}, {}, {}))
        << port.failureText();
    t = pty.slaveAttributes();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
}

TEST(NetworkPort, ModemLinesAreSentAsComPortCommands) {
    SKIP_WITHOUT_SER2NET();
    PtyPair pty;
    Ser2net server(pty.slavePath(), true);
    ASSERT_TRUE(server.ok());
    // The proxy sits between the port and ser2net and records what the client sent, so the raw
    // negotiation bytes can be checked.
    RecordingProxy proxy(server.port());
    NetworkPort port;
    ASSERT_TRUE(port.open(local(proxy.port()), line8N1, {}, {})) << port.failureText();
    using namespace telnet;
    // Negotiation and settings as sent.
    const std::string start = proxy.clientBytes();
    // The option offer must begin at offset 12 of the client's bytes, so exactly twelve bytes go
    // out before it.
    EXPECT_EQ(start.find(bytes({IAC, WILL, 44})), 0u + 12);
    // 0x25 0x80 read big-endian is 0x2580 = 9600, the baud rate of line8N1.
    EXPECT_NE(start.find(bytes({IAC, SB, 44, 1, 0, 0, 0x25, 0x80, IAC, SE})), std::string::npos);
    EXPECT_NE(start.find(bytes({IAC, SB, 44, 12, 3, IAC, SE})), std::string::npos);

    struct Case {
        bool dtr;
        int level;
        int value;
    };
    // Each signal and level pair must be sent as one settings command with its own value byte;
    // setLine returns 1 when it sends.
    for (const Case& c : {Case{true, 1, 8}, Case{true, 0, 9}, Case{false, 1, 11}, Case{false, 0, 12}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(port.setLine(c.dtr, c.level), 1);
        EXPECT_TRUE(proxy.waitForClientBytes(bytes({IAC, SB, 44, 5, c.value, IAC, SE})));
    }
    // Data after them still arrives (ser2net sends no answer to these).
    EXPECT_EQ(port.write("*IDN?\r"), 6);
    EXPECT_EQ(pty.receive(6), "*IDN?\r");
}

TEST(NetworkPort, RawTcpPassesDataUnchanged) {
    SKIP_WITHOUT_SER2NET();
    PtyPair pty;
    Ser2net server(pty.slavePath(), false);
    ASSERT_TRUE(server.ok());
    NetworkPort port;
    ASSERT_TRUE(port.open(local(server.port(), NetworkProtocol::RawTcp), line8N1, {}, {})) << port.failureText();
    const std::string all = allByteValues();
    EXPECT_EQ(port.write(all), 256);
    // ser2net opens the device only after the connection is accepted; until
    // then the pty reports an error instead of waiting.
    std::string received;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Asks for up to 200 ms at a time, and only for the bytes still missing, until all have
    // arrived or three seconds have passed.
    while (received.size() < all.size() && std::chrono::steady_clock::now() < until)
        received += pty.receive(all.size() - received.size(), 200);
    EXPECT_EQ(received, all);
    ASSERT_TRUE(pty.send(all));
    EXPECT_EQ(readFromPort(port, 256), all);
}

TEST(NetworkPort, ServerStoppedWhileOpen) {
    SKIP_WITHOUT_SER2NET();
    PtyPair pty;
    Ser2net server(pty.slavePath(), true);
    ASSERT_TRUE(server.ok());
    NetworkPort port;
    int lostCalls = 0;
    // Counts calls of the loss handler, which must fire exactly once.
    port.lostHandler = [&] { ++lostCalls; };
    ASSERT_TRUE(port.open(local(server.port()), line8N1, {}, {})) << port.failureText();
    ASSERT_TRUE(pty.send("1.5\r"));
    EXPECT_EQ(readFromPort(port, 4), "1.5\r");

    server.stop();
    // Noticed by the event loop, without anybody reading or writing.
    EXPECT_TRUE(spinUntil([&] { return port.lost(); }));
    EXPECT_EQ(lostCalls, 1);
    EXPECT_EQ(port.failure(), NetworkFailure::Lost);
    // The failure text must name the address as host:port.
    EXPECT_NE(port.failureText().find("127.0.0.1:" + std::to_string(server.port()) + " wurde unterbrochen"),
              std::string::npos)
        << port.failureText();
    EXPECT_FALSE(port.isOpen());
    // After the loss the port behaves as closed: writing, available and setLine all give 0, and
    // none of them calls the loss handler again.
    EXPECT_EQ(port.write("*RST\r"), 0);
    EXPECT_EQ(port.available(), 0);
    EXPECT_EQ(port.setLine(true, 1), 0);
    EXPECT_EQ(lostCalls, 1);
}

} // namespace
} // namespace pk
