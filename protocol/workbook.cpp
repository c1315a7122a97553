#include "protocol/workbook.h"

#include "base/glib_text.h"
#include "base/text.h"

#include <glib.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <locale.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace pk {

namespace {

bool inLimits(int row, int column) {
    return row >= 0 && row < SheetMaxRows && column >= 0 && column < SheetMaxColumns;
}

void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// ---- Sheet --------------------------------------------------------------------

Sheet::Cell* Sheet::cellFor(int row, int column) {
    if (!inLimits(row, column)) return nullptr;
    if (row >= rowCount()) rows_.resize(static_cast<std::size_t>(row) + 1);
    std::vector<Cell>& cells = rows_[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(column) + 1);
    return &cells[static_cast<std::size_t>(column)];
}

const Sheet::Cell* Sheet::find(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return nullptr;
    const std::vector<Cell>& cells = rows_[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(cells.size())) return nullptr;
    return &cells[static_cast<std::size_t>(column)];
}

void Sheet::release(Cell& cell) {
    if (cell.type == CellType::Empty) return;
    if (cell.type == CellType::Text) poolGarbage_ += cell.length;
    cell.type = CellType::Empty;
    --cellCount_;
}

bool Sheet::setNumber(int row, int column, double value) {
    if (!std::isfinite(value)) return setText(row, column, formatNumber(value));
    Cell* cell = cellFor(row, column);
    if (!cell) return false;
    release(*cell);
    cell->type = CellType::Number;
    cell->value = value;
    ++cellCount_;
    return true;
}

bool Sheet::setTime(int row, int column, const SheetTime& time) {
    Cell* cell = cellFor(row, column);
    if (!cell) return false;
    release(*cell);
    cell->type = CellType::Time;
    cell->value = sheetSerialDate(time);
    ++cellCount_;
    return true;
}

bool Sheet::setText(int row, int column, std::string_view latin9) {
    Cell* cell = cellFor(row, column);
    if (!cell) return false;
    release(*cell);
    if (latin9.size() > SheetMaxTextLength) latin9 = latin9.substr(0, SheetMaxTextLength);
    // Replaced texts stay in the pool until they make up half of it.
    if (poolGarbage_ > (1u << 20) && poolGarbage_ > pool_.size() / 2) compactPool();
    cell->type = CellType::Text;
    cell->offset = pool_.size();
    cell->length = static_cast<std::uint32_t>(latin9.size());
    pool_.append(latin9);
    ++cellCount_;
    return true;
}

void Sheet::compactPool() {
    std::string compacted;
    compacted.reserve(pool_.size() - poolGarbage_);
    for (std::vector<Cell>& cells : rows_)
        for (Cell& cell : cells)
            if (cell.type == CellType::Text) {
                std::uint64_t offset = compacted.size();
                compacted.append(pool_, cell.offset, cell.length);
                cell.offset = offset;
            }
    pool_ = std::move(compacted);
    poolGarbage_ = 0;
}

Sheet::CellType Sheet::type(int row, int column) const {
    const Cell* cell = find(row, column);
    return cell ? cell->type : CellType::Empty;
}

double Sheet::number(int row, int column) const {
    const Cell* cell = find(row, column);
    return cell && (cell->type == CellType::Number || cell->type == CellType::Time) ? cell->value : 0;
}

std::string Sheet::text(int row, int column) const {
    const Cell* cell = find(row, column);
    if (!cell || cell->type != CellType::Text) return {};
    return pool_.substr(cell->offset, cell->length);
}

int Sheet::columnCount(int row) const {
    if (row < 0 || row >= rowCount()) return 0;
    return static_cast<int>(rows_[static_cast<std::size_t>(row)].size());
}

int Sheet::nextFreeRow() const {
    for (int r = rowCount() - 1; r >= 0; --r)
        for (const Cell& cell : rows_[static_cast<std::size_t>(r)])
            if (cell.type != CellType::Empty) return r + 1;
    return 0;
}

void Sheet::clear() {
    rows_.clear();
    pool_.clear();
    poolGarbage_ = 0;
    cellCount_ = 0;
}

double sheetSerialDate(const SheetTime& t) {
    if (!g_date_valid_dmy(static_cast<GDateDay>(t.day), static_cast<GDateMonth>(t.month),
                          static_cast<GDateYear>(t.year)))
        return 0;
    GDate* date = g_date_new_dmy(static_cast<GDateDay>(t.day), static_cast<GDateMonth>(t.month),
                                 static_cast<GDateYear>(t.year));
    GDate* epoch = g_date_new_dmy(30, G_DATE_DECEMBER, 1899);
    double days = g_date_days_between(epoch, date);
    g_date_free(date);
    g_date_free(epoch);
    return days + (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
}

// ---- the file -----------------------------------------------------------------

namespace {

// The library prints numbers with the C library's formatting, which
// follows the locale: under a German locale 0.7 would become "0,7" in the
// file, which no reader accepts. The numbers are printed in the "C"
// locale, for this thread only, while the workbook is written.
class CNumericLocale {
public:
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (c_) previous_ = uselocale(c_);
    }
    ~CNumericLocale() {
        if (!c_) return;
        uselocale(previous_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

} // namespace

} // namespace pk

// The library packs the workbook's parts with minizip at zlib's default
// level, and this version of it has no option for the level. Deflating the
// XML of a full table at that level takes about two thirds of the write
// (some 1.4 s of processor time for 65535 x 24 cells); the fastest level
// takes a quarter of that for a file about a third larger. The program's
// own definition of minizip's entry takes the library's calls (the
// executable's symbols come first for the dynamic linker) and passes them
// on with the fastest level. Should the library ever pack in another way,
// the workbooks are only packed tighter and written more slowly.
extern "C" int zipOpenNewFileInZip4_64(void* file, const char* filename, const void* info, const void* localExtra,
                                       unsigned localExtraSize, const void* globalExtra, unsigned globalExtraSize,
                                       const char* comment, int method, int level, int raw, int windowBits,
                                       int memLevel, int strategy, const char* password, unsigned long crc,
                                       unsigned long versionMadeBy, unsigned long flagBase, int zip64) {
    using Open = int (*)(void*, const char*, const void*, const void*, unsigned, const void*, unsigned,
                         const char*, int, int, int, int, int, int, const char*, unsigned long, unsigned long,
                         unsigned long, int);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!next) return -102; // minizip's ZIP_PARAMERROR: the library reports the write as failed
    if (method == Z_DEFLATED) level = Z_BEST_SPEED;
    return next(file, filename, info, localExtra, localExtraSize, globalExtra, globalExtraSize, comment, method,
                level, raw, windowBits, memLevel, strategy, password, crc, versionMadeBy, flagBase, zip64);
}

namespace pk {

namespace {

// The temporary file a workbook is written to before it replaces the
// target. It lies in the target's directory, so that the rename stays on
// one file system. Where the file system allows, it has no name at all
// while it is written (O_TMPFILE): a crash or a kill -9 leaves nothing
// behind. Only when it is complete does it get a hidden name, for the
// moment before the rename. Elsewhere (vfat on a USB stick, some network
// file systems) it has that hidden name from the start.
//
// Either way the writer holds a lock on the file for as long as it exists
// under its name; the names start with XlsxTemporaryPrefix. A write into a
// directory first removes the files of that form nobody holds a lock on:
// what a killed writer left there. Locks end with their process however it
// ends, and do not mistake a reused process id for the writer.
class WorkbookTemporary {
public:
    explicit WorkbookTemporary(const std::string& target) : directory_(directoryOf(target)) {}
    ~WorkbookTemporary() {
        if (!named_.empty()) ::unlink(named_.c_str());
        if (fd_ >= 0) ::close(fd_);
    }
    WorkbookTemporary(const WorkbookTemporary&) = delete;
    WorkbookTemporary& operator=(const WorkbookTemporary&) = delete;

    // Creates the file; the error number on failure.
    int create() {
        if (anonymousTemporaries) {
            fd_ = ::open(directory_.empty() ? "." : directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                path_ = "/proc/self/fd/" + std::to_string(fd_);
                if (::access(path_.c_str(), W_OK) == 0) return 0;
                ::close(fd_); // no /proc: a name after all
                fd_ = -1;
            }
        }
        int error = createNamed();
        path_ = named_;
        return error;
    }

    // Where the library writes the workbook.
    const std::string& path() const { return path_; }

    // Makes the complete file the target, with the permissions of a new
    // file; the error number on failure.
    int replace(const std::string& target) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd_, 0666 & ~mask) != 0 || ::fsync(fd_) != 0) return errno;
        if (named_.empty()) {
            // The name it gets for the rename, locked before it is given.
            if (::flock(fd_, LOCK_EX) != 0) return errno;
            for (int attempt = 0; named_.empty(); ++attempt) {
                std::string name = temporaryName();
                if (::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    named_ = name;
                else if (errno != EEXIST || attempt >= 100)
                    return errno;
            }
        }
        if (::rename(named_.c_str(), target.c_str()) != 0) return errno;
        named_.clear();
        return 0;
    }

private:
    std::string temporaryName() const {
        GlibText suffix(g_strdup_printf("%08x", g_random_int()));
        return directory_ + XlsxTemporaryPrefix + suffix.str();
    }

    int createNamed() {
        for (int attempt = 0;; ++attempt) {
            std::string name = temporaryName();
            int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
            if (fd < 0) {
                if (errno != EEXIST || attempt >= 100) return errno;
                continue;
            }
            // A cleaner may have taken the new file for a stale one between
            // its creation and the lock: then it is gone, and the next name
            // is tried.
            struct stat opened {}, named {};
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 && ::stat(name.c_str(), &named) == 0 &&
                opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
                fd_ = fd;
                named_ = name;
                return 0;
            }
            ::close(fd);
            if (attempt >= 100) return EAGAIN;
        }
    }

    std::string directory_;
    std::string path_;  // where the library writes
    std::string named_; // the file's name in the directory, while it has one
    int fd_ = -1;
};

} // namespace

