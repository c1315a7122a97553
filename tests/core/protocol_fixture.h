// Shared by the protocol tests: an App with a scripted front end and a
// current port, a temporary directory, and a German numeric locale.
#pragma once

#include "app/app.h"
#include "app/text.h"
#include "protocol/protocol_output.h"
#include "protocol/table_protocol.h"
#include "tests/support/fake_frontend.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace pk::test {

class ProtocolTest : public ::testing::Test {
protected:
    ProtocolTest() { app.state.currentSlot = 0; }

    // Table protocol in an open window, freshly laid out.
    void useTable(int columns = 2, int maxColumns = 24, int maxRows = 4096) {
        ui.openAll();
        app.state.protocolMode = ProtocolTable;
        app.state.table.columnCount = columns;
        app.state.table.maxColumns = maxColumns;
        app.state.table.maxRows = maxRows;
        setTableLayout(app);
    }

    void writeAt(int row, int column, std::string_view text) {
        app.state.table.cursorRow = row;
        app.state.table.cursorColumn = column;
        writeCell(app, text);
    }

    FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

// A directory of its own, removed with its files afterwards.
class TempDir {
public:
    TempDir() {
        char* made = g_dir_make_tmp("pk-protocol-XXXXXX", nullptr);
        path_ = std::string(made) + "/";
        g_free(made);
    }
    ~TempDir() {
        std::string command = "rm -rf '" + path_ + "'";
        [[maybe_unused]] int rc = std::system(command.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool fileExists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// Switches LC_NUMERIC to German (decimal comma) for its lifetime. Where no
// German locale is installed one is compiled once into a private directory
// with localedef. active() is false when neither works.
class GermanNumericLocale {
public:
    GermanNumericLocale() {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old ? old : "C";
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        if (!active_ && compiledLocaleDir() != "") {
            g_setenv("LOCPATH", compiledLocaleDir().c_str(), TRUE);
            active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
    }
    ~GermanNumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    GermanNumericLocale(const GermanNumericLocale&) = delete;
    GermanNumericLocale& operator=(const GermanNumericLocale&) = delete;
    bool active() const { return active_; }

private:
    static const std::string& compiledLocaleDir() {
        static const std::string dir = [] {
            static TempDir holder;
            std::string command = "localedef -i de_DE -f UTF-8 '" + holder.path() + "de_DE.UTF-8' >/dev/null 2>&1";
            int rc = std::system(command.c_str());
            return rc == 0 || fileExists(holder.path() + "de_DE.UTF-8/LC_NUMERIC") ? holder.path() : std::string();
        }();
        return dir;
    }
    std::string saved_;
    bool active_ = false;
};

} // namespace pk::test
