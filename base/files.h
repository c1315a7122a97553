// Questions and checks around files that several parts of the program share.
#pragma once

#include "base/frontend.h"

#include <string>
#include <string_view>

namespace pk {

// confirmOverwrite's answer when nothing of that name exists and therefore
// nothing was asked. Callers treat it like Yes.
inline constexpr int OverwriteNotAsked = 0;

// Asks "Datei existiert bereits!\nÜberschreiben?" (owner `owner`, question
// icon, Yes/No, title "Parlotek") when a file or directory `path` exists
// and returns the answer: 6 Yes, 7 No, 2 closed without a button.
// Returns OverwriteNotAsked when nothing of that name exists.
int confirmOverwrite(Frontend& ui, WindowId owner, std::string_view path);

// True for the answers of confirmOverwrite that allow writing: Yes, or not
// asked. A box closed without a button does not allow it.
inline bool overwriteAllowed(int answer) {
    return answer == ResultYes || answer == OverwriteNotAsked;
}

// The name with `extension` (".cml", ".run", ".set", ".log") appended unless
// its last four characters, lower-cased, already are that extension.
std::string withExtension(std::string path, std::string_view extension);

// Replaces the file `path` with the text, or creates it. The text goes to a
// new file in the same directory, is flushed to the disk and then renamed
// over the old one, so the old file stays whole until the new one is
// complete: after a failure (a full disk, a crash, a power cut) the old
// content is still there, and no temporary file is left behind. The new file
// keeps the old one's permissions (and owner and group where allowed); a
// symbolic link is followed and its target replaced. A path that names
// something other than a regular file (a device such as /dev/null, a pipe)
// is written in place.
// Returns 0 on success, otherwise the errno value of the first failure.
int replaceFile(const std::string& path, std::string_view text);

// replaceFile as true or false: false when any part of it failed, so a full
// disk is reported instead of passing as success.
bool writeWholeFile(const std::string& path, std::string_view text);

// The German reason for an errno value of a file or device operation, for
// messages ("kein Speicherplatz mehr auf dem Datenträger", "Zugriff
// verweigert", ...); the system's text for uncommon values. ISO-8859-15.
std::string fileErrorText(int errorNumber);

// The bytes of a file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& data);

} // namespace pk
