// Port discovery from the kernel log, the access decision, and the access
// window's actions, with stub programs (xterm, dmesg, ls, groups, sudo,
// which) first on PATH.
#include "app/app.h"
#include "base/text.h"
#include "serial/port_discovery.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/stub_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pk {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::vector<std::string>>;

// Tests run the pure parsers on canned text: kernel-log parsing, the device-name check, the access
// decision from `ls -l` lines and the `groups` check. They then run discoverPorts, grantAccess,
// revokeAccess and the access-window handlers against an App whose external programs are recording
// stubs. The Discovery fixture makes xterm run its -e command through sh, dmesg print a chosen log
// and ls grep a chosen listing, so each test sets both inputs. Each test then checks the recorded
// argument lists, the port slots, the access table, the window state and the messages. The last
// two tests drive the GLib loop while sudo runs, once with a quit request. This on-board UART
// announcement parses to the tag "serial".
const std::string onBoard =
    "[    0.912345] 00:05: ttyS0 at I/O 0x3f8 (irq = 4, base_baud = 115200) is a 16550A";
// A converter announcement parses to the text from "usb " up to " converter" as its tag, here "usb
// 2-1: pl2303".
const std::string attached = "[ 1234.567890] usb 2-1: pl2303 converter now attached to ttyUSB0";
// A disconnect line for ttyUSB0 removes an earlier attachment of that name from the result.
const std::string detached = "[ 1300.123456] pl2303 ttyUSB0: pl2303 converter now disconnected from ttyUSB0";
// A second converter on ttyUSB1 whose driver name has several words, so the tag keeps inner
// spaces.
const std::string ftdi = "[ 1250.000001] usb 1-1.2: FTDI USB Serial Device converter now attached to ttyUSB1";

// Ends every element with "\n", so an empty list gives "" and each line ends as real command
// output does.
std::string lines(std::initializer_list<std::string> l) {
    std::string out;
    for (const auto& s : l)
        out += s + "\n";
    return out;
}

// Expected ports are compared in order. After attached, ftdi, detached, attached, ttyUSB1 comes
// first, because the re-attached ttyUSB0 takes the place of its last attachment.
TEST(KernelLog, FindsOnBoardPortsAndConverters) {
    struct Case {
        const char* what;
        std::string log;
        std::vector<FoundPort> expected;
    } cases[] = {
        {"on-board port and converter",
         lines({onBoard, attached}),
         {{"ttyS0", "serial"}, {"ttyUSB0", "usb 2-1: pl2303"}}},
        {"attached, disconnected, attached again",
         lines({attached, ftdi, detached, attached}),
         {{"ttyUSB1", "usb 1-1.2: FTDI USB Serial Device"}, {"ttyUSB0", "usb 2-1: pl2303"}}},
        {"attached and disconnected", lines({attached, detached}), {}},
        {"converter line without \" usb \"",
         lines({"[    5.000000] ch341-uart converter now attached to ttyUSB0"}),
         {{"ttyUSB0", "serial"}}},
        {"\" usb \" after the announcement", lines({"[ 5.0] converter now attached to ttyUSB3 usb "}), {}},
        {"several on-board ports in order",
         lines({"[ 0.9] 00:05: ttyS0 at I/O 0x3f8 (irq = 4) is a 16550A",
                "[ 0.9] serial8250: ttyS1 at I/O 0x2f8 (irq = 3) is a 16550A",
                "[ 0.9] 0000:00:16.3: ttyS4 at I/O 0xf0a0 (irq = 19) is a 16550A"}),
         {{"ttyS0", "serial"}, {"ttyS1", "serial"}, {"ttyS4", "serial"}}},
        {"lines without an announcement",
         lines({"[ 0.1] printk: console [ttyS0] enabled", "[ 2.0] ttyS1: LSR safety check engaged!",
                "[ 3.0] usb 1-1: ttyUSB0 something else"}),
         {}},
        {"no device name after the announcement", lines({"[ 0.9] 00:05: port at I/O 0x3f8"}), {}},
        {"name up to the end of the line", lines({"[ 0.9] at I/O ttyS7"}), {{"ttyS7", "serial"}}},
        {"windows line ends",
         "[ 1.0] usb 3-2: cp210x converter now attached to ttyUSB2\r\n",
         {{"ttyUSB2", "usb 3-2: cp210x"}}},
        {"missing file", "", {}},
    };
    // Each failure names its case. The "missing file" case shows an empty log yields no ports.
    for (const Case& c : cases)
        EXPECT_EQ(parseKernelLog(c.log), c.expected) << c.what;
}

