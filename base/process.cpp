#include "base/process.h"

#include <glib.h>
#include <signal.h>
#include <sys/types.h>

namespace pk {

namespace {
std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}
} // namespace

ProcessResult runAndWait(const std::vector<std::string>& argv) {
    ProcessResult result;
    if (argv.empty()) return result;
    auto args = argvPointers(argv);
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    gboolean ok = g_spawn_sync(nullptr, args.data(), nullptr,
                               GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                               &out, nullptr, &status, &error);
    if (!ok) {
        g_clear_error(&error);
        return result;
    }
    result.started = true;
    result.output = out ? out : "";
    g_free(out);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

struct ChildProcess::State {
    GPid pid = 0;
    bool exited = false;
};

bool ChildProcess::running() const { return state_ && !state_->exited; }
int ChildProcess::pid() const { return state_ ? state_->pid : 0; }

void ChildProcess::kill() {
    if (running()) ::kill(state_->pid, SIGTERM);
}

ChildProcess startProcess(const std::vector<std::string>& argv) {
    ChildProcess child;
    if (argv.empty()) return child;
    auto args = argvPointers(argv);
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, args.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                   G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, &pid, &error)) {
        g_clear_error(&error);
        return child;
    }
    auto state = std::make_shared<ChildProcess::State>();
    state->pid = pid;
    // The watch owns a reference to the handle's state only; it reaps the
    // child and marks it ended, nothing else.
    auto* keep = new std::shared_ptr<ChildProcess::State>(state);
    g_child_watch_add_full(G_PRIORITY_DEFAULT, pid,
                           [](GPid p, gint, gpointer data) {
                               (*static_cast<std::shared_ptr<ChildProcess::State>*>(data))->exited = true;
                               g_spawn_close_pid(p);
                           },
                           keep, [](gpointer data) { delete static_cast<std::shared_ptr<ChildProcess::State>*>(data); });
    child.state_ = std::move(state);
    return child;
}

void runInBackground(const std::vector<std::string>& argv, std::function<void(bool started)> ended) {
    auto* callback = new std::function<void(bool)>(std::move(ended));
    GPid pid = 0;
    GError* error = nullptr;
    bool started = false;
    if (!argv.empty()) {
        auto args = argvPointers(argv);
        started = g_spawn_async(nullptr, args.data(), nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                            G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, &pid, &error);
        g_clear_error(&error);
    }
    if (!started) {
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void(bool)>*>(data))(false);
                return G_SOURCE_REMOVE;
            },
            callback, [](gpointer data) { delete static_cast<std::function<void(bool)>*>(data); });
        return;
    }
    g_child_watch_add_full(
        G_PRIORITY_DEFAULT, pid,
        [](GPid p, gint, gpointer data) {
            g_spawn_close_pid(p);
            (*static_cast<std::function<void(bool)>*>(data))(true);
        },
        callback, [](gpointer data) { delete static_cast<std::function<void(bool)>*>(data); });
}

} // namespace pk
