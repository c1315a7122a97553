// Reads spreadsheet files back through Python's readers (openpyxl for
// workbooks, the csv module for CSV), as a user's tools would read them.
#pragma once

#include <glib.h>

#include <map>
#include <string>
#include <vector>

namespace pk::test {

// Cell reference -> "kind<TAB>value" (xlsx: "A1" -> "n\t1.25"; csv:
// "1:1" -> the field). A reader that fails gives an entry "#error".
inline std::map<std::string, std::string> readSheetCells(std::vector<std::string> arguments) {
    std::vector<std::string> argv{"/usr/bin/python3", PK_SOURCE_DIR "/tests/support/read_sheet.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    std::map<std::string, std::string> cells;
    if (!g_spawn_sync(nullptr, raw.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status,
                      nullptr) ||
        !g_spawn_check_wait_status(status, nullptr)) {
        cells["#error"] = err ? err : "cannot run python3";
    } else {
        std::string text = out ? out : "";
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            std::size_t tab = line.find('\t');
            if (tab != std::string::npos) cells[line.substr(0, tab)] = line.substr(tab + 1);
            start = end + 1;
        }
    }
    g_free(out);
    g_free(err);
    return cells;
}

inline std::map<std::string, std::string> readXlsx(const std::string& path) { return readSheetCells({"xlsx", path}); }
inline std::map<std::string, std::string> readCsv(const std::string& path, char separator) {
    return readSheetCells({"csv", path, std::string(1, separator)});
}

} // namespace pk::test