// A name holding a space, ; ` $ | ' or similar drops its whole line. These names are later pasted
// into shell commands run through xterm.
TEST(KernelLog, RefusesDeviceNamesThatCouldRunCommands) {
    std::string log = lines({
        "[ 0.9] 00:05: ttyS0;touch${IFS}/tmp/x at I/O 0x3f8",
        "[ 0.9] 00:05: ttyS9`reboot` at I/O 0x3f8",
        "[ 1.0] usb 2-1: pl2303 converter now attached to ttyUSB0 && rm -rf ~",
        "[ 1.0] usb 2-1: pl2303 converter now attached to ttyUSB0$(id)",
        "[ 1.0] usb 2-1: pl2303 converter now attached to ttyUSB0|x",
        "[ 1.0] usb 2-1: pl2303 converter now attached to ttyUSB0'",
        onBoard,
        "[ 1.0] usb 2-1: ftdi_sio converter now attached to ttyUSB_a-1/b",
    });
    // Lines with text after ttyUSB0 give nothing, not a cut-down ttyUSB0. Underscore, hyphen and
    // slash pass, so only these two clean announcements remain.
    EXPECT_EQ(parseKernelLog(log),
              (std::vector<FoundPort>{{"ttyS0", "serial"}, {"ttyUSB_a-1/b", "usb 2-1: ftdi_sio"}}));

    // A slash is accepted, so paths below /dev such as by-id links pass.
    for (const char* name : {"ttyS0", "ttyUSB12", "serial/by-id/usb-x_y-if00", "a_b-c"})
        EXPECT_TRUE(isSafeDeviceName(name)) << name;
    // Refused: empty, trailing space or newline, dot, wildcard and a non-ASCII byte.
    for (const char* name : {"", "ttyS0 ", "tty;S0", "ttyS0\n", "tty$S", "ttyS.0", "ttyS*", "ttyS\xE4"})
        EXPECT_FALSE(isSafeDeviceName(name)) << name;
}

// The access codes seen here are 1 "dialout" (group rw, user in dialout), 2 with the login (others
// rw) and 0 "no". Dialout wins over others-rw. A group-rw line whose group is not dialout, or a
// line for another device, leaves the slot untouched.
TEST(AccessListing, DecidesFromPermissionsAndGroups) {
    struct Case {
        const char* what;
        std::string line;
        bool inDialout;
        int access;
        const char* accessBy;
        // True unless a counted slot ends with access 0. Untouched slots count as accessible.
        bool allAccessible;
    } cases[] = {
        {"group dialout rw, user in dialout", "crw-rw---- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0",
         true, 1, "dialout", true},
        {"group dialout rw, user not in dialout",
         "crw-rw---- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0", false, 0, "no", false},
        {"everybody rw, user not in dialout", "crw-rw-rw- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0",
         false, 2, "alice", true},
        {"everybody rw, user in dialout", "crw-rw-rw- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0", true,
         1, "dialout", true},
        {"another group rw: left as it was", "crw-rw---- 1 root uucp 188, 0 Mar  3 10:00 /dev/ttyUSB0", true,
         9, "before", true},
        {"dialout only before column 18", "crw-rw---- 1 dialout uucp 188, 0 Mar  3 10:00 /dev/ttyUSB0", true,
         9, "before", true},
        {"nobody but the owner", "crw------- 1 root root 188, 0 Mar  3 10:00 /dev/ttyUSB0", true, 0, "no",
         false},
        {"group read only", "crw-r----- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0", true, 0, "no",
         false},
        {"only the others rw", "crw----rw- 1 root root 188, 0 Mar  3 10:00 /dev/ttyUSB0", false, 2, "alice",
         true},
        {"another device", "crw------- 1 root root 188, 1 Mar  3 10:00 /dev/ttyUSB01", false, 9, "before",
         true},
    };
    // Every case starts from access 9 and "before", so an untouched slot is recognisable.
    for (const Case& c : cases) {
        std::vector<PortSlot> slots(1);
        slots[0].deviceName = "ttyUSB0";
        slots[0].access = 9;
        slots[0].accessBy = "before";
        // One slot counted. "alice" is the name written for others-rw access.
        bool all = applyAccessListing(slots, 1, c.line + "\n", c.inDialout, "alice");
        EXPECT_EQ(slots[0].access, c.access) << c.what;
        EXPECT_EQ(slots[0].accessBy, c.accessBy) << c.what;
        EXPECT_EQ(all, c.allAccessible) << c.what;
    }
}

