#include "base/process.h"
#include "tests/support/pty.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace pk {
namespace {

// Runs the default main context until `done` or about five seconds passed.
template <typename Done> bool pumpUntil(Done done) {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return done();
}

// A process that is gone for good, not even a zombie: signal 0 fails.
bool gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Ended: gone, or a zombie waiting for a parent that is not this process.
bool ended(int pid) {
    if (gone(pid)) return true;
    gchar* stat = nullptr;
    if (!g_file_get_contents(("/proc/" + std::to_string(pid) + "/stat").c_str(), &stat, nullptr, nullptr))
        return true;
    std::string text = stat;
    g_free(stat);
    std::size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z';
}

TEST(ChildProcesses, EndedChildrenAreReapedByTheEventLoop) {
    // A child killed from outside, with the handle kept and with it dropped.
    ChildProcess kept = startProcess({"sleep", "30"});
    ChildProcess dropped = startProcess({"sleep", "30"});
    ASSERT_TRUE(kept.running());
    ASSERT_TRUE(dropped.running());
    const int keptPid = kept.pid(), droppedPid = dropped.pid();
    dropped.release();
    ::kill(keptPid, SIGKILL);
    ::kill(droppedPid, SIGKILL);
    EXPECT_TRUE(pumpUntil([&] { return !kept.running() && gone(droppedPid); }));
    EXPECT_TRUE(gone(keptPid));
    EXPECT_EQ(kept.stop(), SIGKILL); // the wait status it ended with

    // The simulated instrument, killed while the program goes on.
    test::SimProcess sim;
    ASSERT_TRUE(sim.ok());
    const int simPid = sim.pid();
    ::kill(simPid, SIGKILL);
    EXPECT_TRUE(pumpUntil([&] { return !sim.running(); }));
    EXPECT_TRUE(gone(simPid)) << "parlotek-sim stayed a zombie";

    // stop() waits without the event loop and leaves nothing behind.
    ChildProcess child = startProcess({"sleep", "30"});
    const int pid = child.pid();
    int status = child.stop();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(gone(pid));
    EXPECT_FALSE(child.running());
    g_main_context_iteration(nullptr, FALSE);
}

TEST(ChildProcesses, OutputThatIsParsedComesInTheCLocale) {
    g_setenv("LANG", "de_DE.UTF-8", TRUE);
    ProcessResult result = runAndWait({"sh", "-c", "echo \"$LC_ALL\"; exit 3"});
    g_unsetenv("LANG");
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, "C\n");
}

// A program run in the background writes what the program reads in the C
// locale; one the user talks to (sudo's password prompt) keeps the user's.
TEST(ChildProcesses, BackgroundProgramsRunInTheCLocaleUnlessTheUserReadsThem) {
    gchar* dir = g_dir_make_tmp("pk-locale-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    const std::string file = std::string(dir) + "/locale";
    const char* before = g_getenv("LC_ALL");
    const std::string saved = before ? before : "";
    g_setenv("LC_ALL", "de_DE.UTF-8", TRUE);
    for (bool cLocale : {true, false}) {
        bool ended = false;
        runInBackground({"sh", "-c", "printf %s \"$LC_ALL\" > '" + file + "'"}, [&](bool) { ended = true; },
                        cLocale);
        ASSERT_TRUE(pumpUntil([&] { return ended; }));
        gchar* content = nullptr;
        ASSERT_TRUE(g_file_get_contents(file.c_str(), &content, nullptr, nullptr));
        EXPECT_STREQ(content, cLocale ? "C" : "de_DE.UTF-8");
        g_free(content);
    }
    if (before) g_setenv("LC_ALL", saved.c_str(), TRUE);
    else g_unsetenv("LC_ALL");
    g_remove(file.c_str());
    g_rmdir(dir);
    g_free(dir);
}

TEST(ChildProcesses, AChildStartedToEndWithItsParentDoes) {
    // A parent that starts the child and then dies abruptly.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        StartOptions options;
        options.endWithParent = true;
        ChildProcess child = startProcess({"sleep", "30"}, options);
        int pid = child.pid();
        (void)!write(fds[1], &pid, sizeof pid);
        ::kill(getpid(), SIGKILL);
    }
    close(fds[1]);
    int child = 0;
    ASSERT_EQ(read(fds[0], &child, sizeof child), ssize_t(sizeof child));
    close(fds[0]);
    int status = 0;
    waitpid(parent, &status, 0);
    ASSERT_GT(child, 0);
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!ended(child) && g_get_monotonic_time() < end) g_usleep(10000);
    EXPECT_TRUE(ended(child)) << "the child outlived its parent";
    if (!ended(child)) ::kill(child, SIGKILL);
}

} // namespace
} // namespace pk
