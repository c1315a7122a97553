// Device settings files (*.set), the terminator notation and the port
// index labels.
#include "app/app.h"
#include "base/files.h"
#include "base/text.h"
#include "serial/device_settings_actions.h"
#include "tests/support/fake_frontend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pk {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the saved bytes can be compared with exampleFile exactly, line feeds
// and all.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeAll(const std::string& path, std::string_view content) {
    // Truncates, so a file written here holds only the given content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

class DeviceSettingsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the buffer must be writable; each test gets its
        // own new directory.
        std::string pattern = (fs::temp_directory_path() / "pk-set-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        // The trailing slash matters, because paths are built as dir + name and devicesDir is
        // compared with slash-ended paths.
        dir += "/";
        app.state.devicesDir = dir;
        // A port number other than "-1" is needed, or loading stops with NoPort before any file
        // dialog.
        app.settings.device.portNumber = "0";
    }
    // Removes the directory together with every file and subdirectory the test made in it.
    void TearDown() override { fs::remove_all(dir); }

    test::FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
    std::string dir;
};

// The page of the example: 9600 baud, 8 data bits, 1.5 stop bits, parity
// "Even", handshake "No", terminators "13;10" and "13".
DevicePage examplePage() {
    // The fields not set here keep their DevicePage defaults. The ExamplePage test proves those
    // defaults give INRETRY=5, DELAYSHORT=15, DELAYLONG=300, DELAYERR=150 and the three error
    // commands shown below.
    DevicePage page;
    page.deviceType = "Multimeter "_l9 + "Prüfplatz 3"_l9;
    page.baudChoice = 9;      // "9600"
    page.dataBitsChoice = 1;  // "8"
    page.stopBitsChoice = 1;  // "1.5"
    page.parityChoice = 1;    // "Even"
    page.handshakeChoice = 0; // "No"
    page.inBuffer = "1024";
    page.outBuffer = "1024";
    page.inMaxChars = "60";
    page.inTerminator = "13;10";
    page.outTerminator = "13";
    return page;
}

// Exactly what deviceSettingsText makes of examplePage(): 22 lines in a fixed order, each ended by
// a single line feed.
const char* exampleFile = "VER=3\n"
                          "DEVICE=Multimeter Pr\xFC"
                          "fplatz 3\n"
                          "BAUD=9600\n"
                          "DATA=8\n"
                          "STOP=1.5\n"
                          "PARITY=1\n"
                          "HANDSHAKE=0\n"
                          "INBUFFER=1024\n"
                          "OUTBUFFER=1024\n"
                          "INMAXSIGNS=60\n"
                          "INTERM=13;10\n"
                          "INRETRY=5\n"
                          "OUTTERM=13\n"
                          "DELAYSHORT=15\n"
                          "DELAYLONG=300\n"
                          "DELAYERR=150\n"
                          "ERRQUERY=0\n"
                          "ERRQUERAS=*CLS\n"
                          "ERRGETCMD=SYST:ERR?\n"
                          "ERRGETSESR=*ESR?\n"
                          "INSUBSTRINGS=0\n"
                          "INSUBTERM=10\n";

// Codes are separated by ";". $ marks hex and % binary, so "$0D;%1010" gives 13 and 10. Empty
// entries, non-numbers and codes whose low 8 bits are zero are dropped. An empty result is shown
// as "''".
TEST(TerminatorNotation, ConvertsBothWays) {
    struct Case {
        const char* codes;
        std::string characters;
        const char* shownAgain;
    } cases[] = {
        {"13", "\r", "13"},
        {"13;10", "\r\n", "13;10"},
        {"10;13", "\n\r", "10;13"},
        {"''", "", "''"},
        {"", "", "''"},
        {"0", "", "''"},
        {" 59", ";", "59"},
        {"$0D;%1010", "\r\n", "13;10"},
        {"9;;44", "\t,", "9;44"},
        {"265", "\t", "9"},     // the low 8 bits
        {"256;13", "\r", "13"}, // no NUL from the low 8 bits
        {"164", "\xA4", "164"}, // the euro sign in Latin-9
        {"x;13", "\r", "13"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codesToTerminator(c.codes), c.characters) << c.codes;
        // The second conversion yields the normalised form, which is why "" and "0" both come back
        // as "''", and 265 comes back as 9.
        EXPECT_EQ(terminatorToCodes(codesToTerminator(c.codes)), c.shownAgain) << c.codes;
    }
}

