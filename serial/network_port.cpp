/*
 * Connects a serial port to a network port server, as raw TCP or as Telnet with the RFC 2217 COM
 * port option. open() starts an asynchronous GIO connection but waits for its result, through the
 * caller's Wait function or nested main-loop iterations; for Telnet it then negotiates the option
 * and sends the line settings, each step bounded by a timeout. Afterwards the socket is used
 * without blocking: pump() drains it into input_, decoding Telnet and collecting replies, and
 * output is queued in output_ and flushed as the socket accepts it, each driven by a GLib fd
 * watch. Errors become a NetworkFailure with a German message, and a loss of the connection after
 * a successful open calls lostHandler once.
 */
#include "serial/network_port.h"

#include "base/text.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace pk {

namespace {

// Received data kept unread before the socket is left alone (the server
// then waits), and bytes waiting to be sent before writes are refused.
constexpr std::size_t inputLimit = 1u << 20;
// A write is refused whole while more than 1 MiB is queued; the input limit works by removing the
// read watch, so the server is slowed by the kernel's buffers filling.
constexpr std::size_t outputLimit = 1u << 20;

void runWait(const NetworkPort::Wait& wait, const std::function<bool()>& done) {
    // Without a Wait function, the default context is iterated, blocking until some event, until
    // done() holds.
    if (wait)
        wait(done);
    else
        while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// Waits until done() or the time is up; returns done().
bool waitFor(const NetworkPort::Wait& wait, int ms, const std::function<bool()>& done) {
    bool timedOut = false;
    // A zero or negative time becomes 1 ms, so the wait always ends.
    const guint timer = g_timeout_add(
        static_cast<guint>(ms > 0 ? ms : 1),
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut);
    runWait(wait, [&] { return timedOut || done(); });
    // A fired timer has already been removed by returning G_SOURCE_REMOVE; one still pending must
    // go now, as it writes to timedOut on this stack.
    if (!timedOut) g_source_remove(timer);
    // Checked again, so a result that arrived together with the timeout still counts.
    return done();
}

std::string seconds(int ms) {
    // Rounded to tenths with a decimal comma: 2549 ms gives "2,5 s", 3000 gives "3 s", 1040 gives
    // "1 s".
    const int tenths = (ms + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "," + std::to_string(tenths % 10) : "") + " s";
}

} // namespace

// Shared between open() and the connect callback; the callback's heap-held shared_ptr keeps it
// alive until the callback runs.
struct NetworkPort::Connect {
    bool finished = false;
    GSocketConnection* connection = nullptr;
    GError* error = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    ~Connect() {
        if (connection) g_object_unref(connection);
        if (error) g_error_free(error);
        g_object_unref(cancellable);
    }
};

// alive_ is a flag that callbacks copy, so after calling out they can see whether the port was
// destroyed meanwhile.
NetworkPort::NetworkPort() : alive_(std::make_shared<bool>(true)) {}

NetworkPort::~NetworkPort() {
    *alive_ = false;
    close();
}

bool NetworkPort::isOpen() const {
    // A lost port keeps ready_, so it is no longer open, while read() and available(), which check
    // only ready_, still hand out what arrived before the loss.
    return ready_ && failure_ == NetworkFailure::None;
}

void NetworkPort::fail(NetworkFailure failure, std::string text) {
    failure_ = failure;
    failureText_ = std::move(text);
}

bool NetworkPort::open(const NetworkAddress& address, const ComPortLine& line, const NetworkTimeouts& timeouts,
                       const Wait& wait) {
    close();
    address_ = address;
    failure_ = NetworkFailure::None;
    failureText_.clear();
    telnet_ = address.protocol == NetworkProtocol::Rfc2217;
    // Each connection starts with a fresh Telnet codec state.
    codec_ = TelnetCodec{};
    const std::string where = address.hostAndPort();

    // Name lookup and connection, in the background of the event loop.
    auto state = std::make_shared<Connect>();
    GSocketClient* client = g_socket_client_new();
    GSocketConnectable* target = g_network_address_new(address.host.c_str(), static_cast<guint16>(address.port));
    g_socket_client_connect_async(
        client, target, state->cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* holder = static_cast<std::shared_ptr<Connect>*>(data);
            Connect& c = **holder;
            c.connection = g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &c.error);
            c.finished = true;
            delete holder;
        },
        new std::shared_ptr<Connect>(state));
    g_object_unref(target);
    g_object_unref(client);

    if (!waitFor(wait, timeouts.connectMs, [&] { return state->finished; })) {
        // After a timeout the connect is cancelled, and the wait goes on until the callback has
        // run, so the callback never finds state half used.
        g_cancellable_cancel(state->cancellable);
        runWait(wait, [&] { return state->finished; });
        fail(NetworkFailure::ConnectTimeout,
             "Keine Verbindung zu "_l9 + where + "!\nDer Rechner antwortet nicht (keine Antwort nach "_l9 +
                 seconds(timeouts.connectMs) + ")."_l9);
        return false;
    }
    if (!state->connection) {
        const GError* e = state->error;
        const std::string reason = e ? fromUtf8(e->message) : std::string();
        // Errors are sorted into unknown host (a resolver error), refused, timed out and anything
        // else, whose message is passed on.
        if (e && e->domain == G_RESOLVER_ERROR)
            fail(NetworkFailure::UnknownHost, "Der Rechner '"_l9 + address.host +
                                                  "' ist nicht bekannt!\nRechnername und Netzwerk prüfen."_l9);
        else if (e && g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED))
            fail(NetworkFailure::Refused, "Verbindung zu "_l9 + where +
                                              " abgelehnt!\nAuf diesem Port nimmt kein Port-Server Verbindungen an."_l9);
        else if (e && g_error_matches(e, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
            fail(NetworkFailure::ConnectTimeout, "Keine Verbindung zu "_l9 + where +
                                                     "!\nDer Rechner antwortet nicht."_l9);
        else
            fail(NetworkFailure::Unreachable, "Keine Verbindung zu "_l9 + where + "!\n" + reason);
        return false;
    }

    connection_ = g_object_ref(state->connection);
    GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(connection_));
    // The raw descriptor is used for recv and send directly.
    fd_ = g_socket_get_fd(socket);
    // Commands are short and answered at once: no waiting for more to send.
    g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
    // The input watch starts before negotiation, because the server's answers arrive through
    // pump().
    updateInputWatch();

    if (telnet_) {
        sendRaw(codec_.startNegotiation(true));
        const bool answered = waitFor(wait, timeouts.negotiationMs, [&] {
            return failure_ != NetworkFailure::None || codec_.comPortState() == OptionState::On ||
                   codec_.comPortState() == OptionState::Refused;
        });
        if (failure_ == NetworkFailure::None) {
            // A failure during the wait, such as a lost connection, takes precedence; these
            // messages apply only without one.
            if (!answered)
                fail(NetworkFailure::NoNegotiation,
                     "Der Port-Server "_l9 + where +
                         " antwortet nicht!\nDie Verbindung steht, aber die Port-Einstellung (RFC 2217) "
                         "bleibt ohne Antwort."_l9);
            else if (codec_.comPortState() == OptionState::Refused)
                fail(NetworkFailure::OptionRefused,
                     "Der Port-Server "_l9 + where +
                         " unterstützt keine Port-Einstellungen (RFC 2217)!\nBei fest eingestelltem Server "
                         "'tcp://' statt 'rfc2217://' verwenden."_l9);
        }
        if (failure_ == NetworkFailure::None) {
            ComPortSetup setup(line);
            replies_.clear();
            // pump() collects the server's replies in replies_; std::exchange hands them over and
            // empties replies_, so each reply is given to the setup once.
            sendRaw(setup.commands());
            waitFor(wait, timeouts.negotiationMs, [&] {
                if (failure_ != NetworkFailure::None) return true;
                return setup.take(std::exchange(replies_, {})) != ComPortSetup::Result::Waiting;
            });
            if (failure_ == NetworkFailure::None) {
                if (setup.result() == ComPortSetup::Result::Refused)
                    fail(NetworkFailure::SettingRefused,
                         "Der Port-Server "_l9 + where + " hat eine Schnittstellen-Einstellung abgelehnt:\n"_l9 +
                             setup.refusal());
                else if (setup.result() == ComPortSetup::Result::Waiting)
                    fail(NetworkFailure::NotAcknowledged,
                         "Der Port-Server "_l9 + where +
                             " bestätigt die Schnittstellen-Einstellungen nicht!\nOhne Bestätigung: "_l9 +
                             setup.missing());
            }
        }
        // Whatever arrived before the line was set is not the device's answer.
        input_.clear();
        inputStart_ = 0;
    }

    if (failure_ != NetworkFailure::None) {
        const NetworkFailure failure = failure_;
        std::string text = failureText_;
        // A loss during open() gets its own text and is reported as Unreachable; the text and
        // failure are kept before close() and set again after it.
        if (failure == NetworkFailure::Lost) {
            text = "Die Verbindung zu "_l9 + where + " wurde beim Öffnen beendet!"_l9;
        }
        close();
        fail(failure == NetworkFailure::Lost ? NetworkFailure::Unreachable : failure, text);
        return false;
    }
    // Set only after every step succeeded; markLost calls lostHandler only for a ready port, so a
    // loss during open() is reported by the return value instead.
    ready_ = true;
    return true;
}

