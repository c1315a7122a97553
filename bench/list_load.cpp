// Loading a long program or command list into its window, against the core
// doing the same without a window, in the same benchmark run.
//
// Each measurement runs in a process of its own (forked), so its peak
// memory (VmHWM) belongs to it alone:
//   core: the App with a scripted front end, as parlotek-run has it: the
//         file is loaded (read, parsed, put into the list); a program is
//         then checked as a run's first step checks it.
//   GUI:  the App with the real window shown; the time runs from the load
//         until the list has been drawn (the last expose of the list), the
//         window showing the loaded rows.
// Both with 10 and with 100 000 lines. For the command list the window then
// sorts by "Kommando:", restores the unsorted order and clears the list,
// each timed until drawn; the core does the same.
//
// Printed, medians over the runs: the times, what 100 000 lines cost the
// GUI more than 10 do, as a multiple of the core's time for 100 000 lines
// (the aim is at most 2), and the peak memory 100 000 lines add in the GUI
// and in the core (the aim: the GUI's at most 15 MiB above the core's).
//
// Needs a display; without DISPLAY the program runs itself again under
// `xvfb-run -a`.
//
//   bench_list_load [RUNS [LINES]]     (default 3, 100000)
#include "app/app.h"
#include "bench/bench_common.h"
#include "lists/command_list_actions.h"
#include "lists/list_files.h"
#include "lists/view/command_list_window.h"
#include "lists/view/program_window.h"
#include "run/prepare.h"
#include "start/startup.h"
#include "tests/support/fake_frontend.h"
#include "ui/gtk_frontend.h"

#include <gtk/gtk.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using pk::bench::median;

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A step's wall time until done (for the GUI: until drawn) and the CPU time
// the process used meanwhile, s.
struct Step {
    double wall = 0, cpu = 0;
};

// What one process measured: load (for the core with the check of a
// program), sort, restore, clear (the command list only), the check alone
// (the core's program), and the peak memory (KiB) once the file was loaded.
struct Figures {
    Step load, sort, restore, clear, check;
    double hwm = 0;
};

double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Times a step of the core.
template <typename F> Step timed(F&& f) {
    double w = now(), c = cpuNow();
    f();
    return {now() - w, cpuNow() - c};
}

// A program of varied lines whose placeholders all have their parameters.
void writeProgram(const std::string& path, int lines) {
    std::ofstream out(path);
    for (int i = 0; i < lines; ++i) {
        switch (i % 6) {
        case 0: out << "0\tVOLT <f>\t100\t" << (i % 1000) * 0.005 << "\n"; break;
        case 1: out << "1\tMEAS:VOLT:DC?\t100\t\n"; break;
        case 2: out << "11\tComment: <s>\t10\tMessung Nr. " << i << "\n"; break;
        case 3: out << "0\tSENS:VOLT:RANG <f>;:SENS:AVER <i>\t50\t" << (i % 7) * 10 << ";" << i % 64 << "\n"; break;
        case 4: out << "1\tSYST:ERR?\t" << 20 + i % 50 << "\t\n"; break;
        default: out << "0\t*CLS\t10\t\n"; break;
        }
    }
}

void writeCommandList(const std::string& path, int lines) {
    std::ofstream out(path);
    for (int i = 0; i < lines; ++i) {
        // Commands that do not arrive sorted, so sorting moves rows.
        int k = (i * 7919) % lines;
        out << (i % 2) << "\tCONF" << k << ":VOLT <f>\t" << 10 * (i % 20) << "\tBefehl " << k
            << " stellt die Spannung ein\n";
    }
}

void pumpUntilQuiet(double quiet) {
    double last = now();
    while (now() - last < quiet) {
        if (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
            last = now();
        } else {
            g_usleep(500);
        }
    }
}

// The end of the list's last drawing.
double lastExpose = 0;

double lastExposeCpu = 0;

// Times a step of the GUI until the list is drawn: the time from the start
// to the end of the last drawing of the list (0 when nothing was drawn).
template <typename F> Step drawn(F&& f) {
    lastExpose = 0;
    double w = now(), c = cpuNow();
    f();
    pumpUntilQuiet(0.3);
    if (lastExpose <= w) return {};
    return {lastExpose - w, lastExposeCpu - c};
}

