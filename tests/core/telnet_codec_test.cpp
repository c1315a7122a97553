// Network port names and the Telnet COM port protocol, without a network.
#include "serial/network_address.h"
#include "serial/telnet_codec.h"

#include <gtest/gtest.h>

namespace pk {
namespace {

// Builds a byte string from integers so wire sequences can be written with the telnet constants.
// Each value becomes one char, so IAC becomes the byte 0xFF.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Accepted forms are the scheme rfc2217 or tcp in any letter case, then host, colon and a port
// from 1 to 65535, with at most a trailing slash. An IPv6 host needs brackets, which the parsed
// host drops. A missing host or port, port 0 or 65536, letters in the port, a space in the host, a
// path, missing brackets and any other scheme all fail.
TEST(NetworkAddress, NamesThatAreAndAreNotNetworkPorts) {
    struct Case {
        const char* name;
        bool valid;
        NetworkProtocol protocol;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"rfc2217://rack3:4001", true, NetworkProtocol::Rfc2217, "rack3", 4001},
        {"RFC2217://10.0.0.7:2001/", true, NetworkProtocol::Rfc2217, "10.0.0.7", 2001},
        {"tcp://127.0.0.1:65535", true, NetworkProtocol::RawTcp, "127.0.0.1", 65535},
        {"tcp://[::1]:7000", true, NetworkProtocol::RawTcp, "::1", 7000},
        {"rfc2217://rack3", false, {}, "", 0},
        {"rfc2217://:4001", false, {}, "", 0},
        {"rfc2217://rack3:0", false, {}, "", 0},
        {"rfc2217://rack3:65536", false, {}, "", 0},
        {"rfc2217://rack3:40x1", false, {}, "", 0},
        {"rfc2217://rack 3:4001", false, {}, "", 0},
        {"rfc2217://rack3:4001/dev", false, {}, "", 0},
        {"tcp://::1:7000", false, {}, "", 0},
        {"tcp://[::1]7000", false, {}, "", 0},
        {"ttyUSB0", false, {}, "", 0},
        {"telnet://rack3:23", false, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<NetworkAddress> a = parseNetworkAddress(c.name);
        // ASSERT ends this case when validity differs, so the fields of an empty optional are
        // never read.
        ASSERT_EQ(a.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(a->protocol, c.protocol);
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
    }
    // A malformed network name is still no local device.
    EXPECT_TRUE(isNetworkPortName("rfc2217://rack3"));
    EXPECT_FALSE(isNetworkPortName("ttyS0"));
    // The display name drops the scheme but keeps the brackets of an IPv6 host. A local device
    // name comes back unchanged.
    EXPECT_EQ(portDisplayName("rfc2217://rack3:4001"), "rack3:4001");
    EXPECT_EQ(portDisplayName("tcp://[::1]:7000"), "[::1]:7000");
    EXPECT_EQ(portDisplayName("ttyUSB0"), "ttyUSB0");
    // name() gives the scheme in lower case, the host as written and no trailing slash.
    EXPECT_EQ(parseNetworkAddress("RFC2217://Rack3:4001/")->name(), "rfc2217://Rack3:4001");
}

// comPortLineFor maps the given indexes to the values sent over the COM port option. Parity 0 to 4
// gives 1, 3, 4, 2, 5, and any other index gives 1. Stop bits 1.5 are sent as 2. Handshake 0 and 1
// give no flow control, 2 gives hardware and 3 gives XON/XOFF. Baud 134, 0 or 230400, nine data
// bits or handshake 4 give no line.
TEST(ComPortLine, DeviceSettingsInTheOptionsValues) {
    struct Case {
        int baud, parity, data;
        float stop;
        int handshake;
        bool ok;
        ComPortLine line;
    };
    const Case cases[] = {
        {9600, 0, 8, 1.0f, 0, true, {9600, 8, 1, 1, control::NoFlowControl}},
        {19200, 1, 7, 2.0f, 2, true, {19200, 7, 3, 2, control::Hardware}}, // Even, RTS/CTS
        {115200, 2, 8, 1.5f, 3, true, {115200, 8, 4, 2, control::XonXoff}}, // Mark; 1.5 as two
        {300, 3, 8, 1.0f, 1, true, {300, 8, 2, 1, control::NoFlowControl}}, // Odd; "RTS" drives nothing
        {1200, 4, 5, 1.0f, 0, true, {1200, 5, 5, 1, control::NoFlowControl}}, // Space
        {9600, 7, 8, 1.0f, 0, true, {9600, 8, 1, 1, control::NoFlowControl}}, // unknown parity: none
        {134, 0, 8, 1.0f, 0, false, {}},
        {0, 0, 8, 1.0f, 0, false, {}},
        {230400, 0, 8, 1.0f, 0, false, {}},
        {9600, 0, 9, 1.0f, 0, false, {}},
        {9600, 0, 8, 1.0f, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " " << c.parity << " " << c.data << " " << c.stop << " "
                                        << c.handshake);
        std::optional<ComPortLine> line = comPortLineFor(c.baud, c.parity, c.data, c.stop, c.handshake);
        ASSERT_EQ(line.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*line, c.line);
        }
    }
}

// Each COM port command is IAC SB 44 command value IAC SE, where 44 is the option.
// startNegotiation asks for options 0 and 3 in both directions and offers 44.
TEST(TelnetCodec, CommandsOnTheWire) {
    using namespace telnet;
    TelnetCodec codec;
    EXPECT_EQ(codec.startNegotiation(true),
              bytes({IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3, IAC, DO, 3, IAC, WILL, 44}));
    // 115200 = 00 01 C2 00; a value byte 255 is doubled inside the command.
    EXPECT_EQ(TelnetCodec::setBaudRate(115200), bytes({IAC, SB, 44, 1, 0, 1, 0xC2, 0, IAC, SE}));
    // 0xFF00FF is sent big-endian as 00 FF 00 FF. Each FF is doubled, so the command grows from 10
    // to 12 bytes.
    EXPECT_EQ(TelnetCodec::setBaudRate(0xFF00FF), bytes({IAC, SB, 44, 1, 0, IAC, IAC, 0, IAC, IAC, IAC, SE}));
    EXPECT_EQ(TelnetCodec::setByteValue(ComPortCommand::SetControl, control::DtrOn),
              bytes({IAC, SB, 44, 5, 8, IAC, SE}));
    // commands() sends baud rate, data size, parity, stop size and control in that order, then
    // command 12 with value 3.
    EXPECT_EQ(ComPortSetup({9600, 7, 3, 2, control::Hardware}).commands(),
              TelnetCodec::setBaudRate(9600) + bytes({IAC, SB, 44, 2, 7, IAC, SE}) +
                  bytes({IAC, SB, 44, 3, 3, IAC, SE}) + bytes({IAC, SB, 44, 4, 2, IAC, SE}) +
                  bytes({IAC, SB, 44, 5, 3, IAC, SE}) + bytes({IAC, SB, 44, 12, 3, IAC, SE}));
}

TEST(TelnetCodec, DataKeepsEveryByteBothWays) {
    using namespace telnet;
    TelnetCodec codec;
    codec.startNegotiation(true);
    std::string data, answer;
    // Before the server agreed to binary, a lone CR is sent as CR NUL.
    EXPECT_EQ(codec.encodeData("A\rB\r\n\r"), std::string("A\r\0B\r\n\r\0", 8));
    // DO 0 and WILL 0 turn binary on in both directions, and DO 44 accepts the COM port option.
    // All three only confirm our own requests.
    codec.receive(bytes({IAC, DO, 0, IAC, WILL, 0, IAC, DO, 3, IAC, WILL, 3, IAC, DO, 44}), data, answer);
    EXPECT_TRUE(codec.serverReceivesBinary());
    EXPECT_TRUE(codec.serverSendsBinary());
    EXPECT_EQ(codec.comPortState(), OptionState::On);
    EXPECT_EQ(answer, ""); // answers to our own requests need no answer
    EXPECT_EQ(data, "");

    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
        return s;
    }();
    const std::string wire = codec.encodeData(all);
    EXPECT_EQ(wire.size(), 257u); // only the IAC is doubled in binary mode
    // Received in pieces of every size, split inside IAC IAC and inside
    // commands, the data comes back exactly.
    const std::string stream = wire + bytes({IAC, SB, 44, 107, 0x30, IAC, SE}) + wire + bytes({IAC, NOP});
    // Two copies of the data enclose a COM port notification (command 107) and a trailing NOP. The
    // stream is fed in the listed piece sizes, so IAC pairs and commands are cut at every possible
    // place.
    for (std::size_t piece : {1u, 2u, 3u, 7u, 256u, 1000u}) {
        SCOPED_TRACE(piece);
        TelnetCodec receiver;
        receiver.startNegotiation(true);
        // Only the server's binary offer arrives before the data. The answer bytes are not
        // examined.
        receiver.receive(bytes({IAC, WILL, 0}), data, answer);
        std::string got;
        // receive appends decoded data to got and carries an unfinished IAC sequence over to the
        // next call.
        for (std::size_t at = 0; at < stream.size(); at += piece)
            receiver.receive(std::string_view(stream).substr(at, piece), got, answer);
        EXPECT_EQ(got, all + all);
        // The NOP and the data produce no reply, so the notification must be the only one
        // collected.
        std::vector<ComPortReply> replies = receiver.takeReplies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].command, ComPortCommand::NotifyModemState);
    }
}