TEST(DeviceSettingsText, ExamplePageGivesTheTwentyTwoLines) {
    EXPECT_EQ(deviceSettingsText(examplePage()), exampleFile);
}

// Without choices, baud, data and stop are written empty while parity and handshake are written as
// -1. Number fields are written as the integer read from their text: "  2048 bytes" gives 2048,
// "$64" gives 100 and "" gives 0.
TEST(DeviceSettingsText, UnchosenEntriesAndNumbersAreWrittenAsTheyAre) {
    DevicePage page;
    page.deviceType = "two\nlines";
    page.inBuffer = "  2048 bytes";
    page.delayLong = "$64";
    page.inRetry = "";
    page.errQuery = true;
    page.subStrings = true;
    page.subTerminator = "44";
    auto lines = deviceSettingsLines(page);
    ASSERT_EQ(lines.size(), 22u);
    // Index 1 is the second line. The line feed in the name becomes a space, keeping the file at
    // 22 lines.
    EXPECT_EQ(lines[1], "DEVICE=two lines") << "a line feed would shift every later line";
    EXPECT_EQ(lines[2], "BAUD=");
    EXPECT_EQ(lines[3], "DATA=");
    EXPECT_EQ(lines[4], "STOP=");
    EXPECT_EQ(lines[5], "PARITY=-1");
    EXPECT_EQ(lines[6], "HANDSHAKE=-1");
    EXPECT_EQ(lines[7], "INBUFFER=2048");
    EXPECT_EQ(lines[11], "INRETRY=0");
    EXPECT_EQ(lines[14], "DELAYLONG=100");
    EXPECT_EQ(lines[16], "ERRQUERY=1");
    EXPECT_EQ(lines[20], "INSUBSTRINGS=1");
    EXPECT_EQ(lines[21], "INSUBTERM=44");
}

TEST(DeviceSettingsApply, ReadsTheExampleBack) {
    DevicePage page;
    applyDeviceSettingsLines(page, fileLines(exampleFile));
    DevicePage expected = examplePage();
    EXPECT_EQ(page.deviceType, expected.deviceType);
    EXPECT_EQ(page.baudChoice, 9);
    EXPECT_EQ(page.dataBitsChoice, 1);
    EXPECT_EQ(page.stopBitsChoice, 1);
    EXPECT_EQ(page.parityChoice, 1);
    EXPECT_EQ(page.handshakeChoice, 0);
    EXPECT_EQ(page.inTerminator, "13;10");
    EXPECT_EQ(page.outTerminator, "13");
    // Writing the page back gives the file byte for byte, so reading and writing lose nothing for
    // this example.
    EXPECT_EQ(deviceSettingsText(page), exampleFile);
}

TEST(DeviceSettingsApply, ValuesAreTakenByPositionNotByKey) {
    DevicePage page;
    // Lines 3 and 4 swapped: the position decides, so BAUD's value is read
    // as data bits (no match: kept) and DATA's as the baud rate (no match).
    std::string swapped = replaceAll(exampleFile, "BAUD=9600\nDATA=8\n", "DATA=8\nBAUD=9600\n");
    page.baudChoice = 3;
    page.dataBitsChoice = 0;
    applyDeviceSettingsLines(page, fileLines(swapped));
    EXPECT_EQ(page.baudChoice, 3);
    EXPECT_EQ(page.dataBitsChoice, 0);

    // INTERM and OUTTERM swapped: each field gets the other's value.
    std::string terms = replaceAll(exampleFile, "INTERM=13;10\n", "OUTTERM=13\n");
    // The first replace left two OUTTERM lines. This turns the later one, which follows INRETRY,
    // into the INTERM line.
    terms = replaceAll(terms, "INRETRY=5\nOUTTERM=13\n", "INRETRY=5\nINTERM=13;10\n");
    applyDeviceSettingsLines(page, fileLines(terms));
    EXPECT_EQ(page.inTerminator, "13");
    EXPECT_EQ(page.outTerminator, "13;10");

    // Keys are not compared at all; a line without "=" is all value.
    applyDeviceSettingsLines(page, {"VERSION=3", "whatever", "X=115200", "7", "Y=2"});
    EXPECT_EQ(page.deviceType, "whatever");
    EXPECT_EQ(page.baudChoice, 13);
    EXPECT_EQ(page.dataBitsChoice, 0);
    EXPECT_EQ(page.stopBitsChoice, 2);
}

