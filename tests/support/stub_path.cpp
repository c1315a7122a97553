/*
 * Lets tests replace commands with stub shell scripts placed in a temporary directory that is put
 * first in PATH. Each stub appends its arguments to a file named after it plus ".calls" and then
 * runs its body; calls() parses that log back into argument lists. The destructor restores PATH
 * exactly, including its absence, and deletes the directory.
 */
#include "tests/support/stub_path.h"

#include "base/text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pk::test {

StubPath::StubPath() {
    // mkdtemp replaces the X's in the buffer; on failure dir_ stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "pk-stubs-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) dir_ = made;
    if (const char* path = std::getenv("PATH")) {
        hadPath_ = true;
        savedPath_ = path;
    }
    // Without an earlier PATH, /usr/bin and /bin follow the stubs so that commands inside the
    // scripts still resolve.
    std::string path = dir_ + (hadPath_ ? ":" + savedPath_ : std::string(":/usr/bin:/bin"));
    setenv("PATH", path.c_str(), 1);
}

StubPath::~StubPath() {
    if (hadPath_)
        setenv("PATH", savedPath_.c_str(), 1);
    else
        unsetenv("PATH");
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

void StubPath::add(const std::string& name, std::string_view body) {
    const std::string script = dir_ + "/" + name;
    const std::string log = dir_ + "/" + name + ".calls";
    {
        std::ofstream out(script, std::ios::trunc);
        // One line per call, each argument followed by the unit separator.
        out << "#!/bin/sh\n"
            << "for a in \"$@\"; do printf '%s\\037' \"$a\"; done >> " << shellQuote(log) << "\n"
            << "printf '\\n' >> " << shellQuote(log) << "\n"
            << body << "\n";
    }
    // Owner rwx and group r-x make the script runnable through a PATH lookup.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec);
}

void StubPath::addPrinting(const std::string& name, std::string_view output) {
    std::string fixture = writeFile(name + ".out", output);
    // The output goes to a fixture file that the stub prints with cat, so it needs no quoting
    // inside the script.
    add(name, "cat " + shellQuote(fixture));
}

std::string StubPath::writeFile(const std::string& name, std::string_view content) {
    std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return path;
}

std::vector<std::vector<std::string>> StubPath::calls(const std::string& name) const {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(dir_ + "/" + name + ".calls", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> args;
        std::string current;
        // Every argument ends with the \037 separator, so a call without arguments yields an empty
        // list, and text after the last separator on a line is dropped.
        for (char c : line) {
            if (c == '\037') {
                args.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        out.push_back(args);
    }
    return out;
}

} // namespace pk::test
