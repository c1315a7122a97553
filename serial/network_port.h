// One serial port behind a network serial server: a TCP connection, spoken
// to either with the Telnet COM port option (rfc2217://) or as a plain byte
// stream (tcp://).
//
// Connecting and setting the line take time the caller must not spend
// blocked: open() hands the waiting to a `Wait` function, which keeps the
// program's event loop running (windows repaint) until the connection is
// ready, refused, or the time is up. Afterwards the port behaves like a
// local one: write() hands bytes over without blocking (what the socket does
// not take at once is sent from the event loop), available() and read()
// serve what the server has sent, taking in whatever is waiting on the
// socket first, so the device exchange can poll as it polls a local device.
//
// A connection that breaks (the server stopped, the network gone) leaves the
// port lost: writes and reads return 0 from then on, lost() is true and
// failureText() tells the user what happened; the `lostHandler` is called
// once, from the event loop or from the call that noticed it.
#pragma once

#include "serial/network_address.h"
#include "serial/telnet_codec.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pk {

// How long the steps of opening may take, in milliseconds.
struct NetworkTimeouts {
    int connectMs = 5000;     // name lookup and TCP connection
    int negotiationMs = 3000; // the server's answers to the option and the line settings
};

// Why a network port is not (or no longer) usable.
enum class NetworkFailure {
    None,
    BadSettings,    // a line setting the option cannot express
    UnknownHost,    // the host name does not resolve
    Refused,        // nothing listens on the port
    ConnectTimeout, // no answer to the connection request
    Unreachable,    // any other reason the connection failed
    NoNegotiation,  // connected, but the server never answered the option
    OptionRefused,  // the server declines the COM port option
    NotAcknowledged,// some line settings never acknowledged
    SettingRefused, // a line setting acknowledged with another value
    Lost,           // the connection broke after it was open
};

class NetworkPort {
  public:
    // Runs the event loop until done() is true. done() is checked after
    // every event handled; the port adds the event sources it needs
    // (socket readiness, its timers) to GLib's default main context.
    using Wait = std::function<void(const std::function<bool()>& done)>;

    NetworkPort();
    ~NetworkPort();
    NetworkPort(const NetworkPort&) = delete;
    NetworkPort& operator=(const NetworkPort&) = delete;

    // Connects to the address and, for rfc2217://, negotiates the option,
    // sets the line and purges the server's buffers; input received before
    // the line was set is discarded. True when the port is ready; otherwise
    // failure() and failureText() say why and nothing stays connected.
    // `wait` may be empty: then GLib's default main context is iterated.
    bool open(const NetworkAddress& address, const ComPortLine& line, const NetworkTimeouts& timeouts,
              const Wait& wait);

    bool isOpen() const;
    bool lost() const { return failure_ == NetworkFailure::Lost; }
    NetworkFailure failure() const { return failure_; }
    // The message for the user (ISO-8859-15), empty while all is well.
    const std::string& failureText() const { return failureText_; }
    const NetworkAddress& address() const { return address_; }
    // The socket (for the port table; the port owns it), -1 when closed.
    int descriptor() const { return fd_; }

    // Closes the connection (nothing is reported).
    void close();

    // Hands the bytes over for sending, in order, IAC doubled for
    // rfc2217://. Returns the number of data bytes taken (all of them), 0
    // for empty data, on a port that is not open or lost, and when more than
    // the output limit is still waiting to be sent.
    int write(std::string_view data);

    // Bytes received and not read yet (after taking in what is waiting).
    int available();
    // Reads at most `size` received bytes; 0 when none.
    int read(char* buffer, int size);

    // DTR (dtr true) or RTS set (level 1) or cleared (0) through the
    // server. 1 when the command was sent; 0 on a raw tcp:// port (no modem
    // lines there), a port that is not open, or a lost one.
    int setLine(bool dtr, int level);

    // Called once when an open connection breaks.
    std::function<void()> lostHandler;

  private:
    struct Connect;
    void pump();
    void flushOutput();
    void fail(NetworkFailure failure, std::string text);
    void markLost(const std::string& reason);
    void removeWatches();
    void updateInputWatch();
    bool sendRaw(std::string_view bytes);
    static int onSocketReady(int fd, unsigned condition, void* self);
    static int onSocketWritable(int fd, unsigned condition, void* self);

    NetworkAddress address_;
    void* connection_ = nullptr; // GSocketConnection
    int fd_ = -1;
    bool telnet_ = false;
    bool ready_ = false;
    TelnetCodec codec_;
    std::string input_;           // received data not read yet, from inputStart_
    std::size_t inputStart_ = 0;
    std::string output_;          // bytes on the wire not sent yet
    std::vector<ComPortReply> replies_;
    unsigned inputWatch_ = 0;
    unsigned outputWatch_ = 0;
    NetworkFailure failure_ = NetworkFailure::None;
    std::string failureText_;
    std::shared_ptr<bool> alive_;
};

} // namespace pk
