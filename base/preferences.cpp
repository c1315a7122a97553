/*
 * Reads preference files into lists of sections and entries, and builds new files as text that is
 * written out in one go. A file stays in one mode, set by how it was made. parse and open fill
 * sections_ for lookups. create sets writing_, the write calls append to out_, and close passes
 * the text to writeFileReplacing. In both modes selectSection comes first: lookups search only the
 * current section, and written keys land under the last header.
 */
#include "base/preferences.h"

#include "base/files.h"
#include "base/glib_text.h"
#include "base/text.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <climits>
#include <cstdint>
#include <sys/stat.h>

namespace pk {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view dropTrailingBlanks(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

// A decimal number at the start of the text, saturated to 32 bits.
int leadingDecimal(std::string_view text) {
    std::string_view s = skipBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // The magnitude stops at INT_MAX + 1 so that a long run of digits cannot overflow and a
        // minus sign can still reach INT_MIN; a positive value at that bound is then clamped to
        // INT_MAX. For example, "-99999999999" gives INT_MIN, "+99999999999" gives INT_MAX and
        // "12ab" gives 12.
        if (value > std::int64_t(INT_MAX) + 1) value = std::int64_t(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The first line of a value: a line break inside would start a new line of
// the file and be read back as a key of its own.
std::string_view firstLine(std::string_view value) {
    std::size_t end = value.find_first_of("\r\n");
    return end == std::string_view::npos ? value : value.substr(0, end);
}

} // namespace

std::optional<PreferenceFile> PreferenceFile::open(const std::string& path) {
    GlibText data;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), data.out(), &length, nullptr)) return std::nullopt;
    PreferenceFile file = parse(std::string_view(data.get(), length));
    return file;
}

PreferenceFile PreferenceFile::parse(std::string_view content) {
    PreferenceFile file;
    std::string converted;
    if (content.starts_with(byteOrderMark)) {
        converted = fromUtf8(content.substr(byteOrderMark.size()));
        // Only content that starts with the mark is converted; any other content is taken byte for
        // byte.
        content = converted;
    }
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = skipBlanks(content.substr(pos, end - pos));
        // With CR LF line ends, the LF is reached next as an empty line and skipped, so
        // "a=1\r\nb=2" yields exactly two entries.
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            // A header without "]" uses the rest of the line as its name.
            name = name.substr(0, name.find(']'));
            file.sections_.push_back(Section{toLower(dropTrailingBlanks(skipBlanks(name))), {}});
            continue;
        }
        std::size_t eq = line.find('=');
        std::string_view key = dropTrailingBlanks(line.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? std::string_view() : skipBlanks(line.substr(eq + 1));
        // A line without "=" becomes a key with an empty value. sections_ starts with one unnamed
        // section, so entries before any header have a place and back() is never called on an
        // empty vector.
        file.sections_.back().entries.push_back(Entry{toLower(key), std::string(value)});
    }
    return file;
}

PreferenceFile PreferenceFile::create(const std::string& path, bool emptyLineBeforeSections) {
    PreferenceFile file;
    file.writing_ = true;
    file.path_ = path;
    file.emptyLineBeforeSections_ = emptyLineBeforeSections;
    return file;
}

void PreferenceFile::selectSection(std::string_view name) {
    if (!writing_) {
        current_ = toLower(name);
        return;
    }
    // sectionsWritten_ exists only so that no blank line is written before the first header.
    if (emptyLineBeforeSections_ && sectionsWritten_ > 0) out_ += '\n';
    ++sectionsWritten_;
    out_ += '[';
    out_ += name;
    out_ += "]\n";
}

const std::string* PreferenceFile::find(std::string_view key) const {
    if (writing_) return nullptr;
    std::string wanted = toLower(key);
    // A section may appear more than once; its parts are searched in order.
    for (const Section& section : sections_) {
        if (section.name != current_) continue;
        for (const Entry& e : section.entries)
            if (e.key == wanted) return &e.value;
    }
    return nullptr;
}

int PreferenceFile::readInt(std::string_view key, int defaultValue) const {
    const std::string* value = find(key);
    return value ? leadingDecimal(*value) : defaultValue;
}

std::string PreferenceFile::readString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = find(key);
    // Only a found value is trimmed; the default is returned exactly as given.
    return std::string(value ? dropTrailingBlanks(*value) : defaultValue);
}

void PreferenceFile::writeInt(std::string_view key, int value) { writeString(key, std::to_string(value)); }

void PreferenceFile::writeString(std::string_view key, std::string_view value) {
    if (!writing_) return;
    out_ += key;
    out_ += " = ";
    // For example, the value "a\nb" is written as "a".
    out_ += firstLine(value);
    out_ += '\n';
}

bool PreferenceFile::close() {
    // A second close, or a close on a file opened for reading, reports success without writing
    // again.
    if (!writing_ || closed_) return true;
    closed_ = true;
    return writeFileReplacing(path_, out_);
}

bool writeFileReplacing(const std::string& path, std::string_view content) {
    return replaceFile(path, content) == 0;
}

} // namespace pk
