// The device exchange: commands and queries sent with the output terminator,
// answers read up to the input terminator, the status questions after a
// command. The device is a pseudo-terminal the test plays, or parlotek-sim.
#include "run/exchange.h"

#include "protocol/protocol_output.h"
#include "protocol/table_protocol.h"
#include "tests/core/run_fixture.h"
#include "tests/support/temp_dir.h"

#include <fstream>

namespace pk::test {
namespace {

// Each test gets a fresh harness and pseudo-terminal. Every wait the exchange code asks for
// through app.sleep lands in sleeps as its millisecond count. This lets tests check delays and
// poll counts without real time passing.
class Exchange : public DeviceHarness, public ::testing::Test {
  protected:
    // Slot 0 open on the test's pseudo-terminal; app.sleep records the
    // waits instead of sleeping.
    void open(const DeviceSettings& settings = testDevice()) {
        ASSERT_TRUE(pty.ok());
        // The port is opened on the pseudo-terminal's slave side, so the test reads and writes the
        // master side as the device.
        ASSERT_TRUE(usePort(pty.slavePath(), settings));
        // Assigned only after usePort, so sleeps holds just the waits of the calls the test makes
        // itself.
        app.sleep = [this](int ms) { sleeps.push_back(ms); };
    }
    // Puts an answer into the port's input queue, all of it.
    void deviceSays(std::string_view bytes) {
        // Counting what is already queued lets the wait target the whole new answer. With 2 bytes
        // queued and "42\r" sent, it waits for 5, so the code under test never polls a
        // half-delivered answer.
        int before = app.serial.serialAvailable(0);
        ASSERT_TRUE(pty.send(bytes));
        ASSERT_TRUE(waitForInput(before + int(bytes.size())));
    }

