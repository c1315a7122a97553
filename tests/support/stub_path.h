// Stub programs first on PATH for tests of code that runs external programs
// (xterm, dmesg, ls, groups, sudo, beep, xdg-mime, ...).
//
// Each stub is a small shell script in a temporary directory that records
// its arguments and then runs the body the test gave it (usually printing
// fixture output). The directory is put in front of PATH for the helper's
// lifetime; the destructor restores PATH and removes the directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pk::test {

class StubPath {
  public:
    StubPath();
    ~StubPath();
    StubPath(const StubPath&) = delete;
    StubPath& operator=(const StubPath&) = delete;

    // The temporary directory holding the stubs (ends without "/").
    const std::string& dir() const { return dir_; }

    // Adds (or replaces) the program `name`: records its arguments, then
    // runs `body` (POSIX shell) and exits with the body's status.
    void add(const std::string& name, std::string_view body = "");
    // A stub that prints `output` exactly and exits 0.
    void addPrinting(const std::string& name, std::string_view output);
    // Writes a fixture file into the stub directory; returns its path.
    std::string writeFile(const std::string& name, std::string_view content);

    // The argument vectors (without the program name) of every call of
    // `name`, in order.
    std::vector<std::vector<std::string>> calls(const std::string& name) const;

  private:
    std::string dir_;
    std::string savedPath_;
    bool hadPath_ = false;
};

} // namespace pk::test
