// The spreadsheet files: workbooks and CSV, read back by Python's readers.
#include "base/text.h"
#include "protocol/csv_file.h"
#include "protocol/workbook.h"
#include "protocol/workbook_writer.h"
#include "tests/support/sheet_reader.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

namespace pk::test {
namespace {

using Cells = std::map<std::string, std::string>;

// Cells are addressed by zero-based row and column, and each holds one kind. nextFreeRow is one
// past the highest used row: row 3 is used, so it gives 4.
TEST(Sheet, KeepsNumbersTextsAndTimesApart) {
    Sheet sheet;
    EXPECT_TRUE(sheet.empty());
    sheet.setNumber(0, 0, 1.25);
    sheet.setText(2, 1, "U=1,25V");
    sheet.setTime(3, 0, {2026, 12, 13, 4, 5, 6.789});
    EXPECT_EQ(sheet.type(0, 0), Sheet::CellType::Number);
    EXPECT_EQ(sheet.number(0, 0), 1.25);
    EXPECT_EQ(sheet.type(2, 1), Sheet::CellType::Text);
    EXPECT_EQ(sheet.text(2, 1), "U=1,25V");
    EXPECT_EQ(sheet.type(3, 0), Sheet::CellType::Time);
    EXPECT_EQ(sheet.type(1, 0), Sheet::CellType::Empty);
    EXPECT_EQ(sheet.nextFreeRow(), 4);

    // Replacing a text by a number and back keeps the other cells intact.
    sheet.setNumber(2, 1, 7);
    // Setting a cell replaces both its value and its kind.
    EXPECT_EQ(sheet.type(2, 1), Sheet::CellType::Number);
    sheet.setText(2, 1, "neu");
    EXPECT_EQ(sheet.text(2, 1), "neu");

    // Outside the limits of a worksheet nothing is set.
    EXPECT_FALSE(sheet.setNumber(SheetMaxRows, 0, 1));
    EXPECT_FALSE(sheet.setText(0, -1, "x"));
    EXPECT_FALSE(sheet.setNumber(-1, 0, 1));

    // Numbers the file cannot hold stay visible as their text.
    sheet.setNumber(5, 0, std::numeric_limits<double>::quiet_NaN());
    // NaN and infinities become text cells with formatNumber's spelling rather than numbers.
    sheet.setNumber(5, 1, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(sheet.text(5, 0), "NaN");
    EXPECT_EQ(sheet.text(5, 1), "-Infinity");

    // clear() also resets nextFreeRow to 0.
    sheet.clear();
    EXPECT_TRUE(sheet.empty());
    EXPECT_EQ(sheet.nextFreeRow(), 0);
}

// Each of rows 0 to 9 is overwritten 4000 times. The last round has i = 39990 + r, so that value
// must be the one left in row r.
TEST(Sheet, ManyReplacedTextsDoNotPileUp) {
    Sheet sheet;
    const std::string value(100, 'x');
    for (int i = 0; i < 40000; ++i) sheet.setText(i % 10, 0, value + std::to_string(i));
    for (int r = 0; r < 10; ++r) EXPECT_EQ(sheet.text(r, 0), value + std::to_string(39990 + r));
}

TEST(Sheet, SerialDatesCountFromTheSpreadsheetEpoch) {
    // Serials follow the spreadsheet convention that counts 29 February 1900, so 1 March 1900 is
    // 61. Noon adds 0.5, and an impossible date gives 0.
    EXPECT_DOUBLE_EQ(sheetSerialDate({1900, 3, 1, 0, 0, 0}), 61);
    EXPECT_DOUBLE_EQ(sheetSerialDate({2026, 12, 13, 12, 0, 0}), 46369.5);
    EXPECT_EQ(sheetSerialDate({2026, 2, 30, 0, 0, 0}), 0); // no such day
}

// The workbook is checked by the Python reader. Its map uses A1 names, and each value is a kind
// (s, n or d), a tab and the value; "#sheet" holds the sheet name and "#error" any failure. Row 4,
// column 27 is AB5. -35 comes back as Python's "-35.0", a newline as an escaped \n, and infinity
// as text. The Latin-9 text is expected back as UTF-8.
TEST(Xlsx, CellsReadBackAtTheirPlacesWithTheirKinds) {
    TempDir dir;
    Sheet sheet;
    sheet.setText(0, 0, "*IDN?");
    sheet.setNumber(0, 1, 5.0003);
    sheet.setNumber(1, 1, -35);
    sheet.setText(1, 2, "Spannung \"gemessen\"; Grüße €"_l9); // umlaut and euro sign
    sheet.setText(4, 27, "AB5");
    sheet.setText(6, 0, "zwei\nZeilen");
    sheet.setTime(7, 0, {2026, 12, 13, 4, 5, 6.789});
    sheet.setNumber(8, 0, std::numeric_limits<double>::infinity());
    const std::string path = dir.path() + "Messung.xlsx";
    XlsxResult result = writeXlsx(path, sheet);
    ASSERT_TRUE(result.ok) << result.error;

    Cells cells = readXlsx(path);
    ASSERT_EQ(cells.count("#error"), 0u) << cells["#error"];
    EXPECT_EQ(cells["#sheet"], "Tabelle1");
    EXPECT_EQ(cells["A1"], "s\t*IDN?");
    EXPECT_EQ(cells["B1"], "n\t5.0003");
    EXPECT_EQ(cells["B2"], "n\t-35.0");
    EXPECT_EQ(cells["C2"], "s\tSpannung \"gemessen\"; Grüße €");
    EXPECT_EQ(cells["AB5"], "s\tAB5");
    EXPECT_EQ(cells["A7"], "s\tzwei\\nZeilen");
    EXPECT_EQ(cells["A8"], "d\t2026-12-13 04:05:06.789");
    EXPECT_EQ(cells["A9"], "s\t+Infinity");
    EXPECT_EQ(cells.size(), 9u); // the sheet name and the eight cells, nothing else
}

TEST(Xlsx, NumbersDoNotFollowTheUsersLocale) {
    // Decimal commas in the file would make it unreadable.
    TempDir dir;
    // setlocale's result may be overwritten by the next call, so it is copied first. The locale is
    // restored before the skip so later tests always get it back.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    Sheet sheet;
    sheet.setNumber(0, 0, 0.7);
    XlsxResult result = writeXlsx(dir.path() + "de.xlsx", sheet);
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_SKIP() << "no German locale here (the German test run has one)";
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(readXlsx(dir.path() + "de.xlsx")["A1"], "n\t0.7");
}

TEST(Xlsx, ControlCharactersFromADeviceDoNotSpoilTheFile) {
    TempDir dir;
    Sheet sheet;
    // The text contains control bytes and a NUL; only the start of the cell is checked, together
    // with the file staying readable. The overlong text is cut to SheetMaxTextLength, plus 2 for
    // the "s\t" prefix.
    sheet.setText(0, 0, std::string("A\x01\x1b[0m\0B", 8));
    sheet.setText(1, 0, std::string(SheetMaxTextLength + 100, 'z'));
    const std::string path = dir.path() + "roh.xlsx";
    ASSERT_TRUE(writeXlsx(path, sheet).ok);
    Cells cells = readXlsx(path);
    ASSERT_EQ(cells.count("#error"), 0u) << cells["#error"];
    EXPECT_TRUE(cells["A1"].starts_with("s\tA")) << cells["A1"];
    EXPECT_EQ(cells["A2"].size(), 2 + SheetMaxTextLength);
}

TEST(Xlsx, ReplacesAFileWholeAndLeavesNoTemporaryFiles) {
    TempDir dir;
    const std::string path = dir.path() + "Serie.xlsx";
    // The old file is not a workbook, so the read-back proves it was replaced as a whole.
    ASSERT_TRUE(writeFile(path, "alter Inhalt"));
    ::chmod(path.c_str(), 0644);
    Sheet sheet;
    sheet.setNumber(0, 0, 1);
    ASSERT_TRUE(writeXlsx(path, sheet).ok);
    EXPECT_EQ(readXlsx(path)["A1"], "n\t1.0");

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask); // not the private mode of a temporary file

    GDir* listing = g_dir_open(dir.path().c_str(), 0, nullptr);
    ASSERT_NE(listing, nullptr);
    int entries = 0;
    while (g_dir_read_name(listing)) ++entries;
    g_dir_close(listing);
    // A single entry shows no temporary file was left beside the workbook.
    EXPECT_EQ(entries, 1);
}

TEST(Xlsx, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    TempDir dir;
    const std::string path = dir.path() + "Serie.xlsx";
    Sheet sheet;
    sheet.setNumber(0, 0, 1);
    ASSERT_TRUE(writeXlsx(path, sheet).ok);
    const std::string before = readFile(path);

    ::chmod(dir.path().c_str(), 0555);
    sheet.setNumber(0, 0, 2);
    XlsxResult result = writeXlsx(path, sheet);
    ::chmod(dir.path().c_str(), 0755);
    if (::geteuid() != 0) { // root may write anyway
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(readFile(path), before);
    }
    // A missing directory must fail with a message that names the path.
    XlsxResult missing = writeXlsx(dir.path() + "fehlt/Serie.xlsx", sheet);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("fehlt"), std::string::npos) << missing.error;
}

// The names in a directory, sorted.
std::vector<std::string> entriesOf(const std::string& directory) {
    std::vector<std::string> names;
    GDir* listing = g_dir_open(directory.c_str(), 0, nullptr);
    // An unreadable directory gives an empty list.
    if (!listing) return names;
    while (const char* name = g_dir_read_name(listing)) names.emplace_back(name);
    g_dir_close(listing);
    // g_dir_read_name returns names in no fixed order, hence the sort.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Xlsx, AWriterKilledMidWayLeavesTheLastCompleteWorkbookAndNoTemporaryFile) {
    // Both kinds of temporary file: without a name while written (where the
    // file system has them), and named from the start (where it has not).
    for (bool anonymous : {true, false}) {
        // anonymousTemporaries chooses the kind of temporary file the writer uses and is set back
        // to true at the end. A 65535 by 24 sheet keeps the write running long enough to be killed
        // at 5, 60 or 200 ms.
        SCOPED_TRACE(anonymous ? "unnamed temporary file" : "named temporary file");
        anonymousTemporaries = anonymous;
        TempDir dir;
        const std::string path = dir.path() + "Serie.xlsx";
        Sheet sheet;
        sheet.setNumber(0, 0, 1);
        ASSERT_TRUE(writeXlsx(path, sheet).ok);
        for (int r = 0; r < 65535; ++r)
            for (int c = 0; c < 24; ++c) sheet.setNumber(r, c, r + c);
        for (int delayMs : {5, 60, 200}) {
            pid_t child = fork();
            // The child leaves with _exit so no exit handlers of the test process run twice.
            if (child == 0) _exit(writeXlsx(path, sheet).ok ? 0 : 1);
            ASSERT_GT(child, 0);
            g_usleep(delayMs * 1000);
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            // If the child exited by itself, the new workbook is complete and the other delays are
            // skipped.
            if (WIFEXITED(status)) break; // the write won the race: nothing left to show
            Cells cells = readXlsx(path);
            ASSERT_EQ(cells.count("#error"), 0u) << "after " << delayMs << " ms: " << cells["#error"];
            EXPECT_EQ(cells["A1"], "n\t1.0");
            // The killed write must leave the first workbook, where A1 is 1 and B1 is empty. A
            // named temporary may survive a kill, so only the unnamed kind is checked for a clean
            // directory.
            EXPECT_EQ(cells.count("B1"), 0u);
            if (anonymous) {
                EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Serie.xlsx"});
            }
        }
        // The next write into the directory clears what the killed writers left.
        Sheet small;
        small.setNumber(0, 0, 2);
        // After this write only the two workbooks remain, so leftover temporaries were removed.
        ASSERT_TRUE(writeXlsx(dir.path() + "Andere.xlsx", small).ok);
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"Andere.xlsx", "Serie.xlsx"}));
    }
    anonymousTemporaries = true;
}

