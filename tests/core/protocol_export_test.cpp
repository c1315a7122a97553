/*
 * Checks how the protocol is exported: list rows and the table grid as clipboard texts in several
 * layouts, as file text and autosave text, and as files saved through a name dialog or by the
 * autosave timer. ProtocolExport fills the list through protocolOutput or the table through
 * writeAt. Autosave also opens the windows, switches autosave on, fixes the clock and puts the log
 * directory in a temporary directory. autosaveStart comes before the ticks and autosaveStop; the
 * stop makes a final write, and ticks after it write nothing.
 */
#include "base/files.h"

#include <clocale>
#include "lists/command_kind.h"
#include "protocol/autosave.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"
#include "tests/core/protocol_fixture.h"
#include "tests/support/small_disk.h"

#include <sys/stat.h>

#include <vector>

namespace pk::test {
namespace {

using Texts = std::vector<std::string>;

class ProtocolExport : public ProtocolTest {
protected:
    // A run's worth of list rows: a command, a query with one answer, a
    // query answered in two pieces, a port row.
    void fillList() {
        // Each call adds one list row. The text holds the row's label and value on two lines, and
        // the number is the row's kind, the slot where KindAnswer is passed further down.
        protocolOutput(app, "OpenPort\n\n\n#0 Ok", -1, "");
        protocolOutput(app, "Comnd:\n*RST", 0, "");
        protocolOutput(app, "Query:\n*ESR?", 1, "");
        protocolOutput(app, "Return:\n 32 ", 255, "");
        protocolOutput(app, "Query:\nMEAS?", 1, "");
        protocolOutput(app, "Return:\n1.5E+1", 255, "");
        protocolOutput(app, "Return:\nOVLD", 255, "");
    }
    // Column count 3, values in rows 1 and 2.
    void fillTable() {
        // Three columns; writeAt takes the row, then the column, which leaves three cells empty
        // across rows 1 and 2.
        useTable(3);
        writeAt(1, 1, "1");
        writeAt(1, 3, "3");
        writeAt(2, 2, "5");
    }
};

TEST_F(ProtocolExport, ListClipboardLayouts) {
    fillList();
    // Answer strings keep the raw text and its spaces. Number layouts turn " 32 " into 32,
    // "1.5E+1" into 15 and the non-numeric "OVLD" into 0. Query layouts put the query and a tab
    // only before its first answer, so the second MEAS? answer stands alone. Entries 0 and 5 yield
    // an empty text.
    struct Case {
        int entry;
        const char* text;
    } cases[] = {
        {ClipAnswerStrings, " 32 \r\n1.5E+1\r\nOVLD\r\n"},
        {ClipAnswerNumbers, "32\r\n15\r\n0\r\n"},
        {ClipQueryStrings, "*ESR?\t 32 \r\nMEAS?\t1.5E+1\r\nOVLD\r\n"},
        {ClipQueryNumbers, "*ESR?\t32\r\nMEAS?\t15\r\n0\r\n"},
        {0, ""},
        {5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(clipboardText(app, c.entry), c.text) << "entry " << c.entry;

    // Before a program's message box: the choice made for the layout shown.
    ui.clipboard = "before";
    // A choice set only for the table does not act on the list layout, so this copy leaves the
    // clipboard as it was.
    app.settings.application.mbSaveTable = ClipTableData;
    copyProtocolForMessageBox(app);
    EXPECT_EQ(ui.clipboard, "before") << "\"Nicht sichern\" for the list";
    // Once the list has a query-number layout chosen, the copy uses it.
    app.settings.application.mbSaveList = ClipQueryNumbers;
    copyProtocolForMessageBox(app);
    EXPECT_EQ(ui.clipboard, "*ESR?\t32\r\nMEAS?\t15\r\n0\r\n");
}

TEST_F(ProtocolExport, DecimalCommaOnlyWhereTheLocaleHasIt) {
    // "1,25" depends on the locale's decimal separator, while " 2.5 " reads the same under both.
    protocolOutput(app, "Return:\n1,25", 255, "");
    protocolOutput(app, "Return:\n 2.5 ", 255, "");
    {
        // A locale with a decimal point (the tests may run under another).
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, "C");
        // Under C the comma ends the number, giving 1.
        EXPECT_EQ(clipboardText(app, ClipAnswerNumbers), "1\r\n2.5\r\n");
        std::setlocale(LC_NUMERIC, saved.c_str());
    }

    GermanNumericLocale german;
    if (!german.active()) GTEST_SKIP() << "no German locale available";
    // Under the German locale the comma is the separator, so 1,25 becomes 1.25, written with a
    // point.
    EXPECT_EQ(clipboardText(app, ClipAnswerNumbers), "1.25\r\n2.5\r\n");
}

TEST_F(ProtocolExport, TableClipboardLayouts) {
    fillTable();
    // The frame layout adds a header row of column numbers after a leading tab and a row number
    // before each row. The other layouts keep only the data, the header or the row numbers, and
    // empty cells stay as empty fields between tabs.
    struct Case {
        int entry;
        const char* text;
    } cases[] = {
        {ClipTableWithFrame, "\t1\t2\t3\r\n1\t1\t\t3\r\n2\t\t5\t\r\n"},
        {ClipTableData, "1\t\t3\r\n\t5\t\r\n"},
        {ClipTableWithHeader, "1\t2\t3\r\n1\t\t3\r\n\t5\t\r\n"},
        {ClipTableWithRowNumbers, "1\t1\t\t3\r\n2\t\t5\t\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(clipboardText(app, c.entry), c.text) << "entry " << c.entry;

    std::vector<bool> pressed;
    // Records the clipboard button at each change: pressed during the copy, released afterwards.
    Connection k = app.protocol.clipboardButtonChanged.connect([&] { pressed.push_back(app.protocol.clipboardPressed()); });
    copyProtocol(app, ClipTableData);
    EXPECT_EQ(ui.clipboard, "1\t\t3\r\n\t5\t\r\n");
    EXPECT_EQ(pressed, (std::vector<bool>{true, false}));
}

TEST_F(ProtocolExport, FileTexts) {
    fillList();
    // The file text starts with a header of column titles and writes each row's fields
    // tab-separated, ending lines with plain newlines.
    std::string file = protocolFileText(app);
    EXPECT_TRUE(file.starts_with("COM-Port:\tSenden / Empfangen\tPause\tFehlercode / Steuerkommando:\n"
                                 "OpenPort\t\t\t#0 Ok\nComnd:\t*RST\t\t\n"));
    // The autosave text is the file text without its header line.
    EXPECT_EQ(autosaveText(app), file.substr(file.find('\n') + 1));

    fillTable();
    // Five columns pad each row with two empty fields beyond the grid's three; for the table, the
    // autosave text and the file text are the same.
    app.state.table.columnCount = 5; // more than the grid shows
    EXPECT_EQ(protocolFileText(app), "\t1\t2\t3\t\t\n1\t1\t\t3\t\t\n2\t\t5\t\t\t\n");
    EXPECT_EQ(autosaveText(app), protocolFileText(app));
}

TEST_F(ProtocolExport, SaveAsksForANameAndRemembersTheDirectory) {
    TempDir dir;
    app.state.logDir = "/nowhere/";
    EXPECT_FALSE(saveProtocol(app));
    EXPECT_TRUE(ui.fileRequests.empty()) << "an empty protocol is not saved";

    fillList();
    // With no scripted file name, the dialog counts as cancelled.
    EXPECT_FALSE(saveProtocol(app)) << "dialog cancelled";
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].title, "Parlotek speichern: Log-Datei wählen"_l9);
    EXPECT_EQ(ui.fileRequests[0].filter, "Protokoll-Daten (*.log)|*.log|CSV-Datei (*.csv)|*.csv");
    EXPECT_EQ(ui.fileRequests[0].start, "/nowhere/");
    EXPECT_EQ(ui.fileRequests[0].mode, FileRequest::Mode::Save);

    // One name for each save: "messung" gets ".log" added, while the name already ending in ".LOG"
    // is used as given.
    ui.files = {dir.path() + "messung", dir.path() + "Serie.LOG"};
    EXPECT_TRUE(saveProtocol(app));
    EXPECT_TRUE(saveProtocol(app));
    EXPECT_EQ(readFile(dir.path() + "messung.log"), protocolFileText(app));
    EXPECT_TRUE(fileExists(dir.path() + "Serie.LOG"));
    // The field shows the last saved name, and the log directory becomes that file's directory,
    // with a trailing slash.
    EXPECT_EQ(app.protocol.fileField(), "Serie.LOG");
    EXPECT_EQ(app.state.logDir, dir.path());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProtocolExport, SaveOverExistingFileAsksFirst) {
    TempDir dir;
    fillList();
    const std::string path = dir.path() + "a.log";
    ASSERT_TRUE(writeWholeFile(path, "old"));

    ui.files = {path, path};
    // Each save asks once: no keeps the old content, yes overwrites it.
    ui.answers = {ResultNo, ResultYes};
    EXPECT_FALSE(saveProtocol(app));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_TRUE(saveProtocol(app));
    EXPECT_EQ(readFile(path), protocolFileText(app));
    EXPECT_EQ(ui.texts(), (Texts(2, "Datei existiert bereits!\nÜberschreiben?"_l9)));
}

TEST_F(ProtocolExport, SaveFailureIsReported) {
    TempDir dir;
    fillList();
    ui.files = {dir.path() + "missing/sub/x.log"};
    EXPECT_FALSE(saveProtocol(app));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Parlotek Protokoll-Daten:");
    EXPECT_EQ(ui.messages[0].text, "Datei konnte nicht gespeichert werden!");
    EXPECT_EQ(ui.messages[0].icon, IconWarning);
    EXPECT_EQ(app.protocol.fileField(), "");
    // The failed save still remembers the chosen directory.
    EXPECT_EQ(app.state.logDir, dir.path() + "missing/sub/");
}

class Autosave : public ProtocolExport {
protected:
    Autosave() {
        ui.openAll();
        app.settings.protocol.autosaveOn = true;
        app.state.logDir = dir.path();
        // The fixed clock makes the autosave file name predictable.
        app.now = [] { return LocalTime{2026, 12, 6, 17, 58, 3}; };
        initProtocol(app);
    }
    std::string file() const { return dir.path() + "PK2026-12-06_17-58-03.log"; }
    void tick() { loop.dispatch({WindowId::ProtocolWindow, EventKind::Timer, AutosaveTimer}); }
    TempDir dir;
};

TEST_F(Autosave, IntervalInMinutes) {
    // The field is in minutes, times 60000 ms. Zero, empty, non-numeric and negative values fall
    // back to one minute. 99999 minutes is 5999940000 ms, above the int range, so it clamps to
    // 2147483647.
    struct Case {
        const char* field;
        int ms;
    } cases[] = {{"1", 60000}, {"5", 300000}, {"0", 60000}, {"", 60000}, {"abc", 60000}, {"-3", 60000},
                 {"99999", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(autosaveIntervalMs(c.field), c.ms) << '"' << c.field << '"';
}

TEST_F(Autosave, RunWritesTheProtocolAtEachTickAndAtTheEnd) {
    app.settings.protocol.autosaveInterval = "2";
    autosaveStart(app);
    ASSERT_TRUE(app.state.autosave.active);
    EXPECT_EQ(readFile(file()), "");
    // Two minutes give 2 × 60000 = 120000 ms.
    EXPECT_EQ(loop.timerPeriod(WindowId::ProtocolWindow, AutosaveTimer), 120000);
    EXPECT_EQ(app.protocol.fileField(), "PK2026-12-06_17-58-03.log");

    fillList();
    std::vector<std::string> field;
    Connection c = app.protocol.fileFieldChanged.connect([&] { field.push_back(app.protocol.fileField()); });
    tick();
    EXPECT_EQ(readFile(file()), autosaveText(app));
    // During a tick the field shows a notice, then the file name again.
    EXPECT_EQ(field, (Texts{"Autosave now", "PK2026-12-06_17-58-03.log"}));

    // A cleared protocol leaves only its new, shorter content.
    clearProtocol(app);
    protocolOutput(app, "Comnd:\n*CLS", 0, "");
    tick();
    EXPECT_EQ(readFile(file()), "Comnd:\t*CLS\t\t\n");

    protocolOutput(app, "Comnd:\n*OPC", 0, "");
    // The stop writes once more, so *OPC reaches the file, then clears the active flag, the file
    // name and the timer.
    autosaveStop(app);
    EXPECT_EQ(readFile(file()), "Comnd:\t*CLS\t\t\nComnd:\t*OPC\t\t\n") << "final write";
    EXPECT_FALSE(app.state.autosave.active);
    EXPECT_EQ(app.state.autosave.fileName, "");
    EXPECT_FALSE(loop.timerRunning(WindowId::ProtocolWindow, AutosaveTimer));

    protocolOutput(app, "Comnd:\n*WAI", 0, "");
    tick();
    EXPECT_EQ(readFile(file()), "Comnd:\t*CLS\t\t\nComnd:\t*OPC\t\t\n") << "no writes after the stop";
}

TEST_F(Autosave, SecondRunInTheSameSecondStartsTheFileEmpty) {
    fillList();
    autosaveStart(app);
    autosaveStop(app);
    ASSERT_NE(readFile(file()), "");

    // The clock is fixed, so the second start gets the same name and truncates the file to empty.
    autosaveStart(app);
    EXPECT_EQ(app.state.autosave.fileName, file());
    EXPECT_EQ(readFile(file()), "");
    autosaveStop(app);
}

TEST_F(Autosave, DirectoryAndConditions) {
    TempDir temp;
    app.state.tempDir = temp.path();
    app.settings.tempDirKnown = true;
    app.settings.protocol.autosaveToTemp = true;
    autosaveStart(app);
    EXPECT_EQ(app.state.autosave.fileName, temp.path() + "PK2026-12-06_17-58-03.log");
    autosaveStop(app);

    app.settings.tempDirKnown = false; // the option is disabled then
    autosaveStart(app);
    EXPECT_EQ(app.state.autosave.fileName, file());
    autosaveStop(app);

    app.settings.protocol.autosaveOn = false;
    // With autosave off, start does nothing.
    autosaveStart(app);
    EXPECT_FALSE(app.state.autosave.active);

    app.settings.protocol.autosaveOn = true;
    ui.existing.erase(WindowId::ProtocolWindow);
    autosaveStart(app);
    EXPECT_FALSE(app.state.autosave.active) << "only with a protocol window";

    ui.existing.insert(WindowId::ProtocolWindow);
    // A log directory that does not exist makes creating the file fail; the message then gives the
    // full path and the system's error text.
    app.state.logDir = dir.path() + "missing/";
    autosaveStart(app);
    EXPECT_FALSE(app.state.autosave.active);
    EXPECT_FALSE(loop.timerRunning(WindowId::ProtocolWindow, AutosaveTimer));
    // A file that cannot be created is told: the run would go unsaved.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Das Protokoll konnte nicht automatisch gesichert werden:\n" + dir.path() +
                                       "missing/PK2026-12-06_17-58-03.log\nDatei oder Verzeichnis nicht vorhanden");
}

TEST_F(Autosave, AFullDiskKeepsTheLastGoodFileAndIsToldOnce) {
    // The test needs the small disk mounted and is skipped otherwise.
    SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    app.state.logDir = disk.path();
    const std::string path = disk.path() + "PK2026-12-06_17-58-03.log";
    autosaveStart(app);
    fillList();
    tick();
    const std::string good = readFile(path);
    ASSERT_FALSE(good.empty());
    disk.fill();

    // 200 answers of 200 characters each, about 40000 bytes, which cannot fit on the filled disk.
    for (int i = 0; i < 200; ++i) protocolOutput(app, "Return:\n" + std::string(200, 'x'), KindAnswer, "");
    tick();
    // A second failing tick shows that the warning is not repeated.
    tick();
    EXPECT_EQ(readFile(path), good) << "the older content must survive";
    EXPECT_EQ(app.protocol.fileField(), "Autosave fehlgeschlagen!");
    ASSERT_EQ(ui.messages.size(), 1u) << "told once, not at every tick";
    EXPECT_EQ(ui.messages[0].text, "Das Protokoll konnte nicht automatisch gesichert werden:\n" + path +
                                       "\nkein Speicherplatz mehr auf dem Datenträger"_l9);
    EXPECT_EQ(ui.messages[0].icon, IconWarning);

    // With room again the next tick writes everything.
    ASSERT_EQ(unlink((disk.path() + "filler").c_str()), 0);
    tick();
    EXPECT_EQ(readFile(path), autosaveText(app));
    EXPECT_EQ(app.protocol.fileField(), "PK2026-12-06_17-58-03.log");
    autosaveStop(app);
}

} // namespace
} // namespace pk::test
