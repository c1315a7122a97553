// A ser2net network serial server of the test's own, on 127.0.0.1, and
// small TCP helpers around it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace pk::test {

// Whether the ser2net program is installed (tests skip without it).
bool ser2netInstalled();

// A free TCP port on 127.0.0.1 (bound once and released).
int freeTcpPort();

// ser2net serving one device on 127.0.0.1 with a configuration generated in
// a private directory: RFC 2217 (telnet) or a raw TCP accepter. Started in
// the foreground of a child process; the destructor (or stop()) ends it.
class Ser2net {
  public:
    // port: the TCP port to listen on, 0 for a free one.
    Ser2net(const std::string& device, bool rfc2217, const std::string& lineSettings = "9600n81", int port = 0);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    // True once the server accepts connections.
    bool ok() const { return ready_; }
    int port() const { return port_; }
    // "rfc2217://127.0.0.1:PORT" or "tcp://127.0.0.1:PORT".
    std::string url() const;
    // Ends the server (SIGTERM, then waits): its connections break.
    void stop();

  private:
    std::string directory_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool rfc2217_ = true;
    bool ready_ = false;
};

// A TCP relay on 127.0.0.1 that forwards one connection at a time to a
// target port and records every byte the client sent.
class RecordingProxy {
  public:
    explicit RecordingProxy(int targetPort);
    ~RecordingProxy();
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    int port() const { return port_; }
    // The bytes the client sent so far.
    std::string clientBytes();
    // Waits until the client bytes contain `what` (at most timeoutMs).
    bool waitForClientBytes(const std::string& what, int timeoutMs = 2000);

  private:
    void run(int listener, int targetPort);
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::string recorded_;
};

} // namespace pk::test