TEST(Xlsx, OnlyTemporaryFilesNobodyWritesAreRemoved) {
    TempDir dir;
    // Both names carry the writer's temporary prefix. Only the one held under an exclusive lock
    // counts as being written, and files without the prefix stay.
    const std::string stale = dir.path() + XlsxTemporaryPrefix + "0badf00d";
    const std::string live = dir.path() + XlsxTemporaryPrefix + "12345678";
    for (const std::string& name : {stale, live, dir.path() + ".Serie.xlsx.tmp", dir.path() + "Serie.xlsx"})
        ASSERT_TRUE(writeFile(name, "halb"));
    // A writer holds its file locked (here another open file of this process).
    int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file, so this descriptor keeps the live file locked against
    // the cleanup's own check.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    removeStaleTemporaries(dir.path());
    const std::string prefix = XlsxTemporaryPrefix;
    EXPECT_EQ(entriesOf(dir.path()),
              (std::vector<std::string>{".Serie.xlsx.tmp", prefix + "12345678", "Serie.xlsx"}));
    ::close(fd); // the writer ends
    removeStaleTemporaries(dir.path());
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{".Serie.xlsx.tmp", "Serie.xlsx"}));
}

// write() takes a copy of the sheet at the request, so a.xlsx keeps "erste". A request during a
// running write waits, and a newer one replaces it: b.xlsx is never written or reported. finish()
// waits for the writes and reports each one through finished.
TEST(Xlsx, TheWriterWritesASnapshotAndKeepsTheLatestRequest) {
    TempDir dir;
    Sheet sheet;
    sheet.setText(0, 0, "erste");
    std::vector<std::string> reports;
    {
        WorkbookWriter writer(sheet);
        writer.finished = [&](const std::string& path, bool ok) {
            reports.push_back(fileNameOf(path) + (ok ? " ok" : " failed"));
        };
        writer.write(dir.path() + "a.xlsx");
        sheet.setText(0, 0, "zweite"); // after the request: not in a.xlsx
        writer.write(dir.path() + "b.xlsx");
        writer.write(dir.path() + "c.xlsx"); // replaces the waiting b.xlsx
        EXPECT_TRUE(writer.busy());
        writer.finish();
        EXPECT_FALSE(writer.busy());
        writer.write(dir.path() + "fehlt/d.xlsx");
        writer.finish();
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"a.xlsx ok", "c.xlsx ok", "d.xlsx failed"}));
    EXPECT_EQ(readXlsx(dir.path() + "a.xlsx")["A1"], "s\terste");
    EXPECT_FALSE(fileExists(dir.path() + "b.xlsx"));
    EXPECT_EQ(readXlsx(dir.path() + "c.xlsx")["A1"], "s\tzweite");
}