TEST(DeviceSettingsApply, UnmatchedChoicesKeepThePreviousEntry) {
    struct Case {
        const char* from;
        const char* to;
        // A pointer to member lets one loop test a different choice field in each case.
        int DevicePage::*field;
        int previous;
        int expected;
    } cases[] = {
        {"BAUD=9600", "BAUD=1800", &DevicePage::baudChoice, 4, 4},
        {"BAUD=9600", "BAUD= 9600", &DevicePage::baudChoice, 4, 4},
        {"STOP=1.5", "STOP=1,5", &DevicePage::stopBitsChoice, 2, 2},
        {"DATA=8", "DATA=6", &DevicePage::dataBitsChoice, 0, 0},
        {"DATA=8", "DATA= 7 bits", &DevicePage::dataBitsChoice, 1, 0}, // integer value 7
        {"PARITY=1", "PARITY=4", &DevicePage::parityChoice, 0, 4},
        {"PARITY=1", "PARITY=9", &DevicePage::parityChoice, 0, -1},
        {"HANDSHAKE=0", "HANDSHAKE=$3", &DevicePage::handshakeChoice, 0, 3},
        {"HANDSHAKE=0", "HANDSHAKE=-1", &DevicePage::handshakeChoice, 2, -1},
    };
    for (const Case& c : cases) {
        DevicePage page;
        page.*c.field = c.previous;
        applyDeviceSettingsLines(page, fileLines(replaceAll(exampleFile, c.from, c.to)));
        EXPECT_EQ(page.*c.field, c.expected) << c.to;
    }
}

TEST(DeviceSettingsApply, OlderVersionsLeaveTheSubStringSettingsAlone) {
    std::string v2 = replaceAll(exampleFile, "VER=3", "VER=2");
    v2 = replaceAll(v2, "INSUBSTRINGS=0\nINSUBTERM=10\n", "");
    // One variant has the two sub-string lines removed and one keeps them. Below version 3,
    // neither touches subStrings or subTerminator, yet esrQuery is still read.
    for (const std::string& text : {v2, replaceAll(exampleFile, "VER=3", "VER=2")}) {
        DevicePage page;
        page.subStrings = true;
        page.subTerminator = "59";
        applyDeviceSettingsLines(page, fileLines(text));
        EXPECT_TRUE(page.subStrings);
        EXPECT_EQ(page.subTerminator, "59");
        EXPECT_EQ(page.esrQuery, "*ESR?");
    }
    DevicePage page;
    page.subStrings = true;
    // At version 3 the line INSUBSTRINGS=0 is applied, so the earlier true is cleared.
    applyDeviceSettingsLines(page, fileLines(exampleFile));
    EXPECT_FALSE(page.subStrings);
}

TEST(DeviceSettingsApply, ShortFilesAndWindowsLineEnds) {
    DevicePage page;
    page.baudChoice = 2;
    page.inBuffer = "4096";
    page.errQueueQuery = "SYST:ERR?";
    // The carriage returns are removed before values are used, so "DMM" matches and "19200"
    // selects entry 10.
    applyDeviceSettingsLines(page, fileLines("VER=3\r\nDEVICE=DMM\r\nBAUD=19200\r\n"));
    EXPECT_EQ(page.deviceType, "DMM");
    EXPECT_EQ(page.baudChoice, 10);
    // Missing lines read as empty.
    EXPECT_EQ(page.inBuffer, "");
    EXPECT_EQ(page.errQueueQuery, "");
    // An empty value read as the number 0 picks parity entry 0.
    EXPECT_EQ(page.parityChoice, 0);
    EXPECT_FALSE(page.subStrings);
}