// Names are matched as the whole word at the end of the line. "/dev/ttyS10" must not match ttyS1,
// and "/dev/ttyUSB01" must not match ttyUSB0.
TEST(AccessListing, EachLineDecidesForItsOwnDevice) {
    std::vector<PortSlot> slots(4);
    const char* names[] = {"ttyS1", "ttyS10", "ttyUSB0", "ttyS2"};
    for (int i = 0; i < 4; ++i)
        slots[i].deviceName = names[i];
    // ttyUSB0 has two lines: the owner-only one, then one with others rw. The later line decides,
    // giving "bob".
    std::string listing = lines({
        "crw-rw-rw- 1 root dialout 4, 65 Mar  3 10:00 /dev/ttyS1",
        "crw------- 1 root root 4, 74 Mar  3 10:00 /dev/ttyS10",
        "crw------- 1 root root 188, 0 Mar  3 10:00 /dev/ttyUSB0",
        "crw----rw- 1 root root 188, 0 Mar  3 10:01 /dev/ttyUSB0", // the last line decides
        "crw-rw-rw- 1 root dialout 4, 66 Mar  3 10:00 /dev/ttyS2",
    });
    // Only the first three slots count.
    EXPECT_FALSE(applyAccessListing(slots, 3, listing, false, "bob"));
    // ttyS1 gets its own others-rw line.
    EXPECT_EQ(slots[0].accessBy, "bob") << "ttyS1 must not take the line of ttyS10";
    // ttyS10 is owner-only, so it gets "no", and that one slot makes the result false.
    EXPECT_EQ(slots[1].accessBy, "no");
    EXPECT_EQ(slots[2].accessBy, "bob");
    // Slot 3 is beyond the count of 3, so the ttyS2 line is ignored and its name stays empty.
    EXPECT_EQ(slots[3].accessBy, "");
}

// Only the last line of the output is searched, and group names must match as whole words.
TEST(AccessListing, GroupsOutputLastLineCounts) {
    EXPECT_TRUE(userInGroup("root dialout\n", "dialout"));
    EXPECT_TRUE(userInGroup("alice : alice adm dialout plugdev", "dialout"));
    // "dialout2" and "nodialout" hold the word only as part of a longer one.
    EXPECT_FALSE(userInGroup("alice dialout2 nodialout\n", "dialout"));
    // dialout on an earlier line does not count.
    EXPECT_FALSE(userInGroup("dialout\nalice plugdev\n", "dialout"));
    EXPECT_FALSE(userInGroup("", "dialout"));
}

// A test App with a port-list file in a home directory whose name needs
// quoting, and stub programs on PATH.
class Discovery : public ::testing::Test {
  protected:
    // By default the user's groups lack dialout, ttyS0 is group-rw only and ttyUSB0 is open to
    // others. ttyUSB1 is listed but not in the log.
    void SetUp() override {
        home = stubs.dir() + "/home of o'brien";
        fs::create_directory(home);
        app.state.portListFile = home + "/tty.txt";
        // Runs the second argument, the text after -e, through sh, so the commands really execute
        // against the other stubs.
        stubs.add("xterm", "sh -c \"$2\"");
        // Only records its arguments, so chmod never touches real devices.
        stubs.add("sudo");
        stubs.addPrinting("groups", "tester\n");
        setKernelLog(lines({onBoard, attached}));
        setListing(lines({
            "crw-rw---- 1 root dialout 4, 64 Mar  3 10:00 /dev/ttyS0",
            "crw-rw-rw- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0",
            "crw-rw---- 1 root dialout 188, 1 Mar  3 10:00 /dev/ttyUSB1",
        }));
    }
    // Tests call this again to swap the log, relying on a later stub replacing an earlier one of
    // the same name.
    void setKernelLog(const std::string& log) { stubs.addPrinting("dmesg", log); }
    // `ls -l /dev/NAME` prints the line of that device.
    void setListing(const std::string& listing) {
        std::string file = stubs.writeFile("listing.txt", listing);
        // $2 is the path, since $1 is "-l". The pattern " /dev/NAME$" is anchored at the line end,
        // so /dev/ttyS0 cannot pick up /dev/ttyS01. "|| true" turns an unknown device into empty
        // output with success.
        stubs.add("ls", "grep -- \" $2\\$\" " + shellQuote(file) + " || true");
    }
    // Indexes portSlots directly, so it also reads slots beyond portSlotCount.
    const PortSlot& slot(int i) const { return app.state.portSlots[static_cast<std::size_t>(i)]; }
    std::vector<std::string> row(int r) const { return app.portAccess.rowCells(r); }
    // The port-list path in shell-quoted form, as it appears inside the xterm commands.
    std::string quotedFile() const { return shellQuote(app.state.portListFile); }

    test::StubPath stubs;
    std::string home;
    test::FakeFrontend ui;
    EventLoop loop;
    // Members initialise in declaration order, so ui and loop exist before App gets them.
    App app{ui, loop};
    // The name expected as accessBy when others have rw.
    const std::string login = loginName();
};

