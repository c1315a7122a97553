/*
 * Provides pseudo-terminal pairs in raw mode, with deadline-bound reads and a way to spawn a
 * program and capture its output. Every read (receive, receiveUntil, drain, readUntil and
 * runProgram's capture) goes through readWhile. readWhile polls one descriptor against a deadline
 * fixed at its start and stops when a predicate on the collected text holds. PtyPair owns only the
 * master descriptor; unplug, which the destructor also calls, closes it.
 */
#include "tests/support/pty.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pk::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped to zero, so once the deadline has passed poll returns at once instead of blocking.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Reads what arrives on fd until `done` says so or the time is up.
template <typename Done> std::string readWhile(int fd, int timeoutMs, Done done) {
    std::string got;
    if (fd < 0) return got;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The predicate is tested before any waiting, so one that already holds on empty text returns
    // "" immediately.
    while (!done(got)) {
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, remainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break; // hang-up
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

} // namespace

PtyPair::PtyPair() {
    // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal.
    int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
        ::close(fd);
        return;
    }
    char name[128];
    if (ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return;
    }
    // Terminal attribute calls on the master act on the slave.
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    // The descriptor is stored only after every step succeeded, so ok() is false after any
    // failure.
    master_ = fd;
    slavePath_ = name;
}

PtyPair::~PtyPair() {
    unplug();
}

bool PtyPair::send(std::string_view bytes) {
    if (master_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is treated as a failure, which prevents an endless loop.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string PtyPair::receive(std::size_t count, int timeoutMs) {
    // Reads arrive in chunks of up to 256 bytes, so the result can hold more than count bytes.
    return readWhile(master_, timeoutMs, [count](const std::string& got) { return got.size() >= count; });
}

std::string PtyPair::receiveUntil(std::string_view terminator, int timeoutMs) {
    return readUntil(master_, terminator, timeoutMs);
}

std::string PtyPair::drain(int timeoutMs) {
    // The predicate never holds, so this collects until the timeout or a hang-up.
    return readWhile(master_, timeoutMs, [](const std::string&) { return false; });
}

termios PtyPair::slaveAttributes() const {
    termios t{};
    // tcgetattr on the master reports the slave's settings; without a master the result is all
    // zero.
    if (master_ >= 0) tcgetattr(master_, &t);
    return t;
}

void PtyPair::unplug() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

std::string readUntil(int fd, std::string_view terminator, int timeoutMs) {
    return readWhile(fd, timeoutMs, [terminator](const std::string& got) {
        // An empty terminator never matches, so the read then runs to the timeout.
        return !terminator.empty() && got.find(terminator) != std::string::npos;
    });
}

// ---- parlotek-sim -----------------------------------------------------------

std::string SimProcess::binary() {
    return std::string(PK_BINARY_DIR) + "/parlotek-sim";
}

int runProgram(const std::vector<std::string>& argv, std::string* output, int timeoutMs) {
    if (argv.empty()) return -1;
    int out[2];
    // Both ends are close-on-exec; dup2 gives the child a stdout without that flag, so only
    // descriptor 1 survives the exec.
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The copy supplies the mutable char pointers that posix_spawnp's argument array needs.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return -1;
    }
    // After a timeout the output is cut short, but waitpid below still blocks until the child
    // ends.
    std::string got = readWhile(out[0], timeoutMs, [](const std::string&) { return false; });
    ::close(out[0]);
    if (output) *output = got;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace pk::test
