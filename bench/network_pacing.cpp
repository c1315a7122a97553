// Pacing through a network serial server beside the same run on the device
// itself, on the same machine in the same run.
//
// A program of 200 `Command` lines with a pause of 10 ms each is run by
// parlotek-run against the simulated instrument twice per round: once on its
// pseudo-terminal, once through ser2net on 127.0.0.1 (rfc2217://). The
// instrument logs the arrival time of every command, so both are timed at
// the same place: the span from the first command to the last, scaled to 200
// lines, divided by the prescribed 2 s. The two alternate, run by run; the
// figures are medians, and the network run should stay within 2 % of the
// local one.
//
//   bench_network_pacing [RUNS]     (default 7, at least 5)
#include "app/app_state.h"
#include "bench/bench_common.h"
#include "serial/simulated_instrument.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using pk::bench::median;
using pk::bench::spawnProcess;

constexpr int lines = 200;
constexpr int pauseMs = 10;

pid_t spawn(const std::vector<std::string>& argv, const std::string& outputFile) {
    return spawnProcess(argv, outputFile, true);
}

int waitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ratioOf(const std::vector<double>& t, const char* what) {
    if (t.size() != lines) {
        std::fprintf(stderr, "%s: expected %d commands, the instrument logged %zu\n", what, lines, t.size());
        std::exit(1);
    }
    return (t.back() - t.front()) * lines / (lines - 1) / (lines * pauseMs / 1000.0);
}

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

bool listening(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    const std::string dir = pk::executableDirectory();
    char workTemplate[] = "/tmp/pk-bench-XXXXXX";
    const std::string work = mkdtemp(workTemplate);
    const std::string program = work + "/200-commands.run";
    pk::bench::writeClsProgram(program, lines, pauseMs);
    const std::string log = work + "/received.log";
    pk::SimulatedInstrument sim(dir + "parlotek-sim", {"--log=" + log, "--log-times"});
    if (!sim.running()) {
        std::fprintf(stderr, "cannot start %sparlotek-sim\n", dir.c_str());
        return 1;
    }
    const std::string device = sim.devicePath();

    const int port = freePort();
    {
        std::ofstream config(work + "/ser2net.yaml");
        config << "connection: &bench\n  accepter: telnet(rfc2217),tcp,127.0.0.1," << port
               << "\n  connector: serialdev," << device << ",9600n81,local\n";
    }
    std::string ser2net = "ser2net";
    if (access("/usr/sbin/ser2net", X_OK) == 0) ser2net = "/usr/sbin/ser2net";
    pid_t server = spawn({ser2net, "-n", "-u", "-c", work + "/ser2net.yaml", "-P", work + "/ser2net.pid"},
                         work + "/ser2net.out");
    for (int i = 0; i < 100 && !listening(port); ++i) usleep(20000);
    if (server < 0 || !listening(port)) {
        std::fprintf(stderr, "cannot start ser2net (Debian package ser2net)\n");
        return 1;
    }
    const std::string url = "rfc2217://127.0.0.1:" + std::to_string(port);

    std::streamoff offset = 0;
    std::vector<double> localRatio, networkRatio;
    for (int r = 0; r < runs; ++r) {
        if (waitStatus(spawn({dir + "parlotek-run", "--port", device, program}, work + "/local.out")) != 0) {
            std::fprintf(stderr, "the run on the device failed (see %s/local.out)\n", work.c_str());
            return 1;
        }
        usleep(50000); // the instrument logs the last command
        localRatio.push_back(ratioOf(pk::bench::arrivals(log, offset), "device"));

        if (waitStatus(spawn({dir + "parlotek-run", "--port", url, program}, work + "/network.out")) != 0) {
            std::fprintf(stderr, "the run through ser2net failed (see %s/network.out)\n", work.c_str());
            return 1;
        }
        usleep(50000);
        networkRatio.push_back(ratioOf(pk::bench::arrivals(log, offset), "ser2net"));
    }
    kill(server, SIGTERM);
    waitStatus(server);
    sim.stop();
    std::string cleanup = "rm -rf '" + work + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", work.c_str());

    const double local = median(localRatio), network = median(networkRatio);
    const double difference = network / local - 1;
    std::printf("200 commands, 10 ms pause each, against parlotek-sim; medians of %d runs\n", runs);
    std::printf("  %-34s wall / prescribed 2 s: %.4f\n", "on the pseudo-terminal", local);
    std::printf("  %-34s wall / prescribed 2 s: %.4f\n", "through ser2net (rfc2217://)", network);
    std::printf("  network / local: %.4f (%+.2f %%), %s the 2 %% bound\n", network / local, difference * 100,
                std::fabs(difference) <= 0.02 ? "within" : "OUTSIDE");
    return 0;
}
