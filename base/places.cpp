/*
 * Decides where the configuration, the data directories and the shared files live for an
 * executable, then creates the user's directories and seeds new ones with samples. findPlaces only
 * reads the file system; prepareUserPlaces acts on its result and so runs after it. Every
 * directory string ends in a slash, so file and subdirectory names are appended directly.
 */
#include "base/places.h"

#include "base/files.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

namespace pk {

namespace {

std::string withSlash(std::string dir) {
    // An empty text becomes "/", the root directory.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool isDirectory(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

// The installed tree: PREFIX/bin/parlotek with PREFIX/share/parlotek/.
std::string installedShareDir(const std::string& programDir) {
    std::string dir = programDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return {};
    std::string share = dir.substr(0, slash + 1) + "share/parlotek/";
    return isDirectory(share) ? share : std::string();
}

// Copies the regular files of `from` into `to` (which exists).
std::string copyFiles(const std::string& from, const std::string& to) {
    GDir* dir = g_dir_open(from.c_str(), 0, nullptr);
    if (!dir) return {};
    std::string failure;
    while (const char* name = g_dir_read_name(dir)) {
        std::string source = from + name;
        if (!g_file_test(source.c_str(), G_FILE_TEST_IS_REGULAR)) continue;
        std::string data;
        // A failed file does not stop the loop, and only the last failing target is reported.
        // `from` and `to` must end in a slash because names are appended to them directly.
        if (!readWholeFile(source, data) || !writeWholeFile(to + name, data)) failure = to + name;
    }
    g_dir_close(dir);
    return failure;
}

} // namespace

Places findPlaces(const std::string& programDir, const std::string& configHome, const std::string& dataHome) {
    Places p;
    p.programDir = withSlash(programDir);
    std::string share = installedShareDir(p.programDir);
    // Portable needs both conditions: no installed share directory and a writable program
    // directory. An installed tree is never portable, even when it can be written.
    p.portable = share.empty() && ::access(p.programDir.c_str(), W_OK) == 0;
    if (p.portable) {
        p.configFile = p.programDir + "Parlotek.ini";
        p.dataDir = p.programDir;
        p.sharedDir = p.programDir;
        return p;
    }
    p.configFile = withSlash(configHome) + "parlotek/Parlotek.ini";
    p.dataDir = withSlash(dataHome) + "parlotek/";
    // If the program is not installed but its directory is read-only, the samples and the help
    // document are still taken from beside the executable.
    p.sharedDir = share.empty() ? p.programDir : share;
    return p;
}

Places findPlaces(const std::string& programDir) {
    return findPlaces(programDir, g_get_user_config_dir(), g_get_user_data_dir());
}

std::string prepareUserPlaces(const Places& places) {
    if (places.portable) return {};
    std::string configDir = places.configFile.substr(0, places.configFile.rfind('/') + 1);
    if (g_mkdir_with_parents(configDir.c_str(), 0755) != 0)
        return "Das Verzeichnis " + configDir + " konnte nicht angelegt werden.";
    for (const char* sub : {"Cmd/", "Run/", "Devices/", "Log/"}) {
        std::string dir = places.dataDir + sub;
        // This is checked before the directory is created, so only a directory that did not exist
        // yet receives samples. A sample directory that cannot be opened copies nothing and still
        // counts as success.
        bool isNew = !isDirectory(dir);
        if (g_mkdir_with_parents(dir.c_str(), 0755) != 0)
            return "Das Verzeichnis " + dir + " konnte nicht angelegt werden.";
        if (!isNew) continue;
        std::string failed = copyFiles(places.sharedDir + sub, dir);
        if (!failed.empty()) return "Die Beispieldatei " + failed + " konnte nicht angelegt werden.";
    }
    return {};
}

} // namespace pk