TEST_F(DeviceSettingsFiles, LoadFillsThePageAndRemembersTheDirectory) {
    // Loading from a subdirectory shows that devicesDir follows the chosen file, not the dialog's
    // start.
    fs::create_directory(dir + "sub");
    writeAll(dir + "sub/dmm.set", exampleFile);
    ui.files.push_back(dir + "sub/dmm.set");
    int notified = 0;
    auto c = app.settings.changed.connect([&] { ++notified; });

    EXPECT_EQ(loadDeviceSettingsFile(app), LoadResult::Loaded);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].mode, FileRequest::Mode::Open);
    EXPECT_EQ(ui.fileRequests[0].owner, WindowId::SettingsWindow);
    EXPECT_EQ(ui.fileRequests[0].title, "Parlotek laden: Settingsdatei wählen"_l9);
    // The open dialog starts at devicesDir with the pattern "*.set" appended.
    EXPECT_EQ(ui.fileRequests[0].start, dir + "*.set");
    EXPECT_TRUE(endsWith(ui.fileRequests[0].filter, "*.set"));
    EXPECT_EQ(app.settings.device.baudChoice, 9);
    EXPECT_EQ(app.settings.device.inTerminator, "13;10");
    // settingsFile holds only the file name, and devicesDir takes its directory with a trailing
    // slash.
    EXPECT_EQ(app.settings.device.settingsFile, "dmm.set");
    EXPECT_EQ(app.state.devicesDir, dir + "sub/");
    // At least one change notification tells listeners the settings were replaced.
    EXPECT_GE(notified, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeviceSettingsFiles, LoadNeedsAPortAndAReadableFile) {
    app.settings.device.portNumber = "-1";
    ui.files.push_back(dir + "x.set");
    // With port "-1" the warning is shown and the file dialog is never opened, so the queued file
    // stays unused.
    EXPECT_EQ(loadDeviceSettingsFile(app), LoadResult::NoPort);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Zum Zuweisen der Geräte-Daten muss\nvorab der verwendete COM-Port ge-\nwählt sein!"_l9);
    EXPECT_EQ(ui.messages[0].icon, IconWarning);
    EXPECT_EQ(ui.messages[0].owner, WindowId::SettingsWindow);
    EXPECT_TRUE(ui.fileRequests.empty());

    app.settings.device.portNumber = "2";
    ui.messages.clear();
    DevicePage before = app.settings.device;
    // Cancelled, then a file that does not exist: nothing changes, nothing said.
    ui.files = {"", dir + "missing.set"};
    EXPECT_EQ(loadDeviceSettingsFile(app), LoadResult::Cancelled);
    EXPECT_EQ(loadDeviceSettingsFile(app), LoadResult::Cancelled);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(app.settings.device.settingsFile, before.settingsFile);
    EXPECT_EQ(app.settings.device.inBuffer, before.inBuffer);
    EXPECT_EQ(app.state.devicesDir, dir);
}