// With false, every found port is kept. Four terminals run: "grep ttyS" truncates the file with
// tee, then "grep ttyUS" and each per-port ls append with tee -a.
TEST_F(Discovery, RunsTheCommandsAndFillsTableAndList) {
    discoverPorts(app, false);

    Calls expected{
        {"-e", "dmesg | grep ttyS | tee " + quotedFile()},
        {"-e", "dmesg | grep ttyUS | tee -a " + quotedFile()},
        {"-e", "ls -l /dev/ttyS0 | tee -a " + quotedFile()},
        {"-e", "ls -l /dev/ttyUSB0 | tee -a " + quotedFile()},
    };
    EXPECT_EQ(stubs.calls("xterm"), expected);
    // groups is run once, with no arguments.
    EXPECT_EQ(stubs.calls("groups"), Calls{{}});

    ASSERT_EQ(app.state.portSlotCount, 2);
    EXPECT_EQ(slot(0).portNumber, 0);
    EXPECT_EQ(slot(0).deviceName, "ttyS0");
    EXPECT_EQ(slot(0).tag, "serial");
    EXPECT_EQ(slot(0).access, 0);
    EXPECT_EQ(slot(0).accessBy, "no");
    EXPECT_EQ(slot(1).portNumber, 1);
    EXPECT_EQ(slot(1).deviceName, "ttyUSB0");
    EXPECT_EQ(slot(1).tag, "usb 2-1: pl2303");
    // ttyUSB0 is others-rw while the user lacks dialout, so access 2 with the login.
    EXPECT_EQ(slot(1).access, 2);
    EXPECT_EQ(slot(1).accessBy, login);

    ASSERT_EQ(app.portAccess.rowCount(), 2);
    EXPECT_EQ(row(0), (std::vector<std::string>{"ttyS0", "serial", "no"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"ttyUSB0", "usb 2-1: pl2303", login}));
    // This status goes with discoverPorts(..., false). The true variant shows "Anzeige:
    // freigeschaltete".
    EXPECT_EQ(app.portAccess.status(), "Anzeige: alle vorhandenen");
    EXPECT_FALSE(app.portAccess.allAccessible);
    EXPECT_TRUE(ui.windowVisible(WindowId::PortAccessWindow)) << "a port without access shows the window";
    EXPECT_TRUE(ui.messages.empty());

    // The port-list file stays, holding only the listing lines.
    std::ifstream in(app.state.portListFile);
    // Both dmesg commands tee into this file, yet afterwards it holds only the two ls lines, in
    // port order.
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), lines({"crw-rw---- 1 root dialout 4, 64 Mar  3 10:00 /dev/ttyS0",
                                    "crw-rw-rw- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0"}));
}

// With true, ttyS0 (owner only) is dropped and the two dialout converters move up to slots 0 and
// 1.
TEST_F(Discovery, OnlyWithAccessDropsPortsButKeepsSettingsAtTheirIndexes) {
    stubs.addPrinting("groups", "tester dialout\n");
    setKernelLog(lines({onBoard, attached, ftdi}));
    setListing(lines({
        "crw------- 1 root root 4, 64 Mar  3 10:00 /dev/ttyS0",
        "crw-rw---- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0",
        "crw-rw---- 1 root dialout 188, 1 Mar  3 10:00 /dev/ttyUSB1",
    }));
    // Marks slot 0 as configured before the scan, to see whether that state follows the port or
    // the index.
    app.state.portSlots[0].initialised = true;
    app.state.portSlots[0].settings.baudRate = 9600;
    app.state.portSlots[0].isOpen = 1;

    discoverPorts(app, true);

    ASSERT_EQ(app.state.portSlotCount, 2);
    EXPECT_EQ(slot(0).deviceName, "ttyUSB0");
    EXPECT_EQ(slot(0).accessBy, "dialout");
    EXPECT_EQ(slot(1).deviceName, "ttyUSB1");
    EXPECT_EQ(slot(1).portNumber, 1);
    // Three slots held ports before this scan, but only two are kept now.
    EXPECT_EQ(slot(2).deviceName, "") << "the last slot is cleared";
    // Settings and open state do not move with the ports.
    EXPECT_TRUE(slot(0).initialised);
    EXPECT_EQ(slot(0).settings.baudRate, 9600);
    EXPECT_EQ(slot(0).isOpen, 1);
    // ttyUSB1 moved into slot 1 without any settings of its own.
    EXPECT_FALSE(slot(1).initialised);

    EXPECT_EQ(app.portAccess.rowCount(), 2);
    EXPECT_EQ(row(0), (std::vector<std::string>{"ttyUSB0", "usb 2-1: pl2303", "dialout"}));
    EXPECT_EQ(app.portAccess.status(), "Anzeige: freigeschaltete");
    EXPECT_TRUE(ui.windowVisible(WindowId::PortAccessWindow));

    // Everything accessible: the window is not shown.
    ui.visible.clear();
    setListing(lines({"crw-rw-rw- 1 root dialout 4, 64 Mar  3 10:00 /dev/ttyS0",
                      "crw-rw---- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0",
                      "crw-rw---- 1 root dialout 188, 1 Mar  3 10:00 /dev/ttyUSB1"}));
    discoverPorts(app, true);
    // All three are accessible now, so none is dropped.
    EXPECT_EQ(app.state.portSlotCount, 3);
    EXPECT_TRUE(app.portAccess.allAccessible);
    EXPECT_FALSE(ui.windowVisible(WindowId::PortAccessWindow));
}