void NetworkPort::removeWatches() {
    if (inputWatch_) g_source_remove(inputWatch_);
    if (outputWatch_) g_source_remove(outputWatch_);
    inputWatch_ = outputWatch_ = 0;
}

void NetworkPort::close() {
    removeWatches();
    if (connection_) {
        // The socket is closed with its connection object.
        g_io_stream_close(G_IO_STREAM(connection_), nullptr, nullptr);
        g_object_unref(connection_);
        connection_ = nullptr;
    }
    fd_ = -1;
    ready_ = false;
    input_.clear();
    inputStart_ = 0;
    output_.clear();
    replies_.clear();
}

void NetworkPort::markLost(const std::string& reason) {
    // A loss is handled once; later errors on the same connection do nothing.
    if (failure_ == NetworkFailure::Lost) return;
    const bool wasReady = ready_;
    removeWatches();
    output_.clear();
    fail(NetworkFailure::Lost, "Die Verbindung zu "_l9 + address_.hostAndPort() + " wurde unterbrochen!"_l9 +
                                   (reason.empty() ? std::string() : "\n" + reason));
    // The handler may close or even destroy this port: nothing after it.
    if (wasReady && lostHandler) lostHandler();
}

void NetworkPort::updateInputWatch() {
    // Reading is wanted while the socket exists, is not lost and holds less than 1 MiB unread;
    // when read() frees room, the watch is added again.
    const bool wanted = fd_ >= 0 && failure_ != NetworkFailure::Lost && input_.size() - inputStart_ < inputLimit;
    if (wanted && !inputWatch_)
        inputWatch_ = g_unix_fd_add(fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                     reinterpret_cast<GUnixFDSourceFunc>(&NetworkPort::onSocketReady), this);
    else if (!wanted && inputWatch_) {
        g_source_remove(inputWatch_);
        inputWatch_ = 0;
    }
}