TEST_F(DeviceSettingsFiles, SaveAppendsTheExtensionAndAsksBeforeReplacing) {
    app.settings.device = examplePage();
    app.settings.device.portNumber = "0";
    // No extension is given, so ".set" is appended and "dmm.set" is written.
    ui.files.push_back(dir + "dmm");
    EXPECT_EQ(saveDeviceSettingsFile(app), SaveResult::Saved);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].mode, FileRequest::Mode::Save);
    EXPECT_EQ(ui.fileRequests[0].title, "Parlotek speichern: Settingsdatei wählen"_l9);
    EXPECT_EQ(ui.fileRequests[0].start, dir) << "no proposed name while the page has no file";
    EXPECT_EQ(readAll(dir + "dmm.set"), exampleFile);
    EXPECT_EQ(app.settings.device.settingsFile, "dmm.set");
    EXPECT_TRUE(ui.messages.empty()) << "a new file needs no question";

    // The same name again, without the extension: asked first; No and a box
    // closed without an answer write nothing.
    app.settings.device.baudChoice = 0;
    // Each round queues one file name and one answer. The file exists, so the Yes/No question
    // comes first, and any answer other than Yes leaves it unchanged.
    for (int answer : {int(ResultNo), int(ResultClosed)}) {
        ui.files.push_back(dir + "dmm");
        ui.answers.push_back(answer);
        EXPECT_EQ(saveDeviceSettingsFile(app), SaveResult::Cancelled);
        EXPECT_EQ(readAll(dir + "dmm.set"), exampleFile);
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Datei existiert bereits!\nÜberschreiben?"_l9);
    EXPECT_EQ(ui.messages[0].icon, IconQuestion);
    EXPECT_EQ(ui.messages[0].buttons, ButtonsYesNo);
    // Once the page has a file name, the save dialog proposes it in devicesDir.
    EXPECT_EQ(ui.fileRequests.back().start, dir + "dmm.set");

    // Two saves are queued with one answer. DMM2.SET is new and already ends in .SET in capitals,
    // so nothing is appended and no question is asked. dmm.set exists and takes the Yes.
    ui.files.push_back(dir + "DMM2.SET");
    ui.files.push_back(dir + "dmm.set");
    ui.answers.push_back(ResultYes);
    EXPECT_EQ(saveDeviceSettingsFile(app), SaveResult::Saved);
    EXPECT_TRUE(fs::exists(dir + "DMM2.SET"));
    EXPECT_FALSE(fs::exists(dir + "DMM2.SET.set"));
    EXPECT_EQ(saveDeviceSettingsFile(app), SaveResult::Saved);
    EXPECT_EQ(readAll(dir + "dmm.set").substr(0, 25), "VER=3\nDEVICE=Multimeter P");
    // baudChoice 0 was set earlier and is written as BAUD=50.
    EXPECT_NE(readAll(dir + "dmm.set").find("BAUD=50\n"), std::string::npos);

    // Saved and loaded again, the page is the same.
    DevicePage saved = app.settings.device;
    app.settings.device = DevicePage{};
    app.settings.device.portNumber = "0";
    ui.files.push_back(dir + "dmm.set");
    ASSERT_EQ(loadDeviceSettingsFile(app), LoadResult::Loaded);
    // Comparing the written texts checks every field of the round trip at once.
    EXPECT_EQ(deviceSettingsText(app.settings.device), deviceSettingsText(saved));
}

TEST_F(DeviceSettingsFiles, SaveFailureIsReported) {
    // Root can write into a directory with mode 0555, so a path under missing directories is used
    // to force the failure.
    if (geteuid() == 0) {
        // root writes into read-only directories: use a path that cannot exist.
        ui.files.push_back(dir + "no/such/dir/dmm.set");
    } else {
        fs::create_directory(dir + "ro");
        chmod((dir + "ro").c_str(), 0555);
        ui.files.push_back(dir + "ro/dmm.set");
    }
    // The second queued name is used by the later call, which is cancelled.
    ui.files.push_back(""); // cancelled
    EXPECT_EQ(saveDeviceSettingsFile(app), SaveResult::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Parlotek Settings-Daten:");
    EXPECT_EQ(ui.messages[0].text, "Datei konnte nicht gespeichert werden!");
    EXPECT_EQ(ui.messages[0].icon, IconWarning);
    // On failure the file name shown on the page becomes " -".
    EXPECT_EQ(app.settings.device.settingsFile, " -");
    // devicesDir now points at "ro/" or "no/such/dir/", though nothing was saved.
    EXPECT_NE(app.state.devicesDir, dir) << "the directory is remembered in both cases";

    std::string remembered = app.state.devicesDir;
    // A cancelled save neither shows a message nor moves devicesDir.
    EXPECT_EQ(saveDeviceSettingsFile(app), SaveResult::Cancelled);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(app.state.devicesDir, remembered);
}

TEST_F(DeviceSettingsFiles, ConfirmOverwriteAsksOnlyForExistingNames) {
    // A path that does not exist returns OverwriteNotAsked without a question. Queued answers are
    // then used in order, Yes for the directory and No for old.log.
    EXPECT_EQ(confirmOverwrite(app.ui, WindowId::ProtocolWindow, dir + "new.log"), OverwriteNotAsked);
    EXPECT_TRUE(ui.messages.empty());
    ui.answers = {ResultYes, ResultNo};
    // A directory of that name counts as existing, too.
    EXPECT_EQ(confirmOverwrite(app.ui, WindowId::ProtocolWindow, dir), ResultYes);
    writeAll(dir + "old.log", "x");
    EXPECT_EQ(confirmOverwrite(app.ui, WindowId::ProtocolWindow, dir + "old.log"), ResultNo);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].owner, WindowId::ProtocolWindow);
    EXPECT_EQ(ui.messages[1].title, "Parlotek");
    // Only OverwriteNotAsked and ResultYes allow writing. No and a closed box do not.
    EXPECT_TRUE(overwriteAllowed(OverwriteNotAsked));
    EXPECT_TRUE(overwriteAllowed(ResultYes));
    EXPECT_FALSE(overwriteAllowed(ResultNo));
    EXPECT_FALSE(overwriteAllowed(ResultClosed));
}

