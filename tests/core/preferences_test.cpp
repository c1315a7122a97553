#include "base/preferences.h"

#include "base/text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pk {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// One file with every form the reader has to accept, mixing LF, CR LF and
// lone CR line ends.
constexpr std::string_view mixedFile =
    "; written by hand\n"
    "top = before any section\r\n"
    "\n"
    "  [WindowPos] trailing text is ignored\r"
    "\t WinMainX\t = \t 42  \n"
    "winmainy=-17\r\n"
    "   ;WinCmdX = 99\n"
    "Name =  two words \t\r\n"
    "Empty =\n"
    "Malformed = x12\n"
    "Hex = $1F\n"
    "Signed = +7 pixels\n"
    "Huge = 99999999999\n"
    "NoEquals\n"
    "[other]\n"
    "WinCmdX = 5\n"
    "Name = other section\n"
    "[WINDOWPOS]\n"
    "Later = 3\n"
    "WinMainX = 1\n";

TEST(PreferenceReading, AcceptsTheForgivingForms) {
    PreferenceFile f = PreferenceFile::parse(mixedFile);
    EXPECT_EQ(f.readString("top", "-"), "before any section");

    f.selectSection("windowpos");
    struct IntCase {
        const char* key;
        int value;
    } ints[] = {
        {"WinMainX", 42},     // leading tab and blanks, blanks around "=", trailing blanks
        {"WINMAINY", -17},    // key compared without case, sign
        {"WinCmdX", 1234},    // only in a comment and in another section: default
        {"Malformed", 0},     // no number at the start
        {"Hex", 0},           // decimal only
        {"Signed", 7},        // number followed by text
        {"Empty", 0},         // present but empty
        {"Huge", 2147483647}, // saturated
        {"Later", 3},         // a second part of the same section
        {"top", 1234},        // keys of other sections are not found
    };
    for (const IntCase& c : ints) EXPECT_EQ(f.readInt(c.key, 1234), c.value) << c.key;

    EXPECT_EQ(f.readString("name", "-"), "two words");
    EXPECT_EQ(f.readString("Empty", "-"), "");
    EXPECT_EQ(f.readString("NoEquals", "-"), "");
    EXPECT_EQ(f.readString("Missing", "default"), "default");

    f.selectSection("OTHER");
    EXPECT_EQ(f.readInt("WinCmdX", 0), 5);
    EXPECT_EQ(f.readString("Name", ""), "other section");
    f.selectSection("absent");
    EXPECT_EQ(f.readInt("WinCmdX", 8), 8);
}

TEST(PreferenceReading, ByteOrderMarkMeansUtf8) {
    // "Gerät" and "Prüfplatz €" in UTF-8 after the mark.
    PreferenceFile utf8 = PreferenceFile::parse("\xEF\xBB\xBF[Ger\xC3\xA4t]\nName = Pr\xC3\xBC"
                                                "fplatz \xE2\x82\xAC\n");
    utf8.selectSection("GERÄT"_l9);
    EXPECT_EQ(utf8.readString("Name", ""), "Prüfplatz €"_l9);

    // Without the mark the bytes are ISO-8859-15 already.
    PreferenceFile latin9 = PreferenceFile::parse("[S]\nName = " + "Prüfplatz"_l9 + "\n");
    latin9.selectSection("s");
    EXPECT_EQ(latin9.readString("Name", ""), "Prüfplatz"_l9);
}

TEST(PreferenceReading, FilesThatCannotBeRead) {
    TempDir dir;
    EXPECT_FALSE(PreferenceFile::open(dir.path() + "missing.ini"));
    EXPECT_FALSE(PreferenceFile::open(dir.path())); // a directory
    ASSERT_TRUE(writeFile(dir.path() + "empty.ini", ""));
    std::optional<PreferenceFile> empty = PreferenceFile::open(dir.path() + "empty.ini");
    ASSERT_TRUE(empty);
    empty->selectSection("WINDOWPOS");
    EXPECT_EQ(empty->readInt("WinMainOn", 1), 1);
}

