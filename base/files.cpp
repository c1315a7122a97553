#include "base/files.h"

#include "base/glib_text.h"
#include "base/text.h"

#include <glib.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pk {

int confirmOverwrite(Frontend& ui, WindowId owner, std::string_view path) {
    struct stat info {};
    if (path.empty() || lstat(std::string(path).c_str(), &info) != 0) return OverwriteNotAsked;
    return ui.showMessage(owner, "Parlotek", "Datei existiert bereits!\nÜberschreiben?"_l9, IconQuestion,
                              ButtonsYesNo);
}

std::string withExtension(std::string path, std::string_view extension) {
    std::string_view tail = std::string_view(path).substr(path.size() >= 4 ? path.size() - 4 : 0);
    if (toLower(tail) != extension) path += extension;
    return path;
}

namespace {

// Writes all bytes, going on after interruptions and partial writes.
int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes into an existing file that is not a regular file (a device, a pipe).
int writeInPlace(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    int error = writeAll(fd, text);
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// The file a path stands for: a symbolic link is followed, so the link stays
// and its target gets the new content. A dangling link gives its target's
// path, which is then created.
std::string targetOf(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
        GlibText link(g_file_read_link(target.c_str(), nullptr));
        if (!link) return target;
        std::string next = link.str();
        if (!next.starts_with("/")) next = directoryOf(target) + next;
        target = next;
    }
    return target;
}

} // namespace

int replaceFile(const std::string& path, std::string_view text) {
    if (path.empty()) return ENOENT;
    const std::string target = targetOf(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return EISDIR;
    if (exists && !S_ISREG(old.st_mode)) return writeInPlace(target, text);

    // The new file sits beside the old one (a rename works only within one
    // file system), hidden, with a name no other writer uses.
    std::string directory = directoryOf(target);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        GlibText suffix(g_strdup_printf(".%d.%08x.tmp", static_cast<int>(::getpid()), g_random_int()));
        temporary = directory + "." + fileNameOf(target) + suffix.str();
        // 0666 less the umask, as for any new file; an old file's mode follows.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) return errno;
    }

    int error = 0;
    if (exists) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not allowed to give the file away: keep at least the group.
            (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    }
    if (error == 0) error = writeAll(fd, text);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Make the rename itself durable; a file system that cannot sync a
    // directory has still got the whole new file.
    int dir = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return 0;
}

bool writeWholeFile(const std::string& path, std::string_view text) { return replaceFile(path, text) == 0; }

std::string fileErrorText(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC: return "kein Speicherplatz mehr auf dem Datenträger"_l9;
    case EDQUOT: return "Speicherplatz-Kontingent erschöpft"_l9;
    case EACCES:
    case EPERM: return "Zugriff verweigert";
    case EROFS: return "Datenträger ist schreibgeschützt"_l9;
    case ENOENT: return "Datei oder Verzeichnis nicht vorhanden";
    case ENOTDIR: return "ein Teil des Pfads ist kein Verzeichnis";
    case EISDIR: return "ist ein Verzeichnis";
    case EIO: return "Ein-/Ausgabefehler";
    case EBUSY: return "Gerät oder Datei belegt";
    case ENAMETOOLONG: return "Name zu lang";
    case ENXIO:
    case ENODEV: return "Gerät nicht vorhanden";
    case ENOTTY: return "kein serielles Gerät";
    case EFBIG: return "Datei zu groß"_l9;
    case 0: return {};
    default: return fromUtf8(g_strerror(errorNumber));
    }
}

bool readWholeFile(const std::string& path, std::string& data) {
    GlibText contents;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), contents.out(), &length, nullptr)) return false;
    data.assign(contents.get(), length);
    return true;
}

} // namespace pk