class PortLabels : public ::testing::Test {
  protected:
    void SetUp() override {
        // Three slots numbered 0 to 2 with their device names. The labels themselves live in
        // settings.device.portLabels.
        app.state.portSlots.resize(3);
        app.state.portSlotCount = 3;
        const char* names[] = {"ttyS0", "ttyUSB0", "ttyUSB1"};
        for (int i = 0; i < 3; ++i) {
            app.state.portSlots[i].portNumber = i;
            app.state.portSlots[i].deviceName = names[i];
        }
    }
    const PortLabelState& label(int i) const {
        return app.settings.device.portLabels[static_cast<std::size_t>(i)];
    }

    test::FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

TEST_F(PortLabels, ShowTheStateOfEverySlot) {
    app.state.portSlots[1].initialised = true;
    app.state.portSlots[1].isOpen = true;
    app.state.portSlots[2].initialised = true; // closed
    app.state.currentSlot = 1;
    // Labels beyond the table keep their look in the short form.
    app.settings.device.portLabels[5] = {true, rgb(1, 2, 3), true};

    // Without the full refresh, labels past the table keep their look. Uninitialised gives the
    // default colour, initialised and open gives rgb 0,255,0, and initialised but closed gives
    // 255,150,150. Only the current slot is underlined.
    refreshPortLabels(app, false);
    EXPECT_EQ(label(0), (PortLabelState{true, DefaultColour, false}));
    EXPECT_EQ(label(1), (PortLabelState{true, rgb(0, 255, 0), true}));
    EXPECT_EQ(label(2), (PortLabelState{true, rgb(255, 150, 150), false}));
    EXPECT_EQ(label(5), (PortLabelState{true, rgb(1, 2, 3), true}));

    app.settings.device.portChoice = 2;
    // With true, labels 3 to 15 are reset, portNames is rebuilt from the slots, and a choice
    // inside the table is kept.
    refreshPortLabels(app, true);
    for (int i = 3; i <= 15; ++i)
        EXPECT_EQ(label(i), PortLabelState{}) << i;
    EXPECT_EQ(label(1), (PortLabelState{true, rgb(0, 255, 0), true}));
    EXPECT_EQ(app.settings.device.portNames, (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(app.settings.device.portChoice, 2);

    // The current slot is underlined only while it is initialised.
    app.state.currentSlot = 0;
    refreshPortLabels(app, false);
    EXPECT_FALSE(label(0).underlined);
    EXPECT_FALSE(label(1).underlined);

    // A smaller table: its labels go, the choice that no longer exists too.
    app.state.portSlotCount = 1;
    // With one slot, portChoice 2 points past the table and becomes -1.
    refreshPortLabels(app, true);
    EXPECT_FALSE(label(1).enabled);
    EXPECT_EQ(app.settings.device.portNames, (std::vector<std::string>{"ttyS0"}));
    EXPECT_EQ(app.settings.device.portChoice, -1);
}

TEST_F(PortLabels, OnlySixteenLabelsExist) {
    app.state.portSlots.resize(20);
    app.state.portSlotCount = 20;
    for (auto& slot : app.state.portSlots)
        slot.initialised = true;
    // All 20 slots are initialised, yet only labels 0 to 15 exist, while portNames still lists
    // every slot.
    refreshPortLabels(app, true);
    for (int i = 0; i <= 15; ++i)
        EXPECT_EQ(label(i).background, rgb(255, 150, 150)) << i;
    EXPECT_EQ(app.settings.device.portNames.size(), 20u);
}

} // namespace
} // namespace pk