bool anonymousTemporaries = true;

void removeStaleTemporaries(const std::string& directory) {
    const std::string dir = directory.empty() ? std::string(".") : directory;
    GDir* listing = g_dir_open(dir.c_str(), 0, nullptr);
    if (!listing) return;
    while (const char* name = g_dir_read_name(listing)) {
        if (!std::string_view(name).starts_with(XlsxTemporaryPrefix)) continue;
        const std::string path = dir + "/" + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        // Unlocked: its writer has ended. Still the same file: not renamed
        // over a target or replaced meanwhile.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlink(path.c_str());
        ::close(fd);
    }
    g_dir_close(listing);
}

XlsxResult writeXlsx(const std::string& path, const Sheet& sheet) {
    CNumericLocale numbers;
    XlsxResult result;
    const std::string directory = directoryOf(path);
    removeStaleTemporaries(directory);
    WorkbookTemporary temporary(path);
    if (int failure = temporary.create()) {
        result.error = std::string("cannot create a file in ") + (directory.empty() ? "." : directory) + ": " +
                       std::strerror(failure);
        return result;
    }

    lxw_workbook_options options{};
    options.constant_memory = 1; // rows go to the file as they are written
    std::string tmpdir = directory.empty() ? std::string("./") : directory;
    options.tmpdir = tmpdir.data();
    lxw_workbook* workbook = workbook_new_opt(temporary.path().c_str(), &options);
    if (!workbook) {
        result.error = "cannot start the workbook " + path;
        return result;
    }
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, "Tabelle1");
    lxw_format* timeFormat = workbook_add_format(workbook);
    format_set_num_format(timeFormat, "yyyy-mm-dd hh:mm:ss.000");

    lxw_error error = LXW_NO_ERROR;
    std::string utf8;
    for (int r = 0; r < sheet.rowCount() && error == LXW_NO_ERROR; ++r) {
        const int columns = sheet.columnCount(r);
        for (int c = 0; c < columns && error == LXW_NO_ERROR; ++c) {
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            switch (sheet.type(r, c)) {
            case Sheet::CellType::Number:
                error = worksheet_write_number(worksheet, row, column, sheet.number(r, c), nullptr);
                break;
            case Sheet::CellType::Time:
                error = worksheet_write_number(worksheet, row, column, sheet.number(r, c), timeFormat);
                break;
            case Sheet::CellType::Text: {
                utf8 = toUtf8(sheet.text(r, c));
                // The text of a cell is a C string for the library.
                if (utf8.find('\0') != std::string::npos) utf8 = replaceAll(utf8, std::string_view("\0", 1), "");
                // A text cut at the limit may end inside a character; the
                // library counts characters, not bytes.
                if (!utf8.empty()) error = worksheet_write_string(worksheet, row, column, utf8.c_str(), nullptr);
                break;
            }
            case Sheet::CellType::Empty: break;
            }
        }
    }
    lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR) {
        result.error = "cannot write the workbook " + path + ": " + lxw_strerror(error);
        return result;
    }
    if (int failure = temporary.replace(path)) {
        result.error = "cannot write the workbook " + path + ": " + std::strerror(failure);
        return result;
    }
    syncDirectory(directory);
    result.ok = true;
    return result;
}

} // namespace pk