int NetworkPort::onSocketReady(int, unsigned, void* self) {
    auto* port = static_cast<NetworkPort*>(self);
    // Copied before pump(), which may call lostHandler and thereby destroy the port; afterwards
    // only the copy is touched.
    std::shared_ptr<bool> alive = port->alive_;
    port->pump();
    if (!*alive) return G_SOURCE_REMOVE;
    // pump() removes or keeps the watch itself; tell GLib the same.
    return port->inputWatch_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void NetworkPort::pump() {
    if (fd_ < 0 || failure_ == NetworkFailure::Lost) return;
    char buffer[4096];
    std::string data, answer;
    for (;;) {
        // Stops once unread data plus this batch reach the limit, leaving the rest in the kernel.
        if (input_.size() - inputStart_ + data.size() >= inputLimit) break;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            // The codec separates device data from Telnet commands; answer collects the bytes the
            // codec wants sent back.
            if (telnet_)
                codec_.receive(std::string_view(buffer, static_cast<std::size_t>(n)), data, answer);
            else
                data.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // End of stream, or the connection broke.
        const std::string reason = n == 0 ? "Der Port-Server hat die Verbindung beendet."_l9
                                          : fromUtf8(g_strerror(errno));
        // Appended before markLost, which leaves ready_ set, so these bytes can still be read.
        input_ += data; // what arrived before the end can still be read
        markLost(reason);
        return;
    }
    if (!data.empty()) {
        // When everything so far has been read, the buffer is emptied before appending instead of
        // growing.
        if (inputStart_ > 0 && inputStart_ == input_.size()) {
            input_.clear();
            inputStart_ = 0;
        }
        input_ += data;
    }
    if (telnet_) {
        std::vector<ComPortReply> replies = codec_.takeReplies();
        replies_.insert(replies_.end(), replies.begin(), replies.end());
        // Notifications of line and modem state are taken and not used;
        // keep only a bounded number of replies around.
        if (replies_.size() > 64) replies_.erase(replies_.begin(), replies_.end() - 64);
        // Answers are sent once for the whole batch, after everything has been decoded.
        if (!answer.empty()) sendRaw(answer);
    }
    // Reading may have reached the limit or marked a loss, so the watch is decided again.
    updateInputWatch();
}

bool NetworkPort::sendRaw(std::string_view bytes) {
    // Returns false once the connection is lost, during this send included.
    if (fd_ < 0 || failure_ == NetworkFailure::Lost) return false;
    output_.append(bytes);
    flushOutput();
    return failure_ != NetworkFailure::Lost;
}

void NetworkPort::flushOutput() {
    std::size_t sent = 0;
    while (sent < output_.size()) {
        // MSG_NOSIGNAL makes a broken connection an EPIPE error instead of a SIGPIPE; MSG_DONTWAIT
        // keeps the call from blocking.
        const ssize_t n = ::send(fd_, output_.data() + sent, output_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The kernel buffer is full: what is left stays queued for the write watch.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        markLost(fromUtf8(g_strerror(errno)));
        return;
    }
    // Only the sent prefix is removed; the rest keeps its order.
    output_.erase(0, sent);
    // The rest goes out from the event loop as the socket takes it.
    if (!output_.empty() && !outputWatch_)
        outputWatch_ = g_unix_fd_add(fd_, static_cast<GIOCondition>(G_IO_OUT | G_IO_HUP | G_IO_ERR),
                                     reinterpret_cast<GUnixFDSourceFunc>(&NetworkPort::onSocketWritable), this);
}

int NetworkPort::onSocketWritable(int, unsigned, void* self) {
    auto* port = static_cast<NetworkPort*>(self);
    std::shared_ptr<bool> alive = port->alive_;
    port->flushOutput();
    if (!*alive) return G_SOURCE_REMOVE;
    // The watch stays while data remains, and flushOutput adds no second one because outputWatch_
    // is still set.
    if (!port->output_.empty() && port->outputWatch_) return G_SOURCE_CONTINUE;
    // Cleared before the source ends, so the next flush that leaves data queued adds a fresh
    // watch.
    port->outputWatch_ = 0;
    return G_SOURCE_REMOVE;
}

int NetworkPort::write(std::string_view data) {
    if (!isOpen() || data.empty()) return 0;
    // Refused whole and not in part: the caller sees 0 bytes written.
    if (output_.size() > outputLimit) return 0;
    // Returns the caller's byte count, not the size after Telnet encoding.
    if (!sendRaw(telnet_ ? codec_.encodeData(data) : std::string(data))) return 0;
    return static_cast<int>(data.size());
}

int NetworkPort::available() {
    if (!ready_) return 0;
    // Reads what the socket holds first, so the count is current.
    pump();
    return static_cast<int>(input_.size() - inputStart_);
}

int NetworkPort::read(char* buffer, int size) {
    if (!ready_ || buffer == nullptr || size <= 0) return 0;
    // The socket is read only when the buffer is empty.
    if (inputStart_ == input_.size()) pump();
    const std::size_t n = std::min(static_cast<std::size_t>(size), input_.size() - inputStart_);
    std::memcpy(buffer, input_.data() + inputStart_, n);
    inputStart_ += n;
    // A full read resets the buffer; a partial read compacts it once more than 64 KiB are
    // consumed, so reading 70000 of 100000 bytes drops those 70000.
    if (inputStart_ == input_.size()) {
        input_.clear();
        inputStart_ = 0;
    } else if (inputStart_ > 65536) {
        input_.erase(0, inputStart_);
        inputStart_ = 0;
    }
    // Reading may bring unread data below the limit, which adds the input watch again.
    updateInputWatch();
    return static_cast<int>(n);
}

int NetworkPort::setLine(bool dtr, int level) {
    // Only Telnet can set modem lines; over raw TCP nothing is sent and 0 is returned.
    if (!isOpen() || !telnet_) return 0;
    // dtr picks DTR or RTS; any nonzero level switches the line on.
    const unsigned char value = dtr ? (level ? control::DtrOn : control::DtrOff) : (level ? control::RtsOn : control::RtsOff);
    return sendRaw(TelnetCodec::setByteValue(ComPortCommand::SetControl, value)) ? 1 : 0;
}

} // namespace pk
