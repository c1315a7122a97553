/*
 * Runs ser2net as a child process and relays TCP connections for tests. The constructor writes a
 * YAML configuration into a private temporary directory and forks ser2net. It then probes the port
 * until connections succeed or the child dies; stop and the destructor end the child.
 * RecordingProxy relays on its own thread. A pipe lets the destructor wake the thread's poll, and
 * the client's bytes are appended under a mutex so that clientBytes can read them concurrently.
 */
#include "tests/support/ser2net.h"

#include <glib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace pk::test {

namespace {

// Port and address must be in network byte order, hence htons and htonl.
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A throwaway connection: success means something is listening on the port.
bool accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Binding port 0 lets the kernel choose a port; getsockname reads the chosen number back into
// port.
int listenOn(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 4);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

bool ser2netInstalled() {
    gchar* path = g_find_program_in_path("ser2net");
    if (!path) {
        // Debian installs it to /usr/sbin, not always on a user's PATH.
        if (access("/usr/sbin/ser2net", X_OK) == 0) return true;
        return false;
    }
    g_free(path);
    return true;
}

// Listens on a kernel-chosen port, closes it at once and returns the number.
int freeTcpPort() {
    int port = 0;
    int fd = listenOn(port);
    close(fd);
    return port;
}

Ser2net::Ser2net(const std::string& device, bool rfc2217, const std::string& lineSettings, int port)
    : rfc2217_(rfc2217) {
    // mkdtemp fills in the X's in place and returns the same buffer, which directory_ copies.
    char pattern[] = "/tmp/pk-ser2net-XXXXXX";
    directory_ = mkdtemp(pattern);
    port_ = port > 0 ? port : freeTcpPort();
    const std::string config = directory_ + "/ser2net.yaml";
    {
        std::ofstream out(config);
        out << "connection: &port1\n"
            << "  accepter: " << (rfc2217 ? "telnet(rfc2217),tcp" : "tcp") << ",127.0.0.1," << port_ << "\n"
            << "  connector: serialdev," << device << "," << lineSettings << ",local\n";
    }
    const std::string pidFile = directory_ + "/ser2net.pid";
    pid_ = fork();
    if (pid_ == 0) {
        // Its complaint about mdns is harmless; keep the test output clean.
        freopen("/dev/null", "w", stderr);
        // The child tries ser2net through PATH first, then /usr/sbin as ser2netInstalled also
        // does, and exits with 127 if neither starts.
        execlp("ser2net", "ser2net", "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(), nullptr);
        execl("/usr/sbin/ser2net", "ser2net", "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(), nullptr);
        _exit(127);
    }
    // Up to 100 probes 20 ms apart, about two seconds. The loop stops early once the port accepts,
    // or when the child has exited; pid_ is then -1 and stop does nothing.
    for (int i = 0; i < 100 && pid_ > 0; ++i) {
        if (accepts(port_)) {
            ready_ = true;
            break;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        usleep(20000);
    }
}

Ser2net::~Ser2net() {
    stop();
    // Removes the configuration and pid file along with the directory through the shell.
    const std::string cleanup = "rm -rf '" + directory_ + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", directory_.c_str());
}

std::string Ser2net::url() const {
    return std::string(rfc2217_ ? "rfc2217://" : "tcp://") + "127.0.0.1:" + std::to_string(port_);
}

void Ser2net::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    ready_ = false;
}

RecordingProxy::RecordingProxy(int targetPort) {
    // The listener is created here, so port() is valid before the thread starts.
    int listener = listenOn(port_);
    // If the pipe cannot be made, both ends are -1.
    if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this, listener, targetPort] { run(listener, targetPort); });
}

RecordingProxy::~RecordingProxy() {
    // One byte makes the thread's poll return; the write's result is otherwise ignored.
    if (wake_[1] >= 0 && write(wake_[1], "x", 1) < 0) {
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

void RecordingProxy::run(int listener, int targetPort) {
    int client = -1, server = -1;
    char buffer[4096];
    for (;;) {
        // While a client is connected, slot 1 watches the client instead of the listener, so
        // further connections wait in the backlog. The server slot is only polled once a server
        // socket exists.
        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {client >= 0 ? client : listener, POLLIN, 0}, {server, POLLIN, 0}};
        // The poll waits without a timeout; a failed poll is simply retried.
        if (poll(fds, server >= 0 ? 3 : 2, -1) < 0) continue;
        // Any event on the wake pipe ends the relay loop.
        if (fds[0].revents) break;
        if (client < 0 && fds[1].revents) {
            // Each client gets a new connection to the target. If the target refuses, both sockets
            // close and the proxy goes back to listening.
            client = accept(listener, nullptr, nullptr);
            server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = loopback(targetPort);
            if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                close(server);
                close(client);
                client = server = -1;
            }
            continue;
        }
        bool closed = false;
        if (fds[1].revents) {
            ssize_t n = read(client, buffer, sizeof buffer);
            if (n <= 0) closed = true;
            else {
                {
                    // Bytes are recorded before they are forwarded, so clientBytes may already
                    // show them before the target has them.
                    std::lock_guard<std::mutex> lock(mutex_);
                    recorded_.append(buffer, static_cast<std::size_t>(n));
                }
                // A short or failed write counts as a closed connection.
                if (write(server, buffer, static_cast<std::size_t>(n)) != n) closed = true;
            }
        }
        if (!closed && server >= 0 && fds[2].revents) {
            ssize_t n = read(server, buffer, sizeof buffer);
            if (n <= 0 || write(client, buffer, static_cast<std::size_t>(n)) != n) closed = true;
        }
        // When either side fails or closes, both sockets are closed and the proxy waits for the
        // next client.
        if (closed) {
            close(client);
            close(server);
            client = server = -1;
        }
    }
    if (client >= 0) close(client);
    if (server >= 0) close(server);
    close(listener);
}

std::string RecordingProxy::clientBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return recorded_;
}

// Checks every 10 ms, plus once more after the deadline so a late arrival still counts.
bool RecordingProxy::waitForClientBytes(const std::string& what, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (clientBytes().find(what) != std::string::npos) return true;
        usleep(10000);
    }
    return clientBytes().find(what) != std::string::npos;
}

} // namespace pk::test
