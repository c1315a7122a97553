// The program holds its texts in ISO-8859-15, while its source files are
// UTF-8: a literal with an umlaut that is not converted with the _l9 suffix
// would put UTF-8 bytes into the program (and show as "Ã¤" on screen). This
// check reads the sources and names every such literal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Literals (with their concatenated neighbours) that contain non-ASCII bytes
// and do not end in the _l9 or _l9v suffix, as "file:line".
std::vector<std::string> unconvertedLiterals(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string s = buffer.str();
    std::vector<std::string> found;
    auto lineOf = [&](std::size_t pos) { return 1 + std::count(s.begin(), s.begin() + long(pos), '\n'); };
    std::size_t i = 0;
    auto skipSpaceAndComments = [&](std::size_t& j) {
        for (;;) {
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            if (s.compare(j, 2, "//") == 0) j = s.find('\n', j);
            else if (s.compare(j, 2, "/*") == 0) j = s.find("*/", j) + 2;
            else return;
            if (j == std::string::npos || j > s.size()) { j = s.size(); return; }
        }
    };
    while (i < s.size()) {
        if (s.compare(i, 2, "//") == 0) { i = s.find('\n', i); if (i == std::string::npos) break; continue; }
        if (s.compare(i, 2, "/*") == 0) { i = s.find("*/", i); if (i == std::string::npos) break; i += 2; continue; }
        if (s[i] == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i) if (s[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (s[i] != '"') { ++i; continue; }
        std::size_t start = i;
        bool nonAscii = false;
        std::size_t j = i;
        for (;;) {
            for (++j; j < s.size() && s[j] != '"'; ++j) {
                if (s[j] == '\\') ++j;
                else if (static_cast<unsigned char>(s[j]) >= 0x80) nonAscii = true;
            }
            ++j; // past the closing quote
            std::size_t k = j;
            skipSpaceAndComments(k);
            if (k < s.size() && s[k] == '"') { j = k; continue; }
            break;
        }
        if (nonAscii && s.compare(j, 3, "_l9") != 0) found.push_back(file.string() + ":" + std::to_string(lineOf(start)));
        i = j;
    }
    return found;
}

TEST(SourceTexts, NonAsciiLiteralsAreConvertedToLatin9) {
    const std::filesystem::path top = PK_SOURCE_DIR;
    std::vector<std::string> found;
    for (const char* folder : {"app", "lists", "serial", "run", "protocol", "settings", "ui", "cli", "sim"}) {
        if (!std::filesystem::exists(top / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top / folder)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            for (const std::string& f : unconvertedLiterals(entry.path())) found.push_back(f);
        }
    }
    EXPECT_TRUE(found.empty()) << "literals with non-ASCII text but without _l9:\n" << [&] {
        std::string all;
        for (const std::string& f : found) all += "  " + f + "\n";
        return all;
    }();
}

} // namespace