Figures coreRun(bool commands, const std::string& path) {
    pk::test::FakeFrontend ui;
    pk::EventLoop loop;
    pk::App app(ui, loop);
    ui.openAll();
    Figures f;
    if (commands) {
        f.load = timed([&] { pk::loadCommandListFile(app, path); });
        f.hwm = pk::bench::statusKiB("VmHWM");
        f.sort = timed([&] { pk::sortCommandList(app, pk::CommandList::ColCommand); });
        f.restore = timed([&] { pk::restoreCommandOrder(app); });
        f.clear = timed([&] { pk::clearCommandList(app); });
    } else {
        f.load = timed([&] { pk::loadProgramFile(app, path); });
        f.hwm = pk::bench::statusKiB("VmHWM");
        f.check = timed([&] { pk::prepareLines(app.prepareContext(), false, -1); });
    }
    return f;
}

Figures guiRun(bool commands, const std::string& path) {
    pk::EventLoop loop;
    pk::ui::GtkFrontend ui(loop);
    pk::App app(ui, loop);
    ui.registerWindow(pk::WindowId::CommandListWindow, [&app] { return std::make_unique<pk::CommandListWindow>(app); },
                      true);
    ui.registerWindow(pk::WindowId::ProgramWindow, [&app] { return std::make_unique<pk::ProgramWindow>(app); }, true);
    pk::installRoutes(app);
    const pk::WindowId id = commands ? pk::WindowId::CommandListWindow : pk::WindowId::ProgramWindow;
    ui.toggleWindow(id);
    ui.placeWindow(id, 50, 50, 800, 600);
    pumpUntilQuiet(0.3);
    auto* window = static_cast<pk::listview::ListWindow*>(ui.view(id));
    // The end of a drawing: the first idle moment after its expose (the
    // list's own handler may end the signal's emission).
    g_signal_connect(window->list().treeView(), "expose-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         g_idle_add_full(GDK_PRIORITY_REDRAW + 1, [](gpointer) -> gboolean {
                             lastExpose = now();
                             lastExposeCpu = cpuNow();
                             return FALSE;
                         }, nullptr, nullptr);
                         return FALSE;
                     }),
                     nullptr);
    Figures f;
    f.load = drawn([&] {
        if (commands) pk::loadCommandListFile(app, path);
        else pk::loadProgramFile(app, path);
    });
    f.hwm = pk::bench::statusKiB("VmHWM");
    if (commands) {
        f.sort = drawn([&] { pk::sortCommandList(app, pk::CommandList::ColCommand); });
        f.restore = drawn([&] { pk::restoreCommandOrder(app); });
        f.clear = drawn([&] { pk::clearCommandList(app); });
    }
    ui.destroyAll();
    return f;
}

// Runs one measurement in a child process.
Figures measured(bool gui, bool commands, const std::string& path, int argc, char** argv) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (gui && !gtk_init_check(&argc, &argv)) _exit(1);
        Figures f = gui ? guiRun(commands, path) : coreRun(commands, path);
        if (write(fds[1], &f, sizeof f) != sizeof f) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Figures f;
    ssize_t n = read(fds[0], &f, sizeof f);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n != sizeof f) {
        std::fprintf(stderr, "a measurement failed\n");
        std::exit(1);
    }
    return f;
}

