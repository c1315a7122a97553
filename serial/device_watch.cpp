/*
 * Impl holds the directory list, the handler and one GIO directory monitor per watched path. The
 * constructor arms the monitors and may start a repeating timer; both the monitors' "changed"
 * signal and the timer go through changed(), which schedules a single idle callback. That callback
 * arms again, picking up directories that have appeared meanwhile, and then calls the handler.
 * Destroying the DeviceWatch destroys Impl, which removes its sources and disconnects and cancels
 * its monitors.
 */
#include "serial/device_watch.h"

#include "base/glib_text.h"

#include <gio/gio.h>

#include <algorithm>
#include <map>

namespace pk {

struct DeviceWatch::Impl {
    std::vector<std::string> directories;
    std::function<void()> handler;
    std::map<std::string, GFileMonitor*> monitors;
    guint retrySource = 0;
    guint idleSource = 0;

    ~Impl() {
        // The pending sources and signal handlers carry this Impl's pointer, so they are removed
        // before it is freed.
        if (retrySource) g_source_remove(retrySource);
        if (idleSource) g_source_remove(idleSource);
        for (auto& [path, monitor] : monitors) {
            g_signal_handlers_disconnect_by_data(monitor, this);
            g_file_monitor_cancel(monitor);
            g_object_unref(monitor);
        }
    }

    static std::string parentOf(const std::string& path) {
        return GlibText(g_path_get_dirname(path.c_str())).str();
    }

    void watch(const std::string& directory) {
        // The map is keyed by path, so arming again never monitors a directory twice.
        if (monitors.count(directory)) return;
        GFile* file = g_file_new_for_path(directory.c_str());
        GFileMonitor* monitor = g_file_monitor_directory(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
        g_object_unref(file);
        // A directory that cannot be monitored is left out; the next arm tries it again.
        if (!monitor) return;
        g_signal_connect(monitor, "changed", G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent,
                                                          gpointer self) { static_cast<Impl*>(self)->changed(); }),
                         this);
        monitors.emplace(directory, monitor);
    }

    // Watches every directory that exists, and the nearest existing parent
    // of one that does not.
    void arm() {
        for (const std::string& directory : directories) {
            std::string dir = directory;
            while (!g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR) && dir.size() > 1) dir = parentOf(dir);
            watch(dir);
        }
    }

    // Coalesces a burst of notifications (udev makes a node, then its links)
    // into one call of the handler.
    void changed() {
        // A call already pending takes up every further notification until it runs.
        if (idleSource) return;
        idleSource = g_idle_add(
            [](gpointer self) -> gboolean {
                auto* impl = static_cast<Impl*>(self);
                // Cleared before the handler runs, so a change during the handler schedules a new
                // call.
                impl->idleSource = 0;
                impl->arm();
                // The handler may end the watch.
                std::function<void()> handler = impl->handler;
                handler();
                return G_SOURCE_REMOVE;
            },
            this);
    }
};

DeviceWatch::DeviceWatch(std::vector<std::string> directories, int retryMs, std::function<void()> handler)
    : impl_(std::make_unique<Impl>()) {
    impl_->directories = std::move(directories);
    impl_->handler = std::move(handler);
    impl_->arm();
    // The timer goes through changed() too, so a tick during a burst of notifications adds no
    // extra call.
    if (retryMs > 0)
        impl_->retrySource = g_timeout_add(
            guint(retryMs),
            [](gpointer self) -> gboolean {
                static_cast<Impl*>(self)->changed();
                return G_SOURCE_CONTINUE;
            },
            impl_.get());
}

DeviceWatch::~DeviceWatch() = default;

std::vector<std::string> DeviceWatch::watched() const {
    std::vector<std::string> paths;
    // The keys are the directories actually monitored, which may be parents of those asked for.
    for (const auto& [path, monitor] : impl_->monitors) paths.push_back(path);
    return paths;
}

} // namespace pk
