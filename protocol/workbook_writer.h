// Writing workbooks beside the program's work.
//
// A large workbook takes a noticeable time to write, and a run must keep its
// pace meanwhile. The writer forks a child process that writes a snapshot
// of the sheet (the child sees the sheet exactly as it was at the request;
// the program goes on changing it) and reports the end through the event
// loop. One write runs at a time; a request made while one runs is kept and
// started with the sheet as it is then, when the running one ends.
#pragma once

#include "protocol/workbook.h"

#include <functional>
#include <string>

namespace pk {

class WorkbookWriter {
public:
    // `sheet` is the sheet this writer writes; it must outlive the writer.
    explicit WorkbookWriter(const Sheet& sheet) : sheet_(sheet) {}
    // Waits for the running and the waiting write, as finish().
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Writes the sheet to `path` (atomically, see writeXlsx).
    void write(const std::string& path);
    // A write is running or waiting.
    bool busy() const { return child_ > 0 || !pending_.empty(); }
    // Waits for the running and the waiting write (end of a headless run,
    // end of the program).
    void finish();

    // Where a write ended: the path and whether the file is complete.
    std::function<void(const std::string& path, bool ok)> finished;

    // Writes in the program itself instead of a child (for callers that
    // wait anyway).
    bool inProcess = false;

private:
    void start(const std::string& path);
    void ended(bool ok);
    static void childEnded(int pid, int status, void* self);

    const Sheet& sheet_;
    int child_ = 0;
    unsigned watch_ = 0;
    std::string running_;
    std::string pending_;
};

} // namespace pk
