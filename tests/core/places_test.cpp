// Where the program keeps its files: beside a portable program, or in the
// user's XDG places for an installed one.
#include "base/places.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace pk {
namespace {

using test::readFile;
using test::TempDir;

// An ASSERT inside a void helper returns only from the helper, so the calling test goes on after a
// failure.
void makeDir(const std::string& path) { ASSERT_EQ(g_mkdir_with_parents(path.c_str(), 0755), 0) << path; }
void putFile(const std::string& path, const std::string& text) {
    ASSERT_TRUE(g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr)) << path;
}

// A writable program directory with no share tree beside it counts as portable: config, data and
// help all sit in it, the directory gets a trailing slash, and preparing the user's places creates
// nothing under config.
TEST(Places, WritableProgramDirectoryKeepsEverythingBesideTheProgram) {
    TempDir tmp;
    makeDir(tmp.path() + "build");
    Places p = findPlaces(tmp.path() + "build", tmp.path() + "config", tmp.path() + "data");
    EXPECT_TRUE(p.portable);
    EXPECT_EQ(p.programDir, tmp.path() + "build/");
    EXPECT_EQ(p.configFile, tmp.path() + "build/Parlotek.ini");
    EXPECT_EQ(p.dataDir, tmp.path() + "build/");
    EXPECT_EQ(p.helpDocument(), tmp.path() + "build/Parlotek.pdf");
    EXPECT_EQ(prepareUserPlaces(p), "");
    EXPECT_FALSE(g_file_test((tmp.path() + "config").c_str(), G_FILE_TEST_EXISTS));
}

// A bin directory beside share/parlotek counts as installed even in a writable tree; config and
// data go to the user's places, with or without a trailing slash given, while help comes from the
// share tree.
TEST(Places, InstalledTreeUsesTheUsersPlacesEvenWhenWritable) {
    TempDir tmp;
    makeDir(tmp.path() + "usr/bin");
    makeDir(tmp.path() + "usr/share/parlotek");
    Places p = findPlaces(tmp.path() + "usr/bin/", tmp.path() + "home/.config", tmp.path() + "home/.local/share/");
    EXPECT_FALSE(p.portable);
    EXPECT_EQ(p.configFile, tmp.path() + "home/.config/parlotek/Parlotek.ini");
    EXPECT_EQ(p.dataDir, tmp.path() + "home/.local/share/parlotek/");
    EXPECT_EQ(p.helpDocument(), tmp.path() + "usr/share/parlotek/Parlotek.pdf");
}

TEST(Places, ProgramDirectoryThatCannotBeWrittenUsesTheUsersPlaces) {
    // Root may write into a 0555 directory, so the read-only case cannot be shown as root.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into any directory; the installed tree covers this as root";
    TempDir tmp;
    makeDir(tmp.path() + "ro");
    // 0555 leaves the directory readable but not writable for an ordinary user.
    ASSERT_EQ(chmod((tmp.path() + "ro").c_str(), 0555), 0);
    Places p = findPlaces(tmp.path() + "ro", tmp.path() + "c", tmp.path() + "d");
    EXPECT_FALSE(p.portable);
    EXPECT_EQ(p.configFile, tmp.path() + "c/parlotek/Parlotek.ini");
    EXPECT_EQ(p.sharedDir, tmp.path() + "ro/");  // samples and help beside the program
}

TEST(Places, FirstStartCreatesAndSeedsTheDirectoriesOnce) {
    TempDir tmp;
    std::string share = tmp.path() + "usr/share/parlotek/";
    makeDir(tmp.path() + "usr/bin");
    // The share tree holds one file in each of Cmd, Run and Devices, which the first start copies
    // into the data directory.
    for (const char* sub : {"Cmd", "Run", "Devices"}) makeDir(share + sub);
    putFile(share + "Cmd/Parlotek-SIM.cml", "0\t*RST\t200\t\n");
    putFile(share + "Run/Parlotek-SIM.run", "1\t*IDN?\t100\t\n");
    putFile(share + "Devices/Parlotek-SIM.set", "BAUD=9600\n");
    Places p = findPlaces(tmp.path() + "usr/bin", tmp.path() + "config", tmp.path() + "data");

    ASSERT_EQ(prepareUserPlaces(p), "");
    EXPECT_TRUE(g_file_test((tmp.path() + "config/parlotek").c_str(), G_FILE_TEST_IS_DIR));
    // A Log directory is made too, although the share tree has none.
    EXPECT_TRUE(g_file_test((p.dataDir + "Log").c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_EQ(readFile(p.dataDir + "Cmd/Parlotek-SIM.cml"), "0\t*RST\t200\t\n");
    EXPECT_EQ(readFile(p.dataDir + "Devices/Parlotek-SIM.set"), "BAUD=9600\n");

    // The user's own changes and deletions stay at the next start.
    putFile(p.dataDir + "Cmd/Parlotek-SIM.cml", "mine\n");
    ASSERT_EQ(g_remove((p.dataDir + "Run/Parlotek-SIM.run").c_str()), 0);
    // The second start must neither overwrite the changed file nor restore the deleted one.
    ASSERT_EQ(prepareUserPlaces(p), "");
    EXPECT_EQ(readFile(p.dataDir + "Cmd/Parlotek-SIM.cml"), "mine\n");
    EXPECT_FALSE(g_file_test((p.dataDir + "Run/Parlotek-SIM.run").c_str(), G_FILE_TEST_EXISTS));
}

TEST(Places, DirectoryThatCannotBeMadeIsReported) {
    TempDir tmp;
    makeDir(tmp.path() + "usr/bin");
    makeDir(tmp.path() + "usr/share/parlotek");
    // A plain file where the data directory should be makes creating it fail, and the failure text
    // must name the Cmd directory it could not make.
    putFile(tmp.path() + "data", "a file where the directory should be");
    Places p = findPlaces(tmp.path() + "usr/bin", tmp.path() + "config", tmp.path() + "data");
    std::string failure = prepareUserPlaces(p);
    EXPECT_NE(failure.find(tmp.path() + "data/parlotek/Cmd/"), std::string::npos) << failure;
}

} // namespace
} // namespace pk
