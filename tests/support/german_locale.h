// Switching LC_NUMERIC to German (decimal comma) in a test, so tests can
// show that the program's numbers do not depend on the user's locale.
#pragma once

#include "tests/support/temp_dir.h"

#include <glib.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace pk::test {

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
            return rc == 0 || g_file_test((holder.path() + "de_DE.UTF-8/LC_NUMERIC").c_str(), G_FILE_TEST_EXISTS) ? holder.path() : std::string();
        }();
        return dir;
    }
    std::string saved_;
    bool active_ = false;
};

} // namespace pk::test
