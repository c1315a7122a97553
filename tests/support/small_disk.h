// A small RAM disk (tmpfs) of a few kilobytes for tests of what happens when
// a disk is full or read-only. Mounting needs root (or CAP_SYS_ADMIN); where
// it is not possible, mounted() is false and reason() says why, so the test
// can skip with that reason.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace pk::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t kilobytes = 64) {
        gchar* dir = g_dir_make_tmp("parlotek-disk-XXXXXX", nullptr);
        if (!dir) {
            reason_ = "no temporary directory for the mount point";
            return;
        }
        path_ = std::string(dir) + "/";
        g_free(dir);
        if (geteuid() != 0) {
            reason_ = "mounting a small tmpfs needs root";
            return;
        }
        std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            reason_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) g_rmdir(path_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    // The mount point, ending with "/".
    const std::string& path() const { return path_; }

    // Fills the free space with a file "filler" until writing fails.
    void fill() {
        std::string block(1024, 'x');
        FILE* f = std::fopen((path_ + "filler").c_str(), "wb");
        if (!f) return;
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        // The last partial block may still be buffered; single bytes until full.
        std::fclose(f);
        f = std::fopen((path_ + "filler").c_str(), "ab");
        if (!f) return;
        setvbuf(f, nullptr, _IONBF, 0);
        while (std::fputc('x', f) != EOF) {
        }
        std::fclose(f);
    }

    // Makes the disk read-only (or writable again).
    bool setReadOnly(bool readOnly) {
        unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return mounted_ && ::mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
    }

private:
    std::string path_;
    std::string reason_;
    bool mounted_ = false;
};

} // namespace pk::test
