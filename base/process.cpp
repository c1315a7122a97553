/*
 * Wraps the GLib spawn functions for three uses: running a program to completion for its output,
 * starting a child kept as a ChildProcess handle, and running one in the background with a
 * callback. Children that are not waited for are started with G_SPAWN_DO_NOT_REAP_CHILD and reaped
 * by a GLib child watch, so the default main loop must run. The watch and the handle share one
 * State through shared_ptr, so either can outlive the other. stop() takes reaping away from the
 * watch and waits itself.
 */
#include "base/process.h"

#include "base/glib_text.h"

#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pk {

namespace {
std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    // The pointers point into the caller's strings, so argv must stay alive and unchanged during
    // the spawn call. The const_cast only meets GLib's gchar** signature, and the trailing null
    // ends the list.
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
    // The output is parsed: it must not depend on the user's language
    // (dates and messages of ls, groups, which, ...).
    gchar** environment = g_environ_setenv(g_get_environ(), "LC_ALL", "C", TRUE);
    gboolean ok = g_spawn_sync(nullptr, args.data(), environment,
                               GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                               &out, nullptr, &status, &error);
    g_strfreev(environment);
    if (!ok) {
        g_clear_error(&error);
        return result;
    }
    result.started = true;
    result.output = GlibText(out).str();
    // A child ended by a signal reports -1. A normal exit status is 0 to 255, so the two cannot be
    // confused.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Shared by the handle and the child watch. status holds the raw wait status, not an exit code,
// and watch is 0 once the watch source is gone.
struct ChildProcess::State {
    GPid pid = 0;
    bool exited = false;
    int status = -1;
    guint watch = 0;
};

bool ChildProcess::running() const { return state_ && !state_->exited; }
int ChildProcess::pid() const { return state_ ? state_->pid : 0; }

void ChildProcess::kill() {
    if (running()) ::kill(state_->pid, SIGTERM);
}

int ChildProcess::stop() {
    if (!state_) return -1;
    if (state_->exited) return state_->status;
    // The watch must not reap the child behind our back once we wait for it.
    if (state_->watch) g_source_remove(state_->watch);
    state_->watch = 0;
    ::kill(state_->pid, SIGTERM);
    int status = 0;
    pid_t got;
    // Only EINTR is retried. Any other error leaves got negative, and the stored status becomes
    // -1.
    while ((got = waitpid(state_->pid, &status, 0)) < 0 && errno == EINTR) {
    }
    state_->exited = true;
    state_->status = got == state_->pid ? status : -1;
    g_spawn_close_pid(state_->pid);
    return state_->status;
}

namespace {

struct SpawnSetup {
    bool endWithParent = false;
    pid_t parent = 0;
};

// Runs in the child between fork and exec.
void setUpChild(gpointer data) {
    auto* setup = static_cast<SpawnSetup*>(data);
    if (setup->endWithParent) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have ended before the line above took effect.
        if (getppid() != setup->parent) _exit(127);
    }
}

} // namespace

ChildProcess startProcess(const std::vector<std::string>& argv, const StartOptions& options, int* output) {
    ChildProcess child;
    if (output) *output = -1;
    if (argv.empty()) return child;
    auto args = argvPointers(argv);
    GPid pid = 0;
    GError* error = nullptr;
    int flags = G_SPAWN_DO_NOT_REAP_CHILD;
    if (options.discardErrors) flags |= G_SPAWN_STDERR_TO_DEV_NULL;
    if (options.searchPath) flags |= G_SPAWN_SEARCH_PATH;
    const bool capture = options.captureOutput && output;
    // Without capture, standard output goes to /dev/null; captureOutput with a null output pointer
    // is treated as no capture.
    if (!capture) flags |= G_SPAWN_STDOUT_TO_DEV_NULL;
    // setup lives on this stack. The setup function runs in the forked child before
    // g_spawn_async_with_pipes returns, so the pointer is still valid there.
    SpawnSetup setup{options.endWithParent, getpid()};
    if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr, GSpawnFlags(flags),
                                  options.endWithParent ? setUpChild : nullptr, &setup, &pid, nullptr,
                                  capture ? output : nullptr, nullptr, &error)) {
        g_clear_error(&error);
        return child;
    }
    auto state = std::make_shared<ChildProcess::State>();
    state->pid = pid;
    // The watch owns a reference to the handle's state only; it reaps the
    // child and marks it ended, nothing else.
    auto* keep = new std::shared_ptr<ChildProcess::State>(state);
    state->watch = g_child_watch_add_full(
        G_PRIORITY_DEFAULT, pid,
        [](GPid p, gint status, gpointer data) {
            auto& s = **static_cast<std::shared_ptr<ChildProcess::State>*>(data);
            s.exited = true;
            s.status = status;
            s.watch = 0;
            g_spawn_close_pid(p);
        },
        keep, [](gpointer data) { delete static_cast<std::shared_ptr<ChildProcess::State>*>(data); });
    child.state_ = std::move(state);
    return child;
}

void runInBackground(const std::vector<std::string>& argv, std::function<void(bool started)> ended,
                     bool cLocale) {
    // The callback stays on the heap until the destroy notify of whichever source is used below
    // deletes it.
    auto* callback = new std::function<void(bool)>(std::move(ended));
    GPid pid = 0;
    GError* error = nullptr;
    bool started = false;
    if (!argv.empty()) {
        auto args = argvPointers(argv);
        gchar** environment = g_get_environ();
        if (cLocale) environment = g_environ_setenv(environment, "LC_ALL", "C", TRUE);
        started = g_spawn_async(nullptr, args.data(), environment,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                            G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, &pid, &error);
        g_strfreev(environment);
        g_clear_error(&error);
    }
    if (!started) {
        // Failure is reported from an idle source rather than at once, so `ended` always runs from
        // the loop and never before runInBackground returns.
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
