/*
 * Implements the client side of Telnet option negotiation and of the COM-port control extension
 * over a byte stream. TelnetCodec keeps per-option local and remote states, plus a parser state
 * that lasts across receive() calls. receive() splits incoming bytes into data, answers to send
 * back, and queued COM-port replies, which takeReplies() hands over. ComPortSetup builds the
 * setting commands from a ComPortLine made by comPortLineFor(). It then checks the replies against
 * them until every setting is acknowledged or one is refused.
 */
#include "serial/telnet_codec.h"

namespace pk {

using namespace telnet;

namespace {

// The longest subnegotiation kept; longer ones (never sent by a sane
// server) are skipped up to their end.
constexpr std::size_t maxSubnegotiation = 512;

// Binary, suppress-go-ahead and COM-port control are accepted in both directions; any other option
// is declined.
bool supportedLocally(unsigned char option) {
    return option == OptionBinary || option == OptionSuppressGoAhead || option == OptionComPort;
}
bool supportedRemotely(unsigned char option) {
    return option == OptionBinary || option == OptionSuppressGoAhead || option == OptionComPort;
}

std::string verb(unsigned char v, unsigned char option) {
    return std::string{char(IAC), char(v), char(option)};
}

// The names of the settings' values, as the settings window shows them.
std::string parityName(std::uint32_t v) {
    switch (v) {
    case 1: return "No";
    case 2: return "Odd";
    case 3: return "Even";
    case 4: return "Mark";
    case 5: return "Space";
    default: return std::to_string(v);
    }
}
std::string stopName(std::uint32_t v) {
    switch (v) {
    case 1: return "1";
    case 2: return "2";
    case 3: return "1.5";
    default: return std::to_string(v);
    }
}
std::string flowName(std::uint32_t v) {
    switch (v) {
    case control::NoFlowControl: return "No";
    case control::XonXoff: return "Xon/Xoff";
    case control::Hardware: return "RTS/CTS";
    default: return std::to_string(v);
    }
}

} // namespace

// Accepts only the classic rates from 50 to 115200 and 5 to 8 data bits; anything else gives no
// line.
std::optional<ComPortLine> comPortLineFor(int baudRate, int parity, int dataBits, float stopBits, int handshake) {
    static constexpr int rates[] = {50,   75,   110,  150,   300,   600,   1200,  1800,
                                    2400, 4800, 9600, 19200, 38400, 57600, 115200};
    bool rateOk = false;
    for (int r : rates) rateOk = rateOk || r == baudRate;
    if (!rateOk || dataBits < 5 || dataBits > 8) return std::nullopt;

    ComPortLine line;
    line.baudRate = static_cast<std::uint32_t>(baudRate);
    line.dataSize = static_cast<unsigned char>(dataBits);
    // Any stop-bit value other than exactly 1, 1.5 included, is sent as two.
    line.stopSize = stopBits == 1.0f ? 1 : 2;
    // Maps the index in the settings list to the wire value that parityName() reads back: index 1
    // is sent as 3, which parityName() shows as "Even".
    switch (parity) { // the settings' list: No, Even, Mark, Odd, Space
    case 1: line.parity = 3; break;
    case 2: line.parity = 4; break;
    case 3: line.parity = 2; break;
    case 4: line.parity = 5; break;
    default: line.parity = 1; break;
    }
    // Handshake 1 is also sent as no flow control; a value outside 0..3 makes the whole line
    // unsupported.
    switch (handshake) {
    case 0:
    case 1: line.flowControl = control::NoFlowControl; break;
    case 2: line.flowControl = control::Hardware; break;
    case 3: line.flowControl = control::XonXoff; break;
    default: return std::nullopt;
    }
    return line;
}

std::uint32_t ComPortReply::number() const {
    if (value.empty()) return 0;
    // A baud-rate reply carries four bytes, most significant first: the bytes 0, 0, 0x25, 0x80
    // give 9600. A shorter one falls back to its first byte, as every other reply does.
    if (command == ComPortCommand::SetBaudRate && value.size() >= 4) {
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(i)]);
        return n;
    }
    return static_cast<unsigned char>(value[0]);
}

std::string TelnetCodec::startNegotiation(bool comPort) {
    std::string out;
    // Binary and suppress-go-ahead are both offered and asked for. Marking them Requested lets
    // handleVerb() take the server's agreement without answering again.
    for (unsigned char option : {OptionBinary, OptionSuppressGoAhead}) {
        local_[option] = OptionState::Requested;
        remote_[option] = OptionState::Requested;
        out += verb(WILL, option) + verb(DO, option);
    }
    // COM-port control is only offered from this side, never asked of the server.
    if (comPort) {
        local_[OptionComPort] = OptionState::Requested;
        out += verb(WILL, OptionComPort);
    }
    return out;
}