    PtyPair pty;
    std::vector<int> sleeps;
};

// The terminator is appended unless the text already ends with the whole terminator. "*RST\r" with
// "\r\n" therefore becomes "*RST\r\r\n". The shown text drops every occurrence of the terminator,
// so "A\rB" with "\r" shows "AB", while a lone CR against "\r\n" stays.
TEST_F(Exchange, SentTextGetsTheOutputTerminatorOnce) {
    struct Case {
        const char* what;
        std::string terminator, text;
        std::string sent, shown;
    } cases[] = {
        {"CR LF appended", "\r\n", "*RST", "*RST\r\n", "*RST"},
        {"already there", "\r\n", "*RST\r\n", "*RST\r\n", "*RST"},
        {"only CR there", "\r\n", "*RST\r", "*RST\r\r\n", "*RST\r"},
        {"no terminator", "", "*RST", "*RST", "*RST"},
        {"inside the text too", "\r", "A\rB", "A\rB\r", "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own port and harness because the terminator must be in the settings
        // before the port opens. A fresh protocol also lets rows() hold exactly this case's two
        // rows.
        PtyPair device;
        DeviceHarness h;
        DeviceSettings d = testDevice();
        d.outTerminator = c.terminator;
        ASSERT_TRUE(h.usePort(device.slavePath(), d));

        sendCommand(h.app, 0, c.text);
        // Draining after each call keeps the bytes of the command out of the query's comparison;
        // both must be identical.
        EXPECT_EQ(device.drain(), c.sent);
        sendQuery(h.app, 0, c.text);
        EXPECT_EQ(device.drain(), c.sent);
        // sendQuery sets replyPending; readAnswer clears it again, as the answer tests check.
        EXPECT_TRUE(h.app.state.run.replyPending);
        EXPECT_EQ(h.rows(), (std::vector<Cells>{{"Comnd:", c.shown, "", ""}, {"Query:", c.shown, "", ""}}));
    }
}

// An empty query writes no bytes and adds no protocol row, yet still marks an answer as pending.
TEST_F(Exchange, EmptyQuerySendsNothingButAwaitsAnAnswer) {
    open();
    sendQuery(app, 0, "");
    EXPECT_EQ(pty.drain(), "");
    EXPECT_TRUE(app.protocol.empty());
    EXPECT_TRUE(app.state.run.replyPending);
}

TEST_F(Exchange, QueryWithErrorQueriesClearsTheQueueFirst) {
    DeviceSettings d = testDevice();
    d.errQuery = 1;
    d.delayLong = 40;
    open(d);
    sendQuery(app, 0, "MEAS?");
    // With errQuery set, a query is preceded by the clear command. That command gets no row of its
    // own, which labels() confirms by listing a single "Query:".
    EXPECT_EQ(pty.drain(), "SYST:CLE\rMEAS?\r");
    // Exactly one wait of delayLong falls between the clear and the query, and none after it.
    EXPECT_EQ(sleeps, (std::vector<int>{40}));
    EXPECT_EQ(labels(), (Cells{"Query:"}));
}

// After unplugging, both kinds of write fail; the failure shows as a " - Return-Err" suffix on the
// row text.
TEST_F(Exchange, FailedWriteIsMarkedInTheProtocolOnly) {
    open();
    pty.unplug();
    sendCommand(app, 0, "*RST");
    sendQuery(app, 0, "*IDN?");
    EXPECT_EQ(rows(), (std::vector<Cells>{{"Comnd:", "*RST - Return-Err", "", ""},
                                          {"Query:", "*IDN? - Return-Err", "", ""}}));
}

TEST_F(Exchange, AnswersAreReadUpToTheInputTerminator) {
    struct Case {
        const char* what;
        std::string inTerminator;
        int inMaxChars;
        std::string device;      // what waits in the input queue
        std::string answer;      // what readAnswer returns
        std::vector<Cells> rows; // list protocol
        std::string left;        // still queued afterwards
    } cases[] = {
        {"CR LF", "\r\n", 60, "1.234\r\n", "1.234", {{"Return:", "1.234", "", ""}}, ""},
        {"only the first answer", "\r", 60, "1\r2\r", "1", {{"Return:", "1", "", ""}}, "2\r"},
        {"DEL in front",
         "\r",
         60,
         "\x7f"
         "5.0\r",
         "\x7f"
         "5.0",
         {{"Return:", "5.0", "", ""}},
         ""},
        {"DEL elsewhere stays", "\r", 60, "5\x7f\r", "5\x7f", {{"Return:", "5\x7f", "", ""}}, ""},
        {"over-long: max + 1 characters",
         "\r",
         4,
         "123456789\r",
         "12345",
         {{"Return:", "12345", "", ""}},
         "6789\r"},
        {"terminator never comes", "\r", 60, "abc", "abc", {{"Return:", "abc", "", "5x "}}, ""},
        {"no answer at all", "\r", 60, "", "", {{"Return:", "", "", "5x "}}, ""},
        {"no input terminator", "", 60, "7\r", "7\r", {{"Return:", "7\r", "", "5x "}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyPair device;
        DeviceHarness h;
        DeviceSettings d = testDevice();
        d.inTerminator = c.inTerminator;
        d.inMaxChars = c.inMaxChars;
        ASSERT_TRUE(h.usePort(device.slavePath(), d));
        std::vector<int> sleeps;
        h.app.sleep = [&](int ms) { sleeps.push_back(ms); };
        // All bytes are queued before reading, so every poll sees the complete input and the poll
        // count depends only on the terminator.
        device.send(c.device);
        ASSERT_TRUE(h.waitForInput(int(c.device.size())));
        // Set by hand as sendQuery would, to check that readAnswer clears it.
        h.app.state.run.replyPending = true;

        EXPECT_EQ(readAnswer(h.app, 0), c.answer);
        EXPECT_FALSE(h.app.state.run.replyPending);
        EXPECT_EQ(h.rows(), c.rows);
        // A non-empty fourth cell means the terminator never came. The read then polled 5 times,
        // each after one delayShort wait; "abc" gives five sleeps of d.delayShort and "5x ".
        int repeats = c.rows[0][3].empty() ? 0 : 5;
        EXPECT_EQ(sleeps, std::vector<int>(std::size_t(repeats), d.delayShort));
        // Reading out the rest of the queue proves readAnswer consumed only up to the first
        // terminator or the length limit, e.g. "2\r" left after "1\r2\r".
        std::string left(std::size_t(h.app.serial.serialAvailable(0)), '\0');
        h.app.serial.serialRead(0, left.data(), int(left.size()));
        EXPECT_EQ(left, c.left);
    }
}

// The answer arrives during the third wait. Reading stops there, so three sleeps happen and the
// row records "3x " as the repeat count.
TEST_F(Exchange, AnswerAfterThreeEmptyPollsShowsTheRepeats) {
    open();
    app.sleep = [this](int ms) {
        sleeps.push_back(ms);
        if (sleeps.size() == 3) deviceSays("42\r");
    };
    EXPECT_EQ(readAnswer(app, 0), "42");
    EXPECT_EQ(sleeps.size(), 3u);
    EXPECT_EQ(rows(), (std::vector<Cells>{{"Return:", "42", "", "3x "}}));
}

// "12" is queued before the read and ".5\r" arrives on the first wait. The two parts join into
// "12.5" with one repeat, "1x ".
TEST_F(Exchange, AnswerArrivingInPartsIsJoined) {
    open();
    deviceSays("12");
    app.sleep = [this](int) {
        // The waited milliseconds are not under test here, so a 0 just counts the call.
        sleeps.push_back(0);
        if (sleeps.size() == 1) deviceSays(".5\r");
    };
    EXPECT_EQ(readAnswer(app, 0), "12.5");
    EXPECT_EQ(rows(), (std::vector<Cells>{{"Return:", "12.5", "", "1x "}}));
}

// With subStrings each comma-separated piece becomes its own row. The second answer shows that a
// piece holding only DEL keeps it, and an empty piece between two commas still gets a row.
TEST_F(Exchange, SubStringsBecomeRowsOrTableValues) {
    DeviceSettings d = testDevice();
    d.subStrings = 1;
    open(d);
    deviceSays("1,2,3\r\x7f,,9\r");
    readAnswer(app, 0);
    readAnswer(app, 0);
    EXPECT_EQ(rows(), (std::vector<Cells>{{"Return:", "1", "", ""},
                                          {"Return:", "2", "", ""},
                                          {"Return:", "3", "", ""},
                                          {"Return:", "\x7f", "", ""},
                                          {"Return:", "", "", ""},
                                          {"Return:", "9", "", ""}}));

    // In the table each piece is a value, one row further down each time.
    app.state.protocolMode = ProtocolTable;
    app.settings.device.subStrings = true;
    app.settings.protocol.tableContent = ContentText;
    // The layout is built after the mode and content are chosen. Each piece then goes into column
    // 1 one row further down, leaving the cursor on row 4 after three values.
    setTableLayout(app);
    deviceSays("1.5,2.5,3.5\r");
    readAnswer(app, 0);
    EXPECT_EQ(app.protocol.cell(1, 1), "1.5");
    EXPECT_EQ(app.protocol.cell(2, 1), "2.5");
    EXPECT_EQ(app.protocol.cell(3, 1), "3.5");
    EXPECT_EQ(app.state.table.cursorRow, 4);
}

// In the off mode the exchange still takes place and the answer is returned; only the recording is
// skipped.
TEST_F(Exchange, OffModeRecordsNothing) {
    open();
    app.state.protocolMode = ProtocolOff;
    sendCommand(app, 0, "*RST");
    deviceSays("1\r");
    EXPECT_EQ(readAnswer(app, 0), "1");
    EXPECT_TRUE(app.protocol.empty());
}

// ---- status questions after a command ----------------------------------

TEST_F(Exchange, StatusWithoutErrorBitsAsksNothingMore) {
    struct Case {
        const char* esr;
    } cases[] = {{"0"}, {"abc"}, {"3"}, {"64"}, {""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.esr);
        PtyPair device;
        DeviceHarness h;
        DeviceSettings d = testDevice();
        d.errQuery = 1;
        d.delayErr = 150;
        ASSERT_TRUE(h.usePort(device.slavePath(), d));
        std::vector<int> sleeps;
        h.app.sleep = [&](int ms) { sleeps.push_back(ms); };
        // A stale error from an earlier command must be wiped by a status without error bits.
        h.slot().errStatus = 16;
        h.slot().errText = "old";
        // The device has its status ready before it is asked.
        device.send(std::string(c.esr) + "\r");
        ASSERT_TRUE(h.waitForInput(int(std::string(c.esr).size()) + 1));

        sendCommand(h.app, 0, "VOLT 5");
        // Only the status question follows the command: no queue query and no clear.
        EXPECT_EQ(device.drain(), "VOLT 5\r*ESR?\r");
        EXPECT_EQ(sleeps, (std::vector<int>{150}));
        EXPECT_EQ(h.slot().errStatus, 0);
        EXPECT_EQ(h.slot().errText, "");
        EXPECT_EQ(h.rows(), (std::vector<Cells>{{"Comnd:", "VOLT 5", "", ""}}));
    }
}

TEST_F(Exchange, StatusIsReadWithoutRepeats) {
    DeviceSettings d = testDevice();
    d.errQuery = 1;
    open(d);
    sendCommand(app, 0, "VOLT 5");
    // One wait before the status is read, none after the empty read.
    EXPECT_EQ(sleeps, (std::vector<int>{d.delayErr}));
    EXPECT_EQ(pty.drain(), "VOLT 5\r*ESR?\r");
}

TEST_F(Exchange, ErrorBitsFetchOneQueueEntryEachInTheirOrder) {
    DeviceSettings d = testDevice();
    d.errQuery = 1;
    open(d);
    // The status texts come from the settings window, not from the slot.
    slot().settings.esrQuery = "NOT USED?";
    // The slot holds a marker query that must never appear on the line, proving the texts are
    // taken from the application settings.
    app.settings.device.esrQuery = "STAT?";
    app.settings.device.errQueueQuery = "ERR?";
    app.settings.device.errQueueClear = "CLR";
    // "%111100" is read as binary 60 = 32+16+8+4. Four set bits mean four queue queries, one entry
    // each, then one clear; the texts are joined without separators.
    deviceSays("%111100\rfirst\rsecond\rthird\rfourth\r");

    sendCommand(app, 0, "X");
    EXPECT_EQ(pty.drain(), "X\rSTAT?\rERR?\rERR?\rERR?\rERR?\rCLR\r");
    EXPECT_EQ(slot().errStatus, 60);
    EXPECT_EQ(slot().errText, "firstsecondthirdfourth");
    EXPECT_EQ(rows(), (std::vector<Cells>{
                          {"Comnd:", "X", "", "Err-#: '%111100' = firstsecondthirdfourth+ Hardw.-Err.: 0"}}));
}

TEST_F(Exchange, ErrorTextGoesToTheCommandsRowOnlyInTheList) {
    DeviceSettings d = testDevice();
    d.errQuery = 1;
    open(d);
    app.state.protocolMode = ProtocolTable;
    setTableLayout(app);
    deviceSays("16\rE\r");
    sendCommand(app, 0, "X");
    // Status 16 has one error bit: one queue query, then the default clear.
    EXPECT_EQ(pty.drain(), "X\r*ESR?\rSYST:ERR?\r*CLS\r");
    EXPECT_EQ(slot().errStatus, 16);
    EXPECT_EQ(slot().errText, "E");
    EXPECT_EQ(app.protocol.cell(1, 1), "") << "nothing is written into the table";
}

// Against the simulated instrument: an unknown command (command error, 32)
// and a value out of range (execution error, 16) in one line.
TEST(ExchangeWithSim, StatusFortyEightReadsTwoQueueEntriesThenClears) {
    TempDir dir;
    const std::string log = dir.path() + "received.log";
    SimProcess sim({"--log=" + log});
    ASSERT_TRUE(sim.ok()) << "is " << SimProcess::binary() << " built?";
    DeviceHarness h;
    DeviceSettings d = testDevice();
    d.errQuery = 1;
    d.inRetry = 100;
    ASSERT_TRUE(h.usePort(sim.devicePath(), d));
    // The waits last until the instrument has answered (at most 2 s).
    h.app.sleep = [&](int) { h.waitForInput(1); };

    sendCommand(h.app, 0, "FOO;VOLT 5000");
    // 48 = 32 + 16: two error bits, hence the two queue entries in the row and two SYST:ERR? lines
    // in the log.
    EXPECT_EQ(h.slot().errStatus, 48);
    EXPECT_EQ(h.rows(), (std::vector<Cells>{{"Comnd:", "FOO;VOLT 5000", "",
                                             "Err-#: '%110000' = -113,\"Undefined header\"-222,\"Data out of "
                                             "range\"+ Hardw.-Err.: 0"}}));

    // A good command afterwards: the queue was cleared, nothing is added.
    sendCommand(h.app, 0, "VOLT 5");
    EXPECT_EQ(h.slot().errStatus, 0);
    // Waits are no-ops from here on; waitForInput(7) instead waits for "5.0000\r" to be queued
    // before the read.
    h.app.sleep = [](int) {};
    sendQuery(h.app, 0, "VOLT?");
    h.waitForInput(7);
    EXPECT_EQ(readAnswer(h.app, 0), "5.0000");

    std::vector<std::string> received;
    // The simulator writes its log on its own schedule. The file is reread every 10 ms, at most
    // 200 times, until all nine lines are there. SYST:CLE precedes VOLT? because errQuery makes
    // every query clear first.
    for (int i = 0; i < 200 && received.size() < 9; ++i) {
        g_usleep(10000);
        std::ifstream in(log);
        received.clear();
        for (std::string line; std::getline(in, line);)
            received.push_back(line);
    }
    EXPECT_EQ(received, (std::vector<std::string>{"FOO;VOLT 5000", "*ESR?", "SYST:ERR?", "SYST:ERR?", "*CLS",
                                                  "VOLT 5", "*ESR?", "SYST:CLE", "VOLT?"}));
}

} // namespace
} // namespace pk::test
