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

// Creates (or truncates) a file and writes the text; false when any part
// of it failed, so a full disk is reported instead of passing as success.
bool writeWholeFile(const std::string& path, std::string_view text);

// The bytes of a file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& data);

} // namespace pk
