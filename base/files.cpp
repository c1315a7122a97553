#include "base/files.h"

#include "base/glib_text.h"
#include "base/text.h"

#include <glib.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace pk {

int confirmOverwrite(Frontend& ui, WindowId owner, std::string_view path) {
    struct stat info {};
    if (path.empty() || lstat(std::string(path).c_str(), &info) != 0) return OverwriteNotAsked;
    return ui.showMessage(owner, "Parlotek", "Datei existiert bereits!\nÜberschreiben?"_l9, IconQuestion,
                              ButtonsYesNo);
}

std::string withExtension(std::string path, std::string_view extension) {
    std::string_view tail = std::string_view(path).substr(path.size() >= 4 ? path.size() - 4 : 0);
    if (toLower(tail) != extension) path += extension;
    return path;
}

bool writeWholeFile(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool readWholeFile(const std::string& path, std::string& data) {
    GlibText contents;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), contents.out(), &length, nullptr)) return false;
    data.assign(contents.get(), length);
    return true;
}

} // namespace pk
