#include "base/files.h"
#include "base/text.h"

#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pk {
namespace {

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    GDir* d = g_dir_open(dir.c_str(), 0, nullptr);
    if (!d) return names;
    while (const gchar* name = g_dir_read_name(d)) names.emplace_back(name);
    g_dir_close(d);
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// A protocol-like text of `rows` rows.
std::string rowsText(int rows, char mark) {
    std::string text;
    for (int i = 0; i < rows; ++i) text += "12:00:00\tMEAS:VOLT:DC?\t" + std::string(20, mark) + "\r\n";
    return text;
}

TEST(ReplaceFile, WritesNewAndReplacesOldKeepingModeAndLinks) {
    test::TempDir dir;
    const std::string file = dir.path() + "messung.log";

    // A new file, and the old one replaced: nothing else stays in the directory.
    ASSERT_EQ(replaceFile(file, "alt"), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(replaceFile(file, std::string("neu\0mit Null", 12)), 0);
    EXPECT_EQ(test::readFile(file), std::string("neu\0mit Null", 12));
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"messung.log"});

    // A symbolic link stays a link; its target gets the text.
    const std::string target = dir.path() + "ziel.set";
    ASSERT_TRUE(test::writeFile(target, "VER=3\n"));
    ASSERT_EQ(symlink("ziel.set", (dir.path() + "link.set").c_str()), 0);
    ASSERT_EQ(replaceFile(dir.path() + "link.set", "VER=3\nBAUD=9600\n"), 0);
    struct stat info {};
    ASSERT_EQ(lstat((dir.path() + "link.set").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(test::readFile(target), "VER=3\nBAUD=9600\n");

    // Something that is not a regular file is written in place.
    EXPECT_EQ(replaceFile("/dev/null", "x"), 0);
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    // Failures name their reason and leave nothing behind.
    EXPECT_EQ(replaceFile(dir.path() + "fehlt/datei.log", "x"), ENOENT);
    EXPECT_EQ(replaceFile(dir.path(), "x"), EISDIR);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"link.set", "messung.log", "ziel.set"}));
    EXPECT_FALSE(writeWholeFile("", "x"));
}

TEST(ReplaceFile, FullDiskKeepsTheOldFileWhole) {
    test::SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::string file = disk.path() + "messung.log";
    const std::string good = rowsText(100, 'a'); // about 4.5 kB
    ASSERT_TRUE(writeWholeFile(file, good));
    disk.fill();

    // Longer than the free space: the save fails and says why.
    EXPECT_EQ(replaceFile(file, rowsText(400, 'b')), ENOSPC);
    EXPECT_FALSE(writeWholeFile(file, rowsText(400, 'b')));
    EXPECT_EQ(test::readFile(file), good);
    EXPECT_EQ(namesIn(disk.path()), (std::vector<std::string>{"filler", "messung.log"}));
    EXPECT_EQ(fileErrorText(ENOSPC), "kein Speicherplatz mehr auf dem Datenträger"_l9);

    // With room again the same save goes through.
    ASSERT_EQ(unlink((disk.path() + "filler").c_str()), 0);
    EXPECT_EQ(replaceFile(file, rowsText(400, 'b')), 0);
    EXPECT_EQ(test::readFile(file), rowsText(400, 'b'));
}

TEST(ReplaceFile, ReadOnlyDiskKeepsTheOldFile) {
    test::SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::string file = disk.path() + "liste.cml";
    ASSERT_TRUE(writeWholeFile(file, "alt"));
    if (!disk.setReadOnly(true)) GTEST_SKIP() << "cannot remount the tmpfs read-only";
    EXPECT_EQ(replaceFile(file, "neu"), EROFS);
    EXPECT_EQ(test::readFile(file), "alt");
    disk.setReadOnly(false);
}

} // namespace
} // namespace pk