std::string TelnetCodec::encodeData(std::string_view data) const {
    // Every IAC byte is doubled. Unless the server has agreed to receive binary, a CR not followed
    // by LF gets a NUL after it. A CR at the end of the data counts as lone.
    const bool binary = serverReceivesBinary();
    std::string out;
    out.reserve(data.size() + 8);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        out += c;
        if (static_cast<unsigned char>(c) == IAC)
            out += c;
        else if (!binary && c == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))
            out += '\0';
    }
    return out;
}

std::string TelnetCodec::comPortCommand(ComPortCommand command, std::string_view value) {
    // Frames the command as IAC SB option command value IAC SE, and doubles any IAC byte in the
    // value so it is not read as the end.
    std::string out{char(IAC), char(SB), char(OptionComPort), char(command)};
    for (char c : value) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC) out += c;
    }
    out += char(IAC);
    out += char(SE);
    return out;
}

std::string TelnetCodec::setBaudRate(std::uint32_t baud) {
    const std::string value{char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)};
    return comPortCommand(ComPortCommand::SetBaudRate, value);
}

std::string TelnetCodec::setByteValue(ComPortCommand command, unsigned char value) {
    return comPortCommand(command, std::string(1, char(value)));
}

// Only changes of state are answered, so the two sides never echo each other. A request for an
// option that is already on is ignored. One this side asked for is taken as agreement without a
// reply. Only an unasked one gets WILL/DO or WONT/DONT, and an option that is Refused is declined
// on every later DO or WILL.
void TelnetCodec::handleVerb(unsigned char v, unsigned char option, std::string& answer) {
    switch (v) {
    case DO: // the server asks us to use an option (or agrees to our WILL)
        if (local_[option] == OptionState::On) break;
        if (local_[option] == OptionState::Requested) {
            local_[option] = OptionState::On;
        } else if (supportedLocally(option) && local_[option] != OptionState::Refused) {
            local_[option] = OptionState::On;
            answer += verb(WILL, option);
        } else {
            answer += verb(WONT, option);
        }
        break;
    case DONT:
        if (local_[option] == OptionState::Requested) {
            local_[option] = OptionState::Refused;
        } else if (local_[option] == OptionState::On) {
            local_[option] = OptionState::Refused;
            answer += verb(WONT, option);
        }
        break;
    case WILL: // the server offers an option (or agrees to our DO)
        if (remote_[option] == OptionState::On) break;
        if (remote_[option] == OptionState::Requested) {
            remote_[option] = OptionState::On;
        } else if (supportedRemotely(option) && remote_[option] != OptionState::Refused) {
            remote_[option] = OptionState::On;
            answer += verb(DO, option);
        } else {
            answer += verb(DONT, option);
        }
        break;
    case WONT:
        if (remote_[option] == OptionState::Requested) {
            remote_[option] = OptionState::Refused;
        } else if (remote_[option] == OptionState::On) {
            remote_[option] = OptionState::Refused;
            answer += verb(DONT, option);
        }
        break;
    default:
        break;
    }
}

void TelnetCodec::finishSubnegotiation() {
    // A block that overflowed, one for another option, or one without a command byte is dropped.
    if (subOverflow_ || sub_.size() < 2 || static_cast<unsigned char>(sub_[0]) != OptionComPort) return;
    const auto code = static_cast<unsigned char>(sub_[1]);
    if (code < comPortReplyOffset) return; // a client command: not ours to answer
    ComPortReply reply;
    // Subtracting the offset turns the server's reply code into the command it answers, so a reply
    // compares directly with what was sent.
    reply.command = static_cast<ComPortCommand>(code - comPortReplyOffset);
    reply.value = sub_.substr(2);
    replies_.push_back(std::move(reply));
}

void TelnetCodec::receive(std::string_view bytes, std::string& data, std::string& answer) {
    // The parser state, a pending CR and a partial subnegotiation all survive between calls, so an
    // escape or block split across two reads is still decoded.
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        switch (state_) {
        case State::Data:
            if (b == IAC) {
                state_ = State::Iac;
                break;
            }
            // After a CR from a server that does not send binary, a NUL that follows is dropped;
            // any other byte ends the pending CR and is kept.
            if (carriageReturn_) {
                carriageReturn_ = false;
                if (b == 0) break; // CR NUL stands for a lone CR
            }
            data += ch;
            if (b == '\r' && !serverSendsBinary()) carriageReturn_ = true;
            break;
        case State::Iac:
            // IAC IAC stands for one literal IAC byte of data; it also ends any pending CR.
            if (b == IAC) {
                carriageReturn_ = false;
                data += ch;
                state_ = State::Data;
            } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                verb_ = b;
                state_ = State::Verb;
            } else if (b == SB) {
                sub_.clear();
                subOverflow_ = false;
                state_ = State::Sub;
            } else {
                state_ = State::Data; // NOP, GA, AYT ...: nothing to do
            }
            break;
        case State::Verb:
            handleVerb(verb_, b, answer);
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == IAC) {
                state_ = State::SubIac;
            } else if (sub_.size() < maxSubnegotiation) {
                sub_ += ch;
            } else {
                subOverflow_ = true;
            }
            break;
        case State::SubIac:
            if (b == SE) {
                finishSubnegotiation();
                state_ = State::Data;
            } else {
                // IAC IAC inside a block is one literal IAC byte of the value.
                if (b == IAC && sub_.size() < maxSubnegotiation) sub_ += ch;
                // Anything else after IAC inside a subnegotiation is a
                // protocol error; keep collecting up to the next IAC SE.
                state_ = State::Sub;
            }
            break;
        }
    }
}

