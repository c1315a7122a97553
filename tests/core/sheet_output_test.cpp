// The spreadsheet output as a protocol form, and the list options of the
// protocol window (time stamps, hex trace, CSV), on a scripted front end.
#include "base/files.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"
#include "protocol/protocol_routes.h"
#include "protocol/sheet_output.h"
#include "settings/protocol_page.h"
#include "tests/core/protocol_fixture.h"
#include "tests/support/sheet_reader.h"
#include "tests/support/stub_path.h"

#include <map>

namespace pk::test {
namespace {

// Fixture for the sheet-output tests. It opens every window of the scripted front end, points the
// log directory at a temporary directory and fixes the clock, so file names and cell contents can
// be checked exactly.
class SheetOutput : public ProtocolTest {
protected:
    SheetOutput() {
        ui.openAll();
        app.state.logDir = dir.path();
        // A fixed clock gives a known workbook name: 2026-12-13 04:05:06 becomes
        // "PK2026-12-13_04-05-06.xlsx", as checked below.
        app.now = [] { return LocalTime{2026, 12, 13, 4, 5, 6}; };
    }

    // Chooses "Tabellenkalkulation" and applies the page.
    void chooseSheet(int format = SheetFormatList, int content = SheetAnswerText) {
        ProtocolPage& p = app.settings.protocol;
        p.choice = ProtocolChoice::Excel;
        p.sheetFormat = format;
        p.sheetContent = content;
        // A failed ASSERT inside this void helper ends only the helper, not the calling test, so
        // later checks in that test may also fail.
        ASSERT_TRUE(applyProtocolPage(app));
    }

    // What a query with its answer hands to the protocol in list mode.
    void queryAndAnswer(const std::string& query, const std::string& answer) {
        // Each step goes both to the protocol window, as text with its kind code (1 for the query,
        // 255 for the return), and to the sheet as an event, so the window and the workbook record
        // the same exchange separately.
        protocolOutput(app, "Query:\n" + query, 1);
        sheetOutput(app, SheetEvent::Kind::Query, query);
        protocolOutput(app, "Return:\n" + answer, 255);
        sheetOutput(app, SheetEvent::Kind::Answer, answer);
    }

    std::map<std::string, std::string> written() {
        // The writer is finished before reading, so the file holds every cell written so far;
        // readXlsx maps a cell name to "type\tvalue", where "s" marks text and "n" a number.
        app.sheet.writer.finish();
        return readXlsx(app.sheet.path);
    }

