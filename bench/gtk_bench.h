// For benchmarks that draw with GTK.
#pragma once

#include "bench/bench_common.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace pk::bench {

// Opens the display, or runs the benchmark again under its own virtual X
// server when there is none. -1 when the display is open; otherwise the
// exit status for main to return.
inline int openDisplay(int& argc, char**& argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return rerunUnderXvfb(argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "cannot open the display %s\n", display);
        return 1;
    }
    return -1;
}

} // namespace pk::bench