std::vector<ComPortReply> TelnetCodec::takeReplies() {
    std::vector<ComPortReply> out;
    out.swap(replies_);
    return out;
}

namespace {
struct SettingInfo {
    ComPortCommand command;
    const char* label; // ISO-8859-15
};
// The settings ComPortSetup sends and checks, in this order.
const SettingInfo settingInfo[] = {
    {ComPortCommand::SetBaudRate, "Baudrate"},
    {ComPortCommand::SetDataSize, "Datenbits"},
    {ComPortCommand::SetParity, "Parit\xE4t"},
    {ComPortCommand::SetStopSize, "Stoppbits"},
    {ComPortCommand::SetControl, "Handshake"},
};
} // namespace

// Sends the five settings in settingInfo's order, then a purge of both buffers; take() does not
// check the purge's reply.
std::string ComPortSetup::commands() const {
    return TelnetCodec::setBaudRate(line_.baudRate) +
           TelnetCodec::setByteValue(ComPortCommand::SetDataSize, line_.dataSize) +
           TelnetCodec::setByteValue(ComPortCommand::SetParity, line_.parity) +
           TelnetCodec::setByteValue(ComPortCommand::SetStopSize, line_.stopSize) +
           TelnetCodec::setByteValue(ComPortCommand::SetControl, line_.flowControl) +
           TelnetCodec::setByteValue(ComPortCommand::PurgeData, purgeBoth);
}

ComPortSetup::Result ComPortSetup::take(const std::vector<ComPortReply>& replies) {
    // Once the result is Done or Refused it no longer changes, whatever replies follow.
    if (result_ != Result::Waiting) return result_;
    for (const ComPortReply& reply : replies) {
        int index = -1;
        std::uint32_t wanted = 0;
        // A captureless lambda fits the function pointer, so settings without names of their own
        // are shown as decimal numbers.
        std::string (*name)(std::uint32_t) = [](std::uint32_t v) { return std::to_string(v); };
        switch (reply.command) {
        case ComPortCommand::SetBaudRate: index = 0; wanted = line_.baudRate; break;
        case ComPortCommand::SetDataSize: index = 1; wanted = line_.dataSize; break;
        case ComPortCommand::SetParity: index = 2; wanted = line_.parity; name = parityName; break;
        case ComPortCommand::SetStopSize: index = 3; wanted = line_.stopSize; name = stopName; break;
        case ComPortCommand::SetControl: {
            // Replies to DTR/RTS commands and to state requests are not the
            // flow control's acknowledgement.
            const std::uint32_t v = reply.number();
            if (v != control::NoFlowControl && v != control::XonXoff && v != control::Hardware) continue;
            index = 4;
            wanted = line_.flowControl;
            name = flowName;
            break;
        }
        default: continue; // notifications, purge, signature
        }
        // A repeated reply for a setting that is already acknowledged is ignored, so it cannot
        // refuse that setting afterwards.
        if (acknowledged_[index]) continue;
        const std::uint32_t got = reply.number();
        if (got != wanted) {
            // Example refusal: "Baudrate 9600 (gemeldet: 4800)".
            refusal_ = std::string(settingInfo[index].label) + " " + name(wanted) + " (gemeldet: " + name(got) + ")";
            result_ = Result::Refused;
            return result_;
        }
        acknowledged_[index] = true;
    }
    // The result is Done only when all five settings are acknowledged; otherwise it stays Waiting
    // for more replies.
    bool all = true;
    for (bool a : acknowledged_) all = all && a;
    if (all) result_ = Result::Done;
    return result_;
}

// Gives the labels of the settings not yet acknowledged, joined by ", " in sending order; it is
// empty once all are in.
std::string ComPortSetup::missing() const {
    std::string out;
    for (int i = 0; i < 5; ++i) {
        if (acknowledged_[i]) continue;
        if (!out.empty()) out += ", ";
        out += settingInfo[i].label;
    }
    return out;
}

} // namespace pk