TEST(PreferenceWriting, ExactTextAndReadBack) {
    TempDir dir;
    std::string path = dir.path() + "out.ini";
    PreferenceFile f = PreferenceFile::create(path, true);
    f.selectSection("FIRST");
    f.writeInt("Negative", -5);
    f.writeString("Text", "Gerät A"_l9);
    f.selectSection("SECOND");
    f.writeInt("Zero", 0);
    f.writeString("Empty", "");
    f.writeString("Broken", "line one\nWinMainX = 1");
    EXPECT_EQ(readFile(path), "") << "nothing is written before close";
    ASSERT_TRUE(f.close());

    const std::string expected = "[FIRST]\nNegative = -5\nText = " + "Gerät A"_l9 +
                                 "\n\n[SECOND]\nZero = 0\nEmpty = \nBroken = line one\n";
    EXPECT_EQ(readFile(path), expected);

    std::optional<PreferenceFile> back = PreferenceFile::open(path);
    ASSERT_TRUE(back);
    back->selectSection("first");
    EXPECT_EQ(back->readInt("Negative", 0), -5);
    EXPECT_EQ(back->readString("Text", ""), "Gerät A"_l9);
    back->selectSection("second");
    EXPECT_EQ(back->readString("Empty", "-"), "");
    EXPECT_EQ(back->readInt("WinMainX", 77), 77);

    PreferenceFile plain = PreferenceFile::create(dir.path() + "plain.ini", false);
    plain.selectSection("A");
    plain.selectSection("B");
    EXPECT_EQ(plain.content(), "[A]\n[B]\n");
}

TEST(FileReplacing, ReplacesContentPermissionsAndFollowsLinks) {
    TempDir dir;
    std::string path = dir.path() + "Parlotek.ini";
    ASSERT_TRUE(writeFile(path, "a much longer old content than the new one\n"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // The old file is never written to (so a failure halfway cannot spoil
    // it): a second name of it still shows the old content afterwards.
    std::string second = dir.path() + "second-name";
    ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
    ASSERT_TRUE(writeFileReplacing(path, "new\n"));
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(readFile(second), "a much longer old content than the new one\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A configuration kept elsewhere and linked into place stays linked.
    std::string real = dir.path() + "real.ini";
    std::string link = dir.path() + "link.ini";
    ASSERT_TRUE(writeFile(real, "old\n"));
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    ASSERT_TRUE(writeFileReplacing(link, "through the link\n"));
    EXPECT_TRUE(g_file_test(link.c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(readFile(real), "through the link\n");
}

// Names the files of a directory.
std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    if (GDir* d = g_dir_open(dir.c_str(), 0, nullptr)) {
        while (const gchar* n = g_dir_read_name(d)) names.emplace_back(n);
        g_dir_close(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileReplacing, FailureLeavesEverythingAsItWas) {
    TempDir dir;
    // The name is taken by a directory: the new file cannot be put there.
    std::string taken = dir.path() + "Parlotek.ini";
    ASSERT_EQ(g_mkdir(taken.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(taken + "/keep", "kept"));
    EXPECT_FALSE(writeFileReplacing(taken, "new\n"));
    EXPECT_TRUE(g_file_test(taken.c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_EQ(readFile(taken + "/keep"), "kept");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Parlotek.ini"}) << "no temporary file left";

    EXPECT_FALSE(writeFileReplacing(dir.path() + "no/such/dir/Parlotek.ini", "new\n"));
}

TEST(FileReplacing, ReadOnlyDirectoryKeepsTheOldFile) {
    TempDir dir;
    std::string sub = dir.path() + "program/";
    ASSERT_EQ(g_mkdir(sub.c_str(), 0755), 0);
    std::string path = sub + "Parlotek.ini";
    ASSERT_TRUE(writeFile(path, "[WINDOWPOS]\nWinMainX = 12\n"));
    ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
    if (access(sub.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_FALSE(writeFileReplacing(path, "new\n"));
    EXPECT_EQ(readFile(path), "[WINDOWPOS]\nWinMainX = 12\n");
}

} // namespace
} // namespace pk