// Stale name, tag and access in slot 2 and settings in slot 0 test what a new scan rebuilds and
// what it keeps.
TEST_F(Discovery, EachRunBuildsNamesTagsAndAccessAnew) {
    // A scan of the accessible ports leaves a converter open to everybody
    // in slot 0, and a third slot from an earlier scan.
    const std::string converter = "[ 99.1] usb 3-2: ch341 converter now attached to ttyUSB42";
    const std::string onBoard99 = "[ 0.9] 00:07: ttyS99 at I/O 0x2e8 (irq = 3) is a 16550A";
    app.state.portSlots[2].deviceName = "ttyS7";
    app.state.portSlots[2].tag = "old";
    app.state.portSlots[2].accessBy = "dialout";
    app.state.portSlots[0].initialised = true;
    app.state.portSlots[0].settings.baudRate = 4800;
    // Only the converter is logged. The ttyS99 listing line waits for the second scan.
    setKernelLog(lines({converter}));
    setListing(lines({"crw-rw-rw- 1 root dialout 188, 42 Mar  3 10:00 /dev/ttyUSB42",
                      "crw-rw---- 1 root tty 4, 99 Mar  3 10:00 /dev/ttyS99"}));
    discoverPorts(app, true);
    ASSERT_EQ(app.state.portSlotCount, 1);
    // ttyUSB42 is others-rw and the user lacks dialout, so the login.
    EXPECT_EQ(slot(0).accessBy, login);
    EXPECT_EQ(slot(2).deviceName, "") << "slots beyond the ports found are emptied";
    EXPECT_EQ(slot(2).accessBy, "");

    // The converter is gone; an on-board port whose group (tty, not dialout)
    // gives the user nothing takes slot 0: it has no access, whatever the
    // converter had.
    setKernelLog(lines({onBoard99}));
    ui.visible.clear();
    discoverPorts(app, false);
    ASSERT_EQ(app.state.portSlotCount, 1);
    EXPECT_EQ(slot(0).deviceName, "ttyS99");
    EXPECT_EQ(slot(0).tag, "serial");
    EXPECT_EQ(slot(0).access, 0);
    EXPECT_EQ(slot(0).accessBy, "no");
    EXPECT_EQ(row(0), (std::vector<std::string>{"ttyS99", "serial", "no"}));
    EXPECT_FALSE(app.portAccess.allAccessible);
    EXPECT_TRUE(ui.windowVisible(WindowId::PortAccessWindow));
    EXPECT_TRUE(slot(0).initialised) << "settings stay with the index";
    EXPECT_EQ(slot(0).settings.baudRate, 4800);

    // So it can be authorised.
    app.portAccess.setSelectionFromView({0}, 0);
    grantAccess(app);
    // The grant uses the device name from the latest scan.
    EXPECT_EQ(stubs.calls("sudo"), (Calls{{"chmod", "o+rw", "/dev/ttyS99"}}));
}

// A log with only tty0 lines matches "grep ttyS" and "grep ttyUS" with no port announcement. Count
// and rows left from earlier are both reset.
TEST_F(Discovery, NoPortFoundIsReported) {
    setKernelLog("[ 0.1] printk: console [tty0] enabled\n");
    app.state.portSlotCount = 2; // from an earlier run
    app.portAccess.addRow("ttyS0\nserial\nno");
    discoverPorts(app, false);
    EXPECT_EQ(app.state.portSlotCount, 0);
    EXPECT_EQ(app.portAccess.rowCount(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].owner, WindowId::MainWindow);
    EXPECT_EQ(ui.messages[0].icon, IconWarning);
    EXPECT_EQ(
        ui.messages[0].text,
        "Auf dem Rechner wurde keine COM-Schnittstelle gefunden!\n\nVorhandene USB-Seriell-Adapter "
        "anschließen und unter\n'COM-/Protokoll-Settings' - 'Port/COM/Handling' bei\n'Port-Auswahl...' die "
        "Lupe für eine erneute Suche klicken!"_l9);
    // Only the two dmesg terminals ran. With no port there is nothing for ls.
    EXPECT_EQ(stubs.calls("xterm").size(), 2u) << "no listing without ports";
    EXPECT_TRUE(stubs.calls("ls").empty());
}

// If any shell ran the injected touch, the marker file would appear.
TEST_F(Discovery, CraftedKernelLogLinesRunNothing) {
    const std::string marker = stubs.dir() + "/pwned";
    setKernelLog(lines({
        "[ 1.0] usb 2-1: pl2303 converter now attached to ttyUSB0;touch " + marker,
        "[ 1.0] 00:05: ttyS0$(touch${IFS}" + marker + ") at I/O 0x3f8",
        attached,
    }));
    discoverPorts(app, false);
    EXPECT_FALSE(fs::exists(marker));
    // Both crafted lines are refused, so only the plain ttyUSB0 announcement remains.
    ASSERT_EQ(app.state.portSlotCount, 1);
    EXPECT_EQ(slot(0).deviceName, "ttyUSB0");
    // ls received the path as one clean argument.
    EXPECT_EQ(stubs.calls("ls"), (Calls{{"-l", "/dev/ttyUSB0"}}));
}

