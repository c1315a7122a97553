// A private directory for a test, removed with everything in it at the end.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <string>

namespace pk::test {

class TempDir {
public:
    TempDir() {
        gchar* dir = g_dir_make_tmp("parlotek-test-XXXXXX", nullptr);
        if (dir) path_ = std::string(dir) + "/";
        g_free(dir);
    }
    ~TempDir() {
        if (path_.empty()) return;
        // Make read-only directories writable again so everything can go.
        std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
        (void)!system(cmd.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending with "/".
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The bytes of a file; nothing read gives "".
inline std::string readFile(const std::string& path) {
    gchar* data = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &data, &length, nullptr)) return {};
    std::string s(data, length);
    g_free(data);
    return s;
}

inline bool fileExists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

inline bool writeFile(const std::string& path, const std::string& content) {
    return g_file_set_contents(path.c_str(), content.data(), gssize(content.size()), nullptr);
}

} // namespace pk::test