// A request we never made is refused with the opposite verb: WILL gets DONT and DO gets WONT. A
// refusal of something already off, a confirmation of our own request or a repeated agreement gets
// no answer. A withdrawn option that was on is acknowledged, and an offer of option 44 is
// accepted.
TEST(TelnetCodec, AnswersTheServersRequests) {
    using namespace telnet;
    struct Case {
        const char* what;
        std::string received;
        std::string answer;
    };
    const Case cases[] = {
        {"echo offered: refused", bytes({IAC, WILL, 1}), bytes({IAC, DONT, 1})},
        {"terminal type asked: refused", bytes({IAC, DO, 24}), bytes({IAC, WONT, 24})},
        {"refusal of what we never had: no answer", bytes({IAC, DONT, 24, IAC, WONT, 1}), ""},
        {"our request agreed: no answer", bytes({IAC, DO, 0, IAC, WILL, 3}), ""},
        {"agreed twice: no answer the second time", bytes({IAC, DO, 44, IAC, DO, 44}), ""},
        {"binary withdrawn after it was on", bytes({IAC, WILL, 0, IAC, WONT, 0}), bytes({IAC, DONT, 0})},
        {"the server offers the option itself", bytes({IAC, WILL, 44}), bytes({IAC, DO, 44})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelnetCodec codec;
        codec.startNegotiation(true);
        std::string data, answer;
        codec.receive(c.received, data, answer);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(data, "");
    }
    TelnetCodec refused;
    refused.startNegotiation(true);
    std::string data, answer;
    // DONT 44 refuses the offered COM port option, and the codec keeps that as its state.
    refused.receive(bytes({IAC, DONT, 44}), data, answer);
    EXPECT_EQ(refused.comPortState(), OptionState::Refused);

    // Outside binary mode CR NUL stands for CR; CR LF stays.
    TelnetCodec text;
    // No negotiation has run, so the codec works in text mode. A CR NUL split across two calls
    // still gives one CR, and data accumulates across both calls.
    text.receive(std::string("a\r\0b\r\nc\r", 8), data, answer);
    text.receive(std::string("\0d", 2), data, answer);
    EXPECT_EQ(data, "a\rb\r\nc\rd");
}

ComPortReply reply(ComPortCommand command, std::string value) {
    return ComPortReply{command, std::move(value)};
}

// ComPortSetup gathers answers across take() calls and compares them with the requested line:
// 19200 baud, 7 data bits, parity value 3, two stop bits and no flow control. Answers such as
// purge and modem state neither complete nor refuse anything.
TEST(ComPortSetup, ChecksTheAcknowledgements) {
    const ComPortLine line{19200, 7, 3, 2, control::NoFlowControl};
    // 00 00 4B 00 is 19200. SetControl 8 answers a DTR command, so the handshake is still missing
    // afterwards.
    const std::vector<ComPortReply> good = {
        reply(ComPortCommand::PurgeData, "\x03"),
        reply(ComPortCommand::SetBaudRate, bytes({0, 0, 0x4B, 0})),
        reply(ComPortCommand::NotifyModemState, "\x30"),
        reply(ComPortCommand::SetDataSize, "\x07"),
        reply(ComPortCommand::SetParity, "\x03"),
        reply(ComPortCommand::SetControl, "\x08"), // a DTR answer is no flow control answer
        reply(ComPortCommand::SetStopSize, "\x02"),
    };
    ComPortSetup setup(line);
    EXPECT_EQ(setup.take(good), ComPortSetup::Result::Waiting);
    EXPECT_EQ(setup.missing(), "Handshake");
    // The second call completes the set, which shows that earlier answers are kept.
    EXPECT_EQ(setup.take({reply(ComPortCommand::SetControl, "\x01")}), ComPortSetup::Result::Done);

    struct Refusal {
        ComPortReply answer;
        const char* text;
    };
    // Each refusal names the setting, the requested value and the reported one; 00 00 25 80 is
    // 9600. One wrong answer gives Refused while all other answers are still missing.
    const Refusal refusals[] = {
        {reply(ComPortCommand::SetBaudRate, bytes({0, 0, 0x25, 0x80})), "Baudrate 19200 (gemeldet: 9600)"},
        {reply(ComPortCommand::SetParity, "\x01"), "Parit\xE4t Even (gemeldet: No)"},
        {reply(ComPortCommand::SetStopSize, "\x01"), "Stoppbits 2 (gemeldet: 1)"},
        {reply(ComPortCommand::SetControl, "\x03"), "Handshake No (gemeldet: RTS/CTS)"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        ComPortSetup refused(line);
        EXPECT_EQ(refused.take({r.answer}), ComPortSetup::Result::Refused);
        EXPECT_EQ(refused.refusal(), r.text);
    }
    // With no answers, missing() lists all five settings in the order their commands are sent.
    ComPortSetup silent(line);
    EXPECT_EQ(silent.take({}), ComPortSetup::Result::Waiting);
    EXPECT_EQ(silent.missing(), "Baudrate, Datenbits, Parit\xE4t, Stoppbits, Handshake");
}

} // namespace
} // namespace pk
