// Watching for a device file to come back.
//
// A DeviceWatch watches directories (such as /dev and /dev/serial/by-id)
// with the kernel's file notification on the event loop and calls its
// handler, from the loop, soon after something in them was created,
// removed or changed. A directory that does not exist yet (udev removes
// /dev/serial/by-id with the last adapter) is watched through its parent
// and itself once it appears. A slow timer calls the handler as well, for
// what notification cannot see (a network port, a change of permissions on
// a file system without notification). Nothing blocks and nothing polls in
// a busy loop; the handler decides whether the device is back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pk {

class DeviceWatch {
  public:
    // retryMs: the period of the slow timer, 0 for none.
    DeviceWatch(std::vector<std::string> directories, int retryMs, std::function<void()> handler);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // The directories watched by notification now (for tests).
    std::vector<std::string> watched() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pk
