// parlotek-sim, the simulated instrument, answering a real client (the
// serial port layer) through its pseudo-terminal.
#include "base/text.h"
#include "serial/serial_port.h"
#include "tests/support/pty.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace pk {
namespace {

using test::SimProcess;

// A client of the simulator on port 0 of its own serial layer.
class SimClient {
  public:
    explicit SimClient(const std::string& device, std::string terminator = "\r")
        : terminator_(std::move(terminator)) {
        fd_ = layer_.serialOpen(0, device, 9600, Parity::None, 8, 1.0f, Handshake::None, 1024, 1024);
    }
    bool ok() const { return fd_ > 0; }
    void send(const std::string& text) { layer_.serialWrite(0, text); }
    // Sends a command with the terminator and returns the answer without
    // the output terminator `end`.
    std::string ask(const std::string& command, const std::string& end = "\r") {
        send(command + terminator_);
        std::string got = test::readUntil(fd_, end, 3000);
        if (got.size() >= end.size() && got.compare(got.size() - end.size(), end.size(), end) == 0)
            got.resize(got.size() - end.size());
        else
            got = "<no answer: " + got + ">";
        return got;
    }
    std::string drain(int ms) { return test::readUntil(fd_, "\x01never", ms); }
    SerialPortLayer& layer() { return layer_; }

  private:
    SerialPortLayer layer_;
    std::string terminator_;
    int fd_ = 0;
};

TEST(Sim, AnswersIdentityMeasurementsAndSettings) {
    SimProcess sim;
    ASSERT_TRUE(sim.ok()) << "is " << SimProcess::binary() << " built?";
    EXPECT_EQ(sim.devicePath().rfind("/dev/pts/", 0), 0u) << sim.devicePath();
    SimClient client(sim.devicePath());
    ASSERT_TRUE(client.ok());

    EXPECT_EQ(client.ask("*IDN?"), "Parlotek,SIM-1,0,1.0");
    EXPECT_EQ(client.ask("MEAS:ALL?"), "1.234,5.678,9.012");

    // Readings stay close to the source voltage and change.
    std::string first = client.ask("MEAS:VOLT:DC?");
    std::string second = client.ask("measure:voltage:dc?");
    EXPECT_NE(first, second);
    for (const std::string& r : {first, second})
        EXPECT_NEAR(parseNumber(r), 5.0, 0.01) << r;

    client.send("VOLT 2.5\r");
    EXPECT_EQ(client.ask("VOLT?"), "2.5000");
    EXPECT_NEAR(parseNumber(client.ask(":MEAS:VOLT?")), 2.5, 0.01);
    client.send("*RST\r");
    EXPECT_EQ(client.ask("SOUR:VOLT?"), "0.0000");
    // Several commands in one line, answers joined by ";".
    EXPECT_EQ(client.ask("VOLT 1;VOLT?;*OPC?"), "1.0000;1");
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");
}

TEST(Sim, UnknownCommandsFillTheErrorQueueAndTheEventStatus) {
    SimProcess sim;
    ASSERT_TRUE(sim.ok());
    SimClient client(sim.devicePath());
    ASSERT_TRUE(client.ok());

    EXPECT_EQ(client.ask("*ESR?"), "0");
    client.send("FOO:BAR\rVOLT\r");
    EXPECT_EQ(client.ask("*ESR?"), "32");
    EXPECT_EQ(client.ask("*ESR?"), "0") << "reading the register clears it";
    EXPECT_EQ(client.ask("SYST:ERR?"), "-113,\"Undefined header\"");
    EXPECT_EQ(client.ask("SYSTEM:ERROR:NEXT?"), "-109,\"Missing parameter\"");
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");

    client.send("VOLT 5000\r");
    EXPECT_EQ(client.ask("*ESR?"), "16");
    EXPECT_EQ(client.ask("SYST:ERR?"), "-222,\"Data out of range\"");

    // *CLS clears queue and register; SYST:CLE the queue only.
    client.send("BAD1\rBAD2\r*CLS\r");
    EXPECT_EQ(client.ask("*ESR?"), "0");
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");
    client.send("BAD3\rSYST:CLE\r");
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");
    EXPECT_EQ(client.ask("*ESR?"), "32");

    // The queue holds ten entries; an overflow replaces the last.
    for (int i = 0; i < 12; ++i)
        client.send("NOPE\r");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(client.ask("SYST:ERR?"), "-113,\"Undefined header\"") << i;
    EXPECT_EQ(client.ask("SYST:ERR?"), "-350,\"Queue overflow\"");
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");
}

TEST(Sim, TerminatorsAndLogFollowTheOptions) {
    std::string log =
        (std::filesystem::temp_directory_path() / ("pk-sim-log-" + std::to_string(getpid()))).string();
    {
        SimProcess sim({"--input-terminator=10", "--output-terminator", "13;10", "--log=" + log});
        ASSERT_TRUE(sim.ok());
        SimClient client(sim.devicePath(), "\n");
        ASSERT_TRUE(client.ok());
        EXPECT_EQ(client.ask("*IDN?", "\r\n"), "Parlotek,SIM-1,0,1.0");
        // A carriage return alone does not end a command for this device.
        client.send("*ESR?\r");
        EXPECT_EQ(client.drain(200), "");
        EXPECT_EQ(client.ask("", "\r\n"), "0") << "the line ends with the line feed";
        EXPECT_EQ(client.ask("  MEAS:ALL?  ", "\r\n"), "1.234,5.678,9.012");
        EXPECT_EQ(sim.stop(), 0);
    }
    std::ifstream in(log);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "*IDN?\n*ESR?\nMEAS:ALL?\n");
    std::filesystem::remove(log);
}

TEST(Sim, ClientsMayCloseAndReopenTheDevice) {
    SimProcess sim({"--delay=20"});
    ASSERT_TRUE(sim.ok());
    for (int round = 0; round < 3; ++round) {
        SimClient client(sim.devicePath());
        ASSERT_TRUE(client.ok()) << round;
        EXPECT_EQ(client.ask("*IDN?"), "Parlotek,SIM-1,0,1.0") << round;
        // A question left unanswered by a client that goes away.
        client.send("*IDN?\r");
    }
    // (An answer to the last client may still arrive after the next opened
    // the device; every answer here is the same.)
    SimClient client(sim.devicePath());
    ASSERT_TRUE(client.ok());
    EXPECT_EQ(client.ask("*IDN?"), "Parlotek,SIM-1,0,1.0");
}

TEST(Sim, StopsCleanlyAndDocumentsItself) {
    SimProcess sim;
    ASSERT_TRUE(sim.ok());
    const std::string path = sim.devicePath();
    int status = sim.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(std::filesystem::exists(path)) << "the pseudo-terminal outlived the simulator";

    std::string help;
    EXPECT_EQ(test::runProgram({SimProcess::binary(), "--help"}, &help), 0);
    for (const char* word :
         {"*IDN?", "*RST", "*CLS", "*ESR?", "SYSTem:ERRor", "SYSTem:CLEar", "MEASure:VOLTage", "MEASure:ALL?",
          "VOLTage <v>", "--input-terminator", "--output-terminator", "--delay", "--log", "--version"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    std::string version;
    EXPECT_EQ(test::runProgram({SimProcess::binary(), "--version"}, &version), 0);
    EXPECT_EQ(version.rfind("parlotek-sim ", 0), 0u);
    EXPECT_EQ(test::runProgram({SimProcess::binary(), "--delay=soon"}), 2);
}

} // namespace
} // namespace pk
