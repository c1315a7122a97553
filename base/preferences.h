// Preference files: plain text of sections and "key = value" lines.
//
//   [WINDOWPOS]
//   WinMainOn = 1
//   WinMainX = 4
//
//   [PROTOKOLL]
//   ProtTblColW = 60
//
// Reading is forgiving: lines may end with LF, CR or both; blanks and tabs
// before a line, empty lines and ";" comments are skipped; a section name
// ends at "]"; a key ends at "=" (blanks and tabs before the "=" dropped);
// a value starts after the blanks and tabs that follow the "=". Section names
// and keys are compared without regard to case, and a key is looked up in the
// current section only. A file that starts with the UTF-8 byte order mark is
// converted from UTF-8; otherwise it is ISO-8859-15 like all program text.
//
// Writing produces "[name]" and "key = value" lines, ISO-8859-15, LF line
// ends, no comments. Nothing reaches the disk before close(), which replaces
// the file as a whole (see writeFileReplacing).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

class PreferenceFile {
public:
    // Reads a whole file; nothing when it cannot be read.
    static std::optional<PreferenceFile> open(const std::string& path);
    // The same for text already in memory (the bytes of a file).
    static PreferenceFile parse(std::string_view content);
    // Starts a file for writing. With emptyLineBeforeSections every section
    // header but the first is preceded by an empty line.
    static PreferenceFile create(const std::string& path, bool emptyLineBeforeSections);

    // Reading: makes the section current (a section the file lacks gives
    // the defaults). Writing: starts the section.
    void selectSection(std::string_view name);

    // The decimal number at the start of the value (blanks and a sign
    // allowed; saturated to 32 bits); 0 when the value does not start with
    // one; the default when the key is missing (or the file is being written).
    int readInt(std::string_view key, int defaultValue) const;
    // The value without trailing blanks and tabs; the default when missing.
    std::string readString(std::string_view key, std::string_view defaultValue) const;

    // Writing only (ignored for a file opened for reading). A value is one
    // line: it ends before the first line break it contains.
    void writeInt(std::string_view key, int value);
    void writeString(std::string_view key, std::string_view value);

    // Ends the work with the file. A file created for writing is written
    // now; false when that failed (the old file then stays as it was).
    bool close();

    // What has been written so far.
    const std::string& content() const { return out_; }

private:
    struct Entry {
        std::string key; // lower case
        std::string value;
    };
    struct Section {
        std::string name; // lower case; "" before the first header
        std::vector<Entry> entries;
    };
    const std::string* find(std::string_view key) const;

    bool writing_ = false;
    bool closed_ = false;
    std::string path_;
    bool emptyLineBeforeSections_ = false;
    int sectionsWritten_ = 0;
    std::string out_;

    std::vector<Section> sections_{Section{}};
    std::string current_; // lower case; "" until a section is selected
};

// Replaces the file at `path` by `content` without ever leaving a partly
// written file behind: the content goes to a new file in the same directory,
// is flushed to the disk and then renamed over the old one. When anything
// fails the old file is left untouched and false is returned. The old
// file's permissions are kept; a symbolic link is followed, not replaced.
bool writeFileReplacing(const std::string& path, std::string_view content);

} // namespace pk
