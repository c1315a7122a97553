#include "protocol/workbook_writer.h"

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pk {

WorkbookWriter::~WorkbookWriter() {
    // The last workbook asked for is written before the program ends, also
    // one still waiting for the running write (the final write of a run
    // ended by quitting while an autosave write was under way). Nobody
    // hears of the outcome any more.
    finished = nullptr;
    finish();
}

void WorkbookWriter::write(const std::string& path) {
    if (path.empty()) return;
    if (child_ > 0) {
        pending_ = path;
        return;
    }
    start(path);
}

void WorkbookWriter::start(const std::string& path) {
    running_ = path;
    if (!inProcess) {
        pid_t pid = fork();
        if (pid == 0) {
            // The child only writes the file and leaves without running the
            // parent's exit handlers or flushing its buffers a second time.
            _exit(writeXlsx(path, sheet_).ok ? 0 : 1);
        }
        if (pid > 0) {
            child_ = pid;
            watch_ = g_child_watch_add(pid, [](GPid p, gint status, gpointer self) {
                childEnded(p, status, self);
            }, this);
            return;
        }
    }
    // No child to be had: write here.
    ended(writeXlsx(path, sheet_).ok);
}

void WorkbookWriter::childEnded(int pid, int status, void* self) {
    auto* writer = static_cast<WorkbookWriter*>(self);
    g_spawn_close_pid(pid);
    writer->child_ = 0;
    writer->watch_ = 0;
    writer->ended(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void WorkbookWriter::ended(bool ok) {
    std::string path = std::move(running_);
    running_.clear();
    if (finished) finished(path, ok);
    if (child_ == 0 && !pending_.empty()) {
        std::string next = std::move(pending_);
        pending_.clear();
        start(next);
    }
}

void WorkbookWriter::finish() {
    while (child_ > 0) {
        // Wait here, without running other events of the program.
        if (watch_) g_source_remove(watch_);
        watch_ = 0;
        int status = 0;
        pid_t pid = child_;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        g_spawn_close_pid(pid);
        child_ = 0;
        ended(WIFEXITED(status) && WEXITSTATUS(status) == 0); // may start the waiting write
    }
}

} // namespace pk
