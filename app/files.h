// Questions and checks shared by every part that writes files.
#pragma once

#include "app/app.h"

#include <string>

namespace pk {

// confirmOverwrite's answer when nothing of that name exists and no question
// was asked; callers treat it like Yes (6).
inline constexpr int OverwriteNotAsked = 0;

// Before a file is written: if a file or directory of that name exists, asks
// "Datei existiert bereits!\nÜberschreiben?" (question, Yes/No, title
// "Parlotek", owned by `owner`) and returns the answer (6, 7 or 2);
// otherwise returns OverwriteNotAsked.
int confirmOverwrite(App& app, WindowId owner, const std::string& path);

} // namespace pk
