// A headless App with a scripted front end and a temporary directory, for the
// tests of the command list and the program.
#pragma once

#include "app/app.h"
#include "tests/support/fake_frontend.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pk::test {

// Test base giving each test its own App, driven by a scripted front end, with the command and run
// directories both pointed at one fresh temporary directory.
class ListFixture : public ::testing::Test {
protected:
    ListFixture() {
        // g_dir_make_tmp replaces the X's with a unique suffix and returns a string the caller
        // owns, so it is copied and then freed with g_free.
        gchar* made = g_dir_make_tmp("pk-lists-XXXXXX", nullptr);
        // The trailing slash lets helpers such as writeFile append a bare file name to dir.
        dir = std::string(made) + "/";
        g_free(made);
        app.state.cmdDir = dir;
        app.state.runDir = dir;
    }
    // Deletes the whole temporary tree, files included, when the test ends.
    ~ListFixture() override { removeTree(dir); }

    // Writes bytes to a file in the temporary directory; returns its path.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = dir + name;
        EXPECT_TRUE(g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
        return path;
    }
    static std::string readFile(const std::string& path) {
        gchar* contents = nullptr;
        gsize length = 0;
        // A file that cannot be read yields the marker "<missing>" instead of failing, so a
        // comparison prints it as the actual value.
        if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return "<missing>";
        std::string out(contents, length);
        g_free(contents);
        return out;
    }
    static bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

    // One column of every row.
    static std::vector<std::string> column(const ListModel& list, int c) {
        std::vector<std::string> out;
        for (int r = 0; r < list.rowCount(); ++r) out.push_back(list.cell(r, c));
        return out;
    }

    void addTemplates(const std::vector<std::string>& rows) {
        for (const std::string& r : rows) app.commandList.addRow(r);
    }
    void addLines(const std::vector<std::string>& rows) {
        for (const std::string& r : rows) app.program.addRow(r);
        // Recolours once after all rows are in; addNumberedLines adds rows without this step.
        app.program.recolour(-1);
    }
    // Program lines "0\nCMDn\n100\nPn\nSn" for n = 0 .. count-1.
    void addNumberedLines(int count) {
        for (int n = 0; n < count; ++n) {
            std::string s = std::to_string(n);
            // For n = 2 the row text is "0\nCMD2\n100\nP2\nS2".
            app.program.addRow("0\nCMD" + s + "\n100\nP" + s + "\nS" + s);
        }
    }
    void select(ListModel& list, std::vector<int> rows, int cursor = -1) {
        // Without an explicit cursor the cursor goes to the first given row; an empty selection
        // keeps the cursor at -1.
        if (cursor < 0 && !rows.empty()) cursor = rows.front();
        list.setSelectionFromView(std::move(rows), cursor);
    }

    // ui and loop are declared before app because members are built in declaration order and app
    // is constructed from both.
    FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
    std::string dir;

private:
    static void removeTree(const std::string& path) {
        // Recurses only into real directories, not symlinks to them, so the removal stays inside
        // the temporary tree; g_remove then deletes the entry itself, whether a file, a link or an
        // emptied directory.
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
            if (GDir* d = g_dir_open(path.c_str(), 0, nullptr)) {
                while (const gchar* name = g_dir_read_name(d)) removeTree(path + "/" + name);
                g_dir_close(d);
            }
        }
        g_remove(path.c_str());
    }
};

} // namespace pk::test