// Default listing: ttyS0 is group rw without dialout (0), ttyUSB0 is others rw (2), ttyUSB1 is
// group rw without dialout (0).
TEST_F(Discovery, GrantOpensTheSelectedPortsWithoutAccess) {
    setKernelLog(lines({onBoard, attached, ftdi}));
    discoverPorts(app, false);
    ASSERT_EQ(app.portAccess.rowCount(), 3);
    // Authorisation stays disabled while nothing is selected.
    EXPECT_FALSE(app.portAccess.authorisationEnabled());
    const std::size_t before = stubs.calls("xterm").size();

    // Nothing selected: nothing happens at all.
    grantAccess(app);
    EXPECT_EQ(stubs.calls("xterm").size(), before);

    // ttyS0 and ttyUSB1 have no access, ttyUSB0 has.
    app.portAccess.setSelectionFromView({0, 1, 2}, 0);
    EXPECT_TRUE(app.portAccess.authorisationEnabled());
    grantAccess(app);
    Calls xterm = stubs.calls("xterm");
    ASSERT_GT(xterm.size(), before);
    EXPECT_EQ(xterm[before], (std::vector<std::string>{"-e", "sudo chmod o+rw /dev/ttyS0 /dev/ttyUSB1"}));
    EXPECT_EQ(stubs.calls("sudo"), (Calls{{"chmod", "o+rw", "/dev/ttyS0", "/dev/ttyUSB1"}}));
    // Two dmesg calls from the first scan plus two from the rescan after sudo.
    EXPECT_EQ(stubs.calls("dmesg").size(), 4u) << "rescanned";
    // The rescan shows all ports, whatever the earlier status was.
    EXPECT_EQ(app.portAccess.status(), "Anzeige: alle vorhandenen");
    EXPECT_EQ(app.portAccess.rowCount(), 3);

    // Only rows with access selected: no terminal for sudo, but a rescan.
    app.portAccess.setSelectionFromView({1}, 1);
    grantAccess(app);
    EXPECT_EQ(stubs.calls("sudo").size(), 1u);
    EXPECT_EQ(stubs.calls("dmesg").size(), 6u);
}