// Destroying the writer still writes the waiting request with the sheet as it is then, here 20001
// rows with "Ende" in A20001. It no longer calls finished.
TEST(Xlsx, TheLastRequestIsWrittenWhenTheWriterEnds) {
    // A write requested while another runs waits; the end of the program
    // (the writer's end) still writes it, with the sheet as it is then.
    TempDir dir;
    const std::string path = dir.path() + "Serie.xlsx";
    Sheet sheet;
    for (int r = 0; r < 20000; ++r) sheet.setNumber(r, 0, r);
    bool reported = false;
    {
        WorkbookWriter writer(sheet);
        writer.finished = [&](const std::string&, bool) { reported = true; };
        writer.write(path); // runs in a child; nothing reaps it meanwhile
        sheet.setText(20000, 0, "Ende");
        writer.write(path); // waits
        EXPECT_TRUE(writer.busy());
    }
    EXPECT_FALSE(reported); // the writer's owner may be gone by then
    Cells cells = readXlsx(path);
    ASSERT_EQ(cells.count("#error"), 0u) << cells["#error"];
    EXPECT_EQ(cells["A20001"], "s\tEnde");
}

// The German convention separates with ';' and uses a decimal comma; the international one uses
// ',' and a point. Only a field that is one plain decimal number changes its mark. A field
// containing the separator, a quote or a newline is quoted, with quotes doubled, so "1.234,5.678"
// stays as it is but is quoted internationally.
TEST(Csv, FieldsInBothConventions) {
    struct Case {
        const char* field;
        const char* german;
        const char* international;
    };
    const Case cases[] = {
        {"5.0003", "5,0003", "5.0003"},
        {"-3.50E+1", "-3,50E+1", "-3.50E+1"},
        {"32", "32", "32"},
        {"*IDN?", "*IDN?", "*IDN?"},
        {"1.234,5.678", "1.234,5.678", "\"1.234,5.678\""}, // not one number: unchanged
        {"a;b", "\"a;b\"", "a;b"},
        {"sagt \"ja\"", "\"sagt \"\"ja\"\"\"", "\"sagt \"\"ja\"\"\""},
        {"zwei\nZeilen", "\"zwei\nZeilen\"", "\"zwei\nZeilen\""},
        {"", "", ""},
        {"0x1.8", "0x1.8", "0x1.8"}, // only plain decimal numbers change their mark
        {" 1.5", " 1.5", " 1.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(csvField(c.field, CsvGerman), c.german) << c.field;
        EXPECT_EQ(csvField(c.field, CsvInternational), c.international) << c.field;
    }
}

// csvText starts with a UTF-8 byte order mark and ends lines with CR LF, and Latin-9 text comes
// back as UTF-8. The reader's keys are row:column from 1. The last field contains both separators
// yet stays one field, so four rows of four give 16 cells.
TEST(Csv, ReadsBackInBothConventions) {
    TempDir dir;
    const std::vector<std::vector<std::string>> rows{
        {"COM-Port:", "Senden / Empfangen", "Pause", "Fehlercode / Steuerkommando:"},
        {"Query:", "MEAS:VOLT?", "100", ""},
        {"Return:", "5.0003", "300", ""},
        {"Write", "", "", "Größe; \"A\", 1,5"_l9},
    };
    for (CsvConvention convention : {CsvGerman, CsvInternational}) {
        const std::string path = dir.path() + "p.csv";
        const std::string text = csvText(rows, convention);
        EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF"));
        EXPECT_NE(text.find("\r\n"), std::string::npos);
        ASSERT_TRUE(writeFile(path, text));
        Cells cells = readCsv(path, convention.separator);
        ASSERT_EQ(cells.count("#error"), 0u) << cells["#error"];
        EXPECT_EQ(cells["1:4"], "Fehlercode / Steuerkommando:");
        EXPECT_EQ(cells["2:2"], "MEAS:VOLT?");
        EXPECT_EQ(cells["3:2"], convention.decimalMark == ',' ? "5,0003" : "5.0003");
        EXPECT_EQ(cells["4:4"], "Größe; \"A\", 1,5");
        EXPECT_EQ(cells.count("4:5"), 0u);
        EXPECT_EQ(cells.size(), 16u);
    }
}

} // namespace
} // namespace pk::test
