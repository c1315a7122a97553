// The Telnet protocol with the COM port option, as spoken to network serial
// servers (ser2net, RS-232/Ethernet converters).
//
// TelnetCodec turns the byte stream of the connection into the device's
// data and back: IAC bytes inside data are doubled when sent and undoubled
// when received, option requests of the server are answered, and the
// server's COM port replies are collected. ComPortSetup is the dialogue that
// sets the line of a freshly connected port and checks that the server
// acknowledged every setting with the value asked for.
//
// Both are plain values without I/O; the connection (NetworkPort) moves the
// bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

namespace telnet {
inline constexpr unsigned char SE = 240;
inline constexpr unsigned char NOP = 241;
inline constexpr unsigned char SB = 250;
inline constexpr unsigned char WILL = 251;
inline constexpr unsigned char WONT = 252;
inline constexpr unsigned char DO = 253;
inline constexpr unsigned char DONT = 254;
inline constexpr unsigned char IAC = 255;

inline constexpr unsigned char OptionBinary = 0;
inline constexpr unsigned char OptionSuppressGoAhead = 3;
inline constexpr unsigned char OptionComPort = 44;
} // namespace telnet

// Commands of the COM port option as the client sends them; the server's
// replies carry the same command plus 100.
enum class ComPortCommand : unsigned char {
    Signature = 0,
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    NotifyLineState = 6,
    NotifyModemState = 7,
    FlowControlSuspend = 8,
    FlowControlResume = 9,
    SetLineStateMask = 10,
    SetModemStateMask = 11,
    PurgeData = 12,
};
inline constexpr unsigned char comPortReplyOffset = 100;

// Values of SetControl.
namespace control {
inline constexpr unsigned char NoFlowControl = 1;
inline constexpr unsigned char XonXoff = 2;
inline constexpr unsigned char Hardware = 3;
inline constexpr unsigned char DtrOn = 8;
inline constexpr unsigned char DtrOff = 9;
inline constexpr unsigned char RtsOn = 11;
inline constexpr unsigned char RtsOff = 12;
} // namespace control

// Values of PurgeData.
inline constexpr unsigned char purgeBoth = 3;

// The line settings in the option's own values.
struct ComPortLine {
    std::uint32_t baudRate = 9600;
    unsigned char dataSize = 8;
    unsigned char parity = 1;   // 1 none, 2 odd, 3 even, 4 mark, 5 space
    unsigned char stopSize = 1; // 1 one, 2 two, 3 one and a half
    unsigned char flowControl = control::NoFlowControl;
    bool operator==(const ComPortLine&) const = default;
};

// The line for the program's device settings (parity as the index of the
// settings' list No, Even, Mark, Odd, Space; handshake No, RTS, RTS/CTS,
// Xon/Xoff), with the same rules as for a local port: the classic baud rates
// from 50 to 115200, 5 to 8 data bits, exactly 1 stop bit or else 2, an
// unknown parity value is no parity, handshake "RTS" drives nothing. Nothing
// when a value is not supported.
std::optional<ComPortLine> comPortLineFor(int baudRate, int parity, int dataBits, float stopBits, int handshake);

// A COM port reply of the server: the client command it answers and the
// value bytes (IAC undoubled).
struct ComPortReply {
    ComPortCommand command = ComPortCommand::Signature;
    std::string value;
    // The value as a number: four bytes in network order for the baud
    // rate, otherwise the first byte; 0 when the value is empty.
    std::uint32_t number() const;
};

// The state of one side of an option.
enum class OptionState { Off, Requested, On, Refused };

class TelnetCodec {
  public:
    // The requests the client opens a connection with: binary transmission
    // and no go-ahead in both directions and, when wanted, the COM port
    // option (WILL COM-PORT-OPTION).
    std::string startNegotiation(bool comPort);

    // Data to the device as it goes on the wire: every IAC byte doubled;
    // while the server has not agreed to receive binary, a carriage return
    // not followed by a line feed is followed by NUL, as Telnet requires.
    std::string encodeData(std::string_view data) const;

    // A COM port command (IAC SB COM-PORT-OPTION command value IAC SE), the
    // value's IAC bytes doubled.
    static std::string comPortCommand(ComPortCommand command, std::string_view value);
    static std::string setBaudRate(std::uint32_t baud);
    static std::string setByteValue(ComPortCommand command, unsigned char value);

    // Takes bytes received from the server (any split is fine, a sequence
    // may continue in the next call). Data bytes are appended to `data`,
    // answers to the server's option requests to `answer` (to be sent),
    // COM port replies are kept for takeReplies().
    void receive(std::string_view bytes, std::string& data, std::string& answer);

    // The COM port replies received since the last call.
    std::vector<ComPortReply> takeReplies();

    // Whether the server agreed to the COM port option (DO COM-PORT-OPTION).
    OptionState comPortState() const { return local_[telnet::OptionComPort]; }
    // Whether the server sends binary (it answered WILL BINARY).
    bool serverSendsBinary() const { return remote_[telnet::OptionBinary] == OptionState::On; }
    bool serverReceivesBinary() const { return local_[telnet::OptionBinary] == OptionState::On; }

  private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    void handleVerb(unsigned char verb, unsigned char option, std::string& answer);
    void finishSubnegotiation();

    State state_ = State::Data;
    unsigned char verb_ = 0;
    bool carriageReturn_ = false; // a CR arrived outside binary mode
    std::string sub_;             // subnegotiation collected so far
    bool subOverflow_ = false;
    std::vector<ComPortReply> replies_;
    OptionState local_[256] = {};  // options of ours (WILL/WONT, the server answers DO/DONT)
    OptionState remote_[256] = {}; // options of the server (DO/DONT, it answers WILL/WONT)
};

// Setting the line of a freshly connected port: sends the line settings and
// a purge of both buffers, then checks the server's acknowledgements.
class ComPortSetup {
  public:
    enum class Result { Waiting, Done, Refused };

    explicit ComPortSetup(const ComPortLine& line) : line_(line) {}

    // The commands to send once the server has agreed to the option.
    std::string commands() const;

    // Takes the server's replies; Done once every line setting has been
    // acknowledged with the value asked for, Refused at the first one
    // acknowledged with another value (refusal() says which).
    Result take(const std::vector<ComPortReply>& replies);
    Result result() const { return result_; }

    // The refused setting as the user reads it: "Baudrate 115200 (gemeldet:
    // 9600)" (ISO-8859-15).
    const std::string& refusal() const { return refusal_; }
    // The settings not acknowledged yet, for the message about a server
    // that does not answer ("Baudrate, Parität").
    std::string missing() const;

  private:
    ComPortLine line_;
    bool acknowledged_[5] = {};
    Result result_ = Result::Waiting;
    std::string refusal_;
};

} // namespace pk