// With dialout in the groups, ttyS0 is open to others (login), ttyUSB0 is accessible by dialout
// and ttyUSB1 not at all.
TEST_F(Discovery, RevokeClosesPortsOpenedToEverybody) {
    stubs.addPrinting("groups", "tester dialout\n");
    setKernelLog(lines({onBoard, attached, ftdi}));
    setListing(lines({
        "crw----rw- 1 root root 4, 64 Mar  3 10:00 /dev/ttyS0",
        "crw-rw---- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0",
        "crw------- 1 root root 188, 1 Mar  3 10:00 /dev/ttyUSB1",
    }));
    discoverPorts(app, false);
    ASSERT_EQ(app.portAccess.cell(0, PortAccessList::ColAccess), login);
    ASSERT_EQ(app.portAccess.cell(1, PortAccessList::ColAccess), "dialout");

    app.portAccess.setSelectionFromView({0, 1, 2}, 0);
    revokeAccess(app);
    // Only the others-rw row is revoked. The dialout row gets the information message instead, and
    // ttyUSB1 has nothing to revoke.
    EXPECT_EQ(stubs.calls("sudo"), (Calls{{"chmod", "o-rw", "/dev/ttyS0"}}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, IconInformation);
    EXPECT_EQ(
        ui.messages[0].text,
        "Die Gruppenfreigabe für einen Port kann hier nicht zurückgesetzt werden.\nDies muss vom Admin in "
        "der Systemverwaltung (Benutzer und Gruppen) erfolgen!"_l9);
    EXPECT_EQ(stubs.calls("dmesg").size(), 4u) << "rescanned";
}

// The window is registered as existing and then shown, as it would be at program start.
TEST_F(Discovery, AccessWindowEvents) {
    ui.existing.insert(WindowId::PortAccessWindow); // built hidden at start
    openWindow(ui, WindowId::PortAccessWindow);
    setListing(lines({"crw-rw-rw- 1 root dialout 4, 64 Mar  3 10:00 /dev/ttyS0",
                      "crw-rw-rw- 1 root dialout 188, 0 Mar  3 10:00 /dev/ttyUSB0"}));
    app.state.run.running = true;
    // While a run is active the take is refused: no scan, and the window stays open.
    takeAccessiblePorts(app);
    EXPECT_TRUE(stubs.calls("dmesg").empty()) << "refused during a run";
    EXPECT_TRUE(ui.windowVisible(WindowId::PortAccessWindow));

    app.state.run.running = false;
    takeAccessiblePorts(app);
    EXPECT_FALSE(ui.windowVisible(WindowId::PortAccessWindow));
    // The ports with access become the device's port names and the window is hidden.
    EXPECT_EQ(app.settings.device.portNames, (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
    EXPECT_TRUE(app.settings.device.portLabels[1].enabled);
    // Label 1 is enabled, and label 2, beyond the two names, is disabled.
    EXPECT_FALSE(app.settings.device.portLabels[2].enabled);

    openWindow(ui, WindowId::PortAccessWindow);
    // dmesg has now run four times, two per scan, counting the take and the close.
    closePortAccessWindow(app);
    EXPECT_FALSE(ui.windowVisible(WindowId::PortAccessWindow));
    EXPECT_EQ(stubs.calls("dmesg").size(), 4u);
}

// Removing a slot shifts names, tags and access down and renumbers portNumber. Settings stay at
// their index, and the last used slot is emptied.
TEST_F(Discovery, RemovingASlotMovesTheLaterPortsDown) {
    // Exactly three slots, so slot 2 is the last one after the shift.
    app.state.portSlots.resize(3);
    app.state.portSlotCount = 3;
    const char* names[] = {"ttyS0", "ttyUSB0", "ttyUSB1"};
    for (int i = 0; i < 3; ++i) {
        PortSlot& s = app.state.portSlots[i];
        s.portNumber = i;
        s.deviceName = names[i];
        s.tag = "t" + std::to_string(i);
        s.access = i;
        s.accessBy = "a" + std::to_string(i);
        s.settings.baudRate = 1000 + i;
    }
    removePortSlot(app, 0);
    EXPECT_EQ(app.state.portSlotCount, 2);
    EXPECT_EQ(slot(0).deviceName, "ttyUSB0");
    EXPECT_EQ(slot(0).tag, "t1");
    EXPECT_EQ(slot(0).access, 1);
    EXPECT_EQ(slot(0).accessBy, "a1");
    // Slot 0 keeps its own baud 1000 although ttyUSB0's slot had 1001.
    EXPECT_EQ(slot(0).settings.baudRate, 1000);
    EXPECT_EQ(slot(1).portNumber, 1);
    EXPECT_EQ(slot(1).deviceName, "ttyUSB1");
    EXPECT_EQ(slot(2).deviceName, "");
    EXPECT_EQ(slot(2).accessBy, "");
    EXPECT_EQ(slot(2).settings.baudRate, 1002);
    // The status switches to the accessible-only view after a removal.
    EXPECT_EQ(app.portAccess.status(), "Anzeige: freigeschaltete");
    // An index past the count changes nothing.
    removePortSlot(app, 5);
    EXPECT_EQ(app.state.portSlotCount, 2);
}

// The result comes from "which xterm": a printed path gives true, empty output gives false plus
// the information message.
TEST_F(Discovery, CheckTerminalTellsWhenXtermIsMissing) {
    stubs.addPrinting("which", "/usr/bin/xterm\n");
    EXPECT_TRUE(checkTerminal(app));
    EXPECT_TRUE(ui.messages.empty());
    stubs.addPrinting("which", "");
    EXPECT_FALSE(checkTerminal(app));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Parlotek");
    EXPECT_EQ(ui.messages[0].text, "Zur Autorisierung der Schnittstellen\nmuss 'xterm' installiert sein!");
    EXPECT_EQ(ui.messages[0].icon, IconInformation);
    EXPECT_EQ(stubs.calls("which").back(), std::vector<std::string>{"xterm"});
}

// Three columns with fixed headers and widths, and multiple selection for choosing several ports
// to grant or revoke.
TEST(PortAccessList, ColumnsAndSelection) {
    PortAccessList list;
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.column(0).header, "ComPort-Name");
    EXPECT_EQ(list.column(0).width, 100);
    EXPECT_EQ(list.column(1).header, "tag");
    EXPECT_EQ(list.column(1).width, 110);
    EXPECT_EQ(list.column(2).header, "access");
    EXPECT_EQ(list.column(2).width, 70);
    EXPECT_EQ(list.selectionMode(), ListModel::Selection::Multiple);
    int changes = 0;
    auto c = list.statusChanged.connect([&] { ++changes; });
    list.setStatus("Anzeige: freigeschaltete");
    // Setting the same status again does not fire statusChanged, so one change is counted.
    list.setStatus("Anzeige: freigeschaltete");
    EXPECT_EQ(changes, 1);
}


// sudo waits in its terminal for the password: the event loop goes on
// meanwhile (a GLib timer keeps firing, the windows are shown busy), the
// program's own timer ticks wait until it has ended, and then the rescan
// and its results follow as before.
TEST_F(Discovery, SudoRunsWhileTheEventLoopGoesOn) {
    // The first scan leaves dmesg at two calls, the mark that tells "sudo running" from "rescan
    // done" below.
    setKernelLog(lines({onBoard, attached, ftdi}));
    discoverPorts(app, false);
    ASSERT_EQ(stubs.calls("dmesg").size(), 2u);
    EXPECT_EQ(ui.busyDepth, 0);
    // sudo now sleeps 0.6 s, long enough for about thirty 20 ms ticks.
    stubs.add("sudo", "sleep 0.6");

    int programTicks = 0;
    // Counts ticks of the program's own timer, which must not be dispatched while sudo runs.
    loop.routes(WindowId::MainWindow).on(EventKind::Timer, StartupTimer, [&](const Event&) { ++programTicks; });
    loop.startTimer(WindowId::MainWindow, StartupTimer, 20);

    // Its state lives in a struct passed as gpointer, because a lambda that converts to a C
    // callback cannot capture.
    struct Watch {
        test::StubPath* stubs;
        test::FakeFrontend* ui;
        int* programTicks;
        int programTicksBefore = 0;
        int ticksDuringSudo = 0;
        bool programTickDuringSudo = false;
        bool busyDuringSudo = true;
    } watch{&stubs, &ui, &programTicks, programTicks};
    guint timer = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            // Sudo is in progress while it has been called once and the rescan has not yet added
            // its dmesg calls.
            const bool sudoRunning =
                w->stubs->calls("sudo").size() == 1 && w->stubs->calls("dmesg").size() == 2;
            if (sudoRunning) {
                ++w->ticksDuringSudo;
                if (*w->programTicks != w->programTicksBefore) w->programTickDuringSudo = true;
                // Stays true only if every tick seen during sudo found the windows busy.
                w->busyDuringSudo = w->busyDuringSudo && w->ui->busyDepth > 0;
            }
            return G_SOURCE_CONTINUE;
        },
        &watch);

    const int ticksBefore = programTicks;
    // g_usleep blocks without dispatching, so the program timer is already due when grantAccess
    // starts.
    g_usleep(40000); // a program tick falls due before sudo starts
    app.portAccess.setSelectionFromView({0, 2}, 0);
    grantAccess(app);
    // Removed before watch leaves scope, since the source holds a pointer to it.
    g_source_remove(timer);

    // About thirty ticks are expected at 20 ms over 0.6 s, so 5 leaves a wide margin.
    EXPECT_GE(watch.ticksDuringSudo, 5) << "the loop went on while sudo ran";
    EXPECT_TRUE(watch.busyDuringSudo);
    EXPECT_FALSE(watch.programTickDuringSudo) << "the program's own ticks wait";
    EXPECT_EQ(ui.busyDepth, 0);
    // The same outcome as ever: sudo with the ports, then the rescan.
    EXPECT_EQ(stubs.calls("sudo"), (Calls{{"chmod", "o+rw", "/dev/ttyS0", "/dev/ttyUSB1"}}));
    EXPECT_EQ(stubs.calls("dmesg").size(), 4u);
    EXPECT_EQ(app.portAccess.rowCount(), 3);
    EXPECT_EQ(app.portAccess.status(), "Anzeige: alle vorhandenen");

    // The held tick follows once the loop is free again.
    loop.runUntil([&] { return programTicks > ticksBefore; });
    loop.stopTimer(WindowId::MainWindow, StartupTimer);
}

