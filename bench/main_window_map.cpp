// How soon the main window is on the screen after the program is started,
// against a bare GTK+ 2 window built by this benchmark, in the same run.
//
// The time runs from fork+exec to the MapNotify of the named top-level
// window on the root of the X display (watched with SubstructureNotifyMask;
// an Xvfb without window manager maps at once). The system programs port
// discovery runs are stubs on PATH: a fast terminal, and one that takes
// 0.5 s per call. The cases alternate run by run; medians are printed with
// their ratio to the bare window.
//
// Needs a display; without DISPLAY the program runs itself again under
// `xvfb-run -a`.
//
//   bench_main_window_map [RUNS [PROGRAM]]     (default 7, build/parlotek)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"

namespace {

using pk::bench::median;
using Clock = std::chrono::steady_clock;

std::string selfPath() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    return self;
}

int bareWindow(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(w), "Bare");
    gtk_window_set_default_size(GTK_WINDOW(w), 170, 190);
    g_signal_connect(w, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(w);
    gtk_main();
    return 0;
}

void writeStub(const std::string& dir, const std::string& name, const std::string& body) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

std::string stubDir(const std::string& base, const std::string& name, const std::string& xterm) {
    std::string dir = base + "/" + name;
    mkdir(dir.c_str(), 0755);
    writeStub(dir, "xterm", xterm);
    writeStub(dir, "dmesg", "true");
    writeStub(dir, "groups", "echo tester dialout");
    writeStub(dir, "sudo", "true");
    return dir;
}

// Milliseconds from exec to the map of a top-level window named `title`.
double timeMap(Display* dpy, const std::vector<std::string>& argv, const std::string& path, const std::string& home,
               const char* title) {
    XSync(dpy, True);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!path.empty()) setenv("PATH", (path + ":" + std::getenv("PATH")).c_str(), 1);
        if (!home.empty()) setenv("HOME", home.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    double ms = -1;
    while (ms < 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != MapNotify) continue;
        char* name = nullptr;
        if (XFetchName(dpy, e.xmap.window, &name) && name) {
            if (std::string(name) == title) ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            XFree(name);
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare") return bareWindow(argc - 1, argv + 1);
    const std::string self = selfPath();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (std::getenv("PK_BENCH_UNDER_XVFB")) return 1;
        setenv("PK_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x1024x24"), const_cast<char*>(self.c_str())};
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);

    const std::string dir = self.substr(0, self.rfind('/'));
    char base[] = "/tmp/pk-bench-map-XXXXXX";
    if (!mkdtemp(base)) return 1;
    const std::string fast = stubDir(base, "fast", "sh -c \"$2\"");
    const std::string slow = stubDir(base, "slow", "sleep 0.5; sh -c \"$2\"");
    // A second argument names another build of the program to time.
    const std::string program = argc > 2 ? argv[2] : dir + "/parlotek";

    std::vector<double> bare, fastRuns, slowRuns;
    for (int r = 0; r < runs; ++r) {
        bare.push_back(timeMap(dpy, {self, "--bare"}, "", "", "Bare"));
        fastRuns.push_back(timeMap(dpy, {program}, fast, base, "Parlotek"));
        slowRuns.push_back(timeMap(dpy, {program}, slow, base, "Parlotek"));
    }
    const double b = median(bare), f = median(fastRuns), s = median(slowRuns);
    std::printf("bare GTK+ 2 window:              %7.1f ms\n", b);
    std::printf("main window, fast terminal stub: %7.1f ms  (%.2fx the bare window)\n", f, f / b);
    std::printf("main window, 0.5 s terminal:     %7.1f ms  (%.2fx the bare window, %.2fx the fast case)\n", s, s / b,
                s / f);
    std::system((std::string("rm -rf '") + base + "'").c_str());
    XCloseDisplay(dpy);
    return 0;
}