// The figures of one kind of measurement over the runs.
struct Series {
    std::vector<Figures> runs;
    double wall(Step Figures::*step) const { return pick(step, &Step::wall); }
    double cpu(Step Figures::*step) const { return pick(step, &Step::cpu); }
    double mib() const {
        std::vector<double> v;
        for (const Figures& f : runs) v.push_back(f.hwm / 1024);
        return median(v);
    }

private:
    double pick(Step Figures::*step, double Step::*what) const {
        std::vector<double> v;
        for (const Figures& f : runs) v.push_back((f.*step).*what);
        return median(v);
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return pk::bench::rerunUnderXvfb(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int lines = argc > 2 ? std::max(100, std::atoi(argv[2])) : 100000;
    char tmpl[] = "/tmp/pk-bench-load-XXXXXX";
    const std::string work = mkdtemp(tmpl);
    const std::array<int, 2> sizes{10, lines};

    for (bool commands : {false, true}) {
        std::array<std::string, 2> files;
        for (int s = 0; s < 2; ++s) {
            files[s] = work + "/" + std::to_string(sizes[s]) + (commands ? ".cml" : ".run");
            if (commands) writeCommandList(files[s], sizes[s]);
            else writeProgram(files[s], sizes[s]);
        }
        // [gui][size]
        Series series[2][2];
        for (int r = 0; r < runs; ++r)
            for (int s = 0; s < 2; ++s)
                for (int gui = 0; gui < 2; ++gui) series[gui][s].runs.push_back(measured(gui, commands, files[s], argc, argv));

        const Series &core10 = series[0][0], &core = series[0][1], &gui10 = series[1][0], &gui = series[1][1];
        std::printf("%s, %d and %d lines, medians of %d runs (wall time, in brackets CPU time):\n",
                    commands ? "command list" : "program", sizes[0], sizes[1], runs);
        // The core's load of a program is compared with the check included,
        // as parlotek-run loads and checks before it runs.
        auto coreLoad = [&](const Series& x, double Step::*what) {
            return (x.*(what == &Step::wall ? &Series::wall : &Series::cpu))(&Figures::load) +
                   (x.*(what == &Step::wall ? &Series::wall : &Series::cpu))(&Figures::check);
        };
        std::printf("  core, %-15s %8.1f ms (%6.1f) / %8.1f ms (%6.1f)   peak %6.1f / %6.1f MiB\n",
                    commands ? "load:" : "load and check:", coreLoad(core10, &Step::wall) * 1e3,
                    coreLoad(core10, &Step::cpu) * 1e3, coreLoad(core, &Step::wall) * 1e3,
                    coreLoad(core, &Step::cpu) * 1e3, core10.mib(), core.mib());
        std::printf("  GUI, %-15s %8.1f ms (%6.1f) / %8.1f ms (%6.1f)   peak %6.1f / %6.1f MiB\n", "load, drawn:",
                    gui10.wall(&Figures::load) * 1e3, gui10.cpu(&Figures::load) * 1e3, gui.wall(&Figures::load) * 1e3,
                    gui.cpu(&Figures::load) * 1e3, gui10.mib(), gui.mib());
        const double moreWall = gui.wall(&Figures::load) - gui10.wall(&Figures::load);
        const double moreCpu = gui.cpu(&Figures::load) - gui10.cpu(&Figures::load);
        std::printf("  %d lines cost the GUI %.1f ms (%.1f) more than %d: %.2fx (%.2fx) the core's\n", sizes[1],
                    moreWall * 1e3, moreCpu * 1e3, sizes[0], moreWall / coreLoad(core, &Step::wall),
                    moreCpu / coreLoad(core, &Step::cpu));
        const double guiMem = gui.mib() - gui10.mib(), coreMem = core.mib() - core10.mib();
        std::printf("  peak memory for %d lines: GUI +%.1f MiB, core +%.1f MiB (the GUI %+.1f MiB over the core)\n",
                    sizes[1], guiMem, coreMem, guiMem - coreMem);
        if (commands) {
            // Each against the same step on 10 lines, as the load: what the
            // window does anyway (a frame's wait before drawing) is not
            // counted.
            for (auto [name, step] : {std::pair{"sort", &Figures::sort}, std::pair{"restore", &Figures::restore},
                                      std::pair{"clear", &Figures::clear}}) {
                const double w = gui.wall(step) - gui10.wall(step), c = gui.cpu(step) - gui10.cpu(step);
                std::printf("  %-8s %d lines: core %7.1f ms (%6.1f); GUI until drawn %7.1f ms (%6.1f), %.1f ms "
                            "(%.1f) more than for %d: %.2fx (%.2fx) the core's\n",
                            name, sizes[1], core.wall(step) * 1e3, core.cpu(step) * 1e3, gui.wall(step) * 1e3,
                            gui.cpu(step) * 1e3, w * 1e3, c * 1e3, sizes[0], w / std::max(core.wall(step), 1e-6),
                            c / std::max(core.cpu(step), 1e-6));
            }
        }
    }
    std::system(("rm -rf '" + work + "'").c_str());
    return 0;
}