// The program asked to end (a signal) while sudo waits: the wait gives up,
// nothing more is run, the port table stays as it was.
TEST_F(Discovery, EndingTheProgramStopsWaitingForSudo) {
    setKernelLog(lines({onBoard, attached}));
    discoverPorts(app, false);
    const std::string finished = stubs.dir() + "/sudo-finished";
    // The touch comes after 3 s, so a missing file shows grantAccess returned before sudo ended.
    stubs.add("sudo", "sleep 3; touch " + shellQuote(finished));
    // Fires once after 100 ms, with sudo already waiting, and sets the quit request.
    // G_SOURCE_REMOVE stops it repeating.
    guint quit = g_timeout_add(
        100,
        [](gpointer data) -> gboolean {
            static_cast<App*>(data)->state.quitRequested = 1;
            return G_SOURCE_REMOVE;
        },
        &app);
    app.portAccess.setSelectionFromView({0}, 0);
    grantAccess(app);
    EXPECT_FALSE(fs::exists(finished)) << "returned before sudo ended";
    EXPECT_EQ(stubs.calls("sudo").size(), 1u);
    // After giving up there is no rescan, so the slots and count from the first scan remain.
    EXPECT_EQ(stubs.calls("dmesg").size(), 2u) << "no rescan";
    EXPECT_EQ(app.state.portSlotCount, 2);
    EXPECT_EQ(ui.busyDepth, 0);
    (void)quit;

    // Ending already: nothing is started at all.
    discoverPorts(app, false);
    EXPECT_EQ(stubs.calls("dmesg").size(), 2u);
}

} // namespace
} // namespace pk