    TempDir dir;
};

TEST_F(SheetOutput, TheOptionIsAThirdFormShownInTheLayoutOfItsFormat) {
    chooseSheet(SheetFormatTable);
    EXPECT_TRUE(app.state.sheetOutput);
    EXPECT_EQ(app.state.protocolMode, ProtocolTable);
    EXPECT_TRUE(app.protocol.tableLayout());
    // The device setting stores the chosen form by its displayed label.
    EXPECT_EQ(app.settings.device.protocolType, "Tabellenkalkulation");

    chooseSheet(SheetFormatList);
    EXPECT_EQ(app.state.protocolMode, ProtocolList);
    EXPECT_FALSE(app.protocol.tableLayout());

    app.settings.protocol.choice = ProtocolChoice::List;
    ASSERT_TRUE(applyProtocolPage(app));
    EXPECT_FALSE(app.state.sheetOutput);
    EXPECT_EQ(app.settings.device.protocolType, "Protokoll-Liste");

    // The enabling rule: the option with the other two, the frame while chosen.
    app.settings.protocol.protocolOn = false;
    ASSERT_TRUE(applyProtocolPage(app));
    EXPECT_FALSE(app.state.sheetOutput);
    EXPECT_FALSE(app.settings.protocol.optionsEnabled);
}

TEST_F(SheetOutput, ANewWorkbookPerRunInTheLogDirectory) {
    chooseSheet(SheetFormatList, SheetQueryAnswerValue);
    // The run gets its own workbook, named from the fixed clock.
    sheetRunStarts(app);
    EXPECT_EQ(app.sheet.path, dir.path() + "PK2026-12-13_04-05-06.xlsx");
    queryAndAnswer("MEAS:VOLT?", "5.0003");
    queryAndAnswer("*IDN?", "Parlotek,SIM-1");
    sheetRunEnds(app);
    auto cells = written();
    EXPECT_EQ(cells["A1"], "s\tMEAS:VOLT?");
    EXPECT_EQ(cells["B1"], "n\t5.0003");
    EXPECT_EQ(cells["A2"], "s\t*IDN?");
    EXPECT_EQ(cells["B2"], "s\tParlotek,SIM-1"); // no number in it: text, not a 0
    EXPECT_EQ(currentWorkbook(app), app.sheet.path);
    // The window shows the same outputs as a list.
    EXPECT_EQ(app.protocol.rowCount(), 4);

    // Without a current port nothing is recorded, as in the protocol.
    app.now = [] { return LocalTime{2026, 12, 13, 4, 6, 0}; };
    // A new clock value gives this run a new file; clearing currentSlot after the start drops the
    // run's exchanges, so A1 stays empty.
    sheetRunStarts(app);
    app.state.currentSlot = -1;
    queryAndAnswer("A?", "1");
    sheetRunEnds(app);
    EXPECT_EQ(written().count("A1"), 0u);
}

TEST_F(SheetOutput, AChosenFileIsReplacedOnlyAfterTheQuestionAndGoesOnFromRunToRun) {
    const std::string file = dir.path() + "Serie";
    ASSERT_TRUE(writeFile(file + ".xlsx", "alt"));
    ProtocolPage& p = app.settings.protocol;
    p.sheetNewWorkbook = false;
    p.sheetFile = file;
    p.sheetAtCursor = true;
    chooseSheet();

    // The scripted No refuses the overwrite question, so the run stays inactive and the old
    // content "alt" is kept.
    ui.answers = {ResultNo};
    sheetRunStarts(app);
    EXPECT_FALSE(app.sheet.active);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Datei existiert bereits!\nÜberschreiben?"_l9);
    EXPECT_EQ(readFile(file + ".xlsx"), "alt");

    ui.answers = {ResultYes};
    sheetRunStarts(app);
    ASSERT_TRUE(app.sheet.active);
    EXPECT_EQ(app.sheet.path, file + ".xlsx");
    sheetOutput(app, SheetEvent::Kind::Answer, "1");
    sheetRunEnds(app);
    // The second run asks no more and continues below (akt. Cursorposition).
    sheetRunStarts(app);
    sheetOutput(app, SheetEvent::Kind::Answer, "2");
    sheetRunEnds(app);
    // One question for the refused start and one for the accepted start; the third run asked
    // nothing.
    EXPECT_EQ(ui.messages.size(), 2u);
    auto cells = written();
    // With the cursor option the second run starts below the first, so "2" lands in A2 and does
    // not overwrite A1.
    EXPECT_EQ(cells["A1"], "s\t1");
    EXPECT_EQ(cells["A2"], "s\t2");
}

TEST_F(SheetOutput, TheImageButtonAsksBeforeAnExistingFile) {
    const std::string file = dir.path() + "Messung.XLSX";
    ASSERT_TRUE(writeFile(file, "alt"));
    // Two scripted file choices. The first is an existing file with an upper-case extension,
    // refused at the question. The second has no extension and gets ".xlsx" appended.
    ui.files = {file, dir.path() + "neu"};
    ui.answers = {ResultNo};
    chooseWorkbookFile(app);
    // After the refusal the setting stays empty.
    EXPECT_EQ(app.settings.protocol.sheetFile, "");
    chooseWorkbookFile(app);
    EXPECT_EQ(app.settings.protocol.sheetFile, dir.path() + "neu.xlsx");
    EXPECT_EQ(ui.fileRequests[0].filter, "Tabellenkalkulation (*.xlsx)|*.xlsx");
}

TEST_F(SheetOutput, SavingWritesTheWorkbookAndCsvByTheExtension) {
    chooseSheet();
    sheetRunStarts(app);
    queryAndAnswer("VOLT?", "2.5");
    ui.files = {dir.path() + "p.csv"};
    ASSERT_TRUE(saveProtocol(app));
    EXPECT_EQ(written()["A1"], "s\t2.5");
    // A ".csv" name selects CSV output with ';' separators and a decimal comma. Field keys read
    // "row:column", so "3:2" is the answer's value.
    auto fields = readCsv(dir.path() + "p.csv", ';');
    EXPECT_EQ(fields["1:1"], "COM-Port:");
    EXPECT_EQ(fields["3:2"], "2,5");
    EXPECT_EQ(app.protocol.fileField(), "p.csv");

    // The international form switches to ',' separators and a decimal point; the upper-case ".CSV"
    // extension is still recognised.
    app.protocol.setCsvInternational(true);
    ui.files = {dir.path() + "p2.CSV"};
    ASSERT_TRUE(saveProtocol(app));
    EXPECT_EQ(readCsv(dir.path() + "p2.CSV", ',')["3:2"], "2.5");
}

TEST_F(SheetOutput, TheToolbarButtonOpensTheWorkbook) {
    StubPath stubs;
    stubs.add("xdg-open");
    // Nothing has been written yet, so opening fails and shows one message.
    EXPECT_FALSE(openWorkbook(app)); // nothing written yet: told so
    EXPECT_EQ(ui.messages.size(), 1u);
    chooseSheet();
    sheetRunStarts(app);
    sheetRunEnds(app);
    app.sheet.writer.finish();
    ASSERT_TRUE(openWorkbook(app));
    // The opener runs in the background, so the test polls up to 100 times at 20 ms, about two
    // seconds, until the stub records its call.
    for (int i = 0; i < 100 && stubs.calls("xdg-open").empty(); ++i) g_usleep(20000);
    EXPECT_EQ(stubs.calls("xdg-open"), (std::vector<std::vector<std::string>>{{app.sheet.path}}));
}

TEST_F(SheetOutput, TimestampsAddAFirstColumnEverywhere) {
    // The clock counts microseconds and moves 1000 per call, so each stamp is one millisecond
    // later than the one before, which makes t1 < t2 certain.
    std::int64_t now = 1765598706789000;
    app.stamper.clock = [&now] { return now += 1000; };
    protocolOutput(app, "Comnd:\n*RST", 0);
    app.protocol.setTimestamps(true);
    // Turning stamps on adds the "Zeit" column at index 0, making five columns.
    ASSERT_EQ(app.protocol.columnCount(), 5);
    EXPECT_EQ(app.protocol.column(0).header, "Zeit");
    EXPECT_EQ(app.protocol.cell(0, 1), "Comnd:"); // rows from before keep their place, without time
    EXPECT_EQ(app.protocol.cell(0, 0), "");
    protocolOutput(app, "Query:\n*ESR?", 1);
    protocolOutput(app, "Return:\n32", 255);
    protocolOutput(app, "", 0, " Err"); // appended to the last row's error column
    const std::string t1 = app.protocol.cell(1, 0), t2 = app.protocol.cell(2, 0);
    // A stamp is 23 characters long.
    EXPECT_EQ(t1.size(), 23u) << t1;
    EXPECT_LT(t1, t2);
    EXPECT_EQ(app.protocol.cell(2, 4), " Err");

    EXPECT_EQ(protocolFileText(app).substr(0, 5), "Zeit\t");
    EXPECT_NE(protocolFileText(app).find(t2 + "\tReturn:\t32\t\t Err\n"), std::string::npos);
    // This layout puts the query and its answer on one line, led by the query row's stamp.
    EXPECT_EQ(clipboardText(app, ClipQueryNumbers), t1 + "\t*ESR?\t32\r\n");
    EXPECT_EQ(clipboardText(app, ClipAnswerStrings), t2 + "\t32\r\n");

    // Off again: the layouts are those without time stamps.
    app.protocol.setTimestamps(false);
    // With stamps off the same layout drops the leading time field.
    EXPECT_EQ(clipboardText(app, ClipQueryNumbers), "*ESR?\t32\r\n");
    EXPECT_EQ(protocolFileText(app).substr(0, 10), "COM-Port:\t");
}

TEST_F(SheetOutput, HexTraceRowsUnderTheRowsAndOnTheConsole) {
    std::vector<std::string> console;
    // The console hook gets the direction and the raw bytes, with nothing converted to hex.
    app.traceOutput = [&console](bool sent, std::string_view bytes) {
        console.push_back((sent ? "> " : "< ") + std::string(bytes));
    };
    app.protocol.setHexTrace(true);
    protocolOutput(app, "Comnd:\nFOO", 0);
    protocolTrace(app, true, "FOO\r");
    protocolTrace(app, true, "*ESR?\r");
    protocolTrace(app, false, "32\r");
    protocolOutput(app, "", 0, "Err-#: 32"); // belongs to the command's row, not to a trace row
    // One command row and three trace rows; the error text went to the command row.
    ASSERT_EQ(app.protocol.rowCount(), 4);
    EXPECT_EQ(app.protocol.cell(1, 0), "Hex >");
    // Each byte is shown in hex, space-separated, and a control byte gets its name after "=".
    EXPECT_EQ(app.protocol.cell(1, 1), "46 4F 4F 0D=CR");
    EXPECT_EQ(app.protocol.cell(3, 0), "Hex <");
    EXPECT_EQ(app.protocol.cell(0, Protocol::ColInfo), "Err-#: 32");
    EXPECT_EQ(console, (std::vector<std::string>{"> FOO\r", "> *ESR?\r", "< 32\r"}));
    // The clipboard layouts take no trace rows.
    EXPECT_EQ(clipboardText(app, ClipAnswerStrings), "");

    // With the window's toggle off, no trace row is added, but the console still gets the bytes.
    app.protocol.setHexTrace(false);
    protocolTrace(app, true, "X\r");
    EXPECT_EQ(app.protocol.rowCount(), 4);
    // The fourth console entry is "X\r", sent while the toggle was off.
    EXPECT_EQ(console.size(), 4u); // the console trace does not depend on the window's toggle
}

TEST_F(SheetOutput, TheOptionsMenuNamesWhatItDoes) {
    installProtocolWindowRoutes(app);
    std::vector<ProtocolMenuEntry> menu = protocolOptionsMenu(app);
    // Entry 1 is the time stamp toggle; its label names the action it would take next.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[1].label, "Zeitstempel einblenden");
    // Menu events routed to the protocol window switch each of the three options on.
    app.loop.dispatch(Event{WindowId::ProtocolWindow, EventKind::Menu, ProtMenuTimestamps});
    app.loop.dispatch(Event{WindowId::ProtocolWindow, EventKind::Menu, ProtMenuHexTrace});
    app.loop.dispatch(Event{WindowId::ProtocolWindow, EventKind::Menu, ProtMenuCsvForm});
    EXPECT_TRUE(app.protocol.timestamps());
    EXPECT_TRUE(app.protocol.hexTrace());
    EXPECT_TRUE(app.protocol.csvInternational());
    EXPECT_EQ(protocolOptionsMenu(app)[1].label, "Zeitstempel ausblenden");
}

} // namespace
} // namespace pk::test
