/*
 * Asks before overwriting when lstat finds any entry of that name, even a dangling link; an empty
 * path is never asked about.
 */
#include "app/files.h"

#include "app/text.h"

#include <string>
#include <sys/stat.h>

namespace pk {

int confirmOverwrite(App& app, WindowId owner, std::string_view path) {
    struct stat info {};
    if (path.empty() || lstat(std::string(path).c_str(), &info) != 0) return OverwriteNotAsked;
    return app.ui.showMessage(owner, "Parlotek", "Datei existiert bereits!\nÜberschreiben?"_l9, IconQuestion,
                              ButtonsYesNo);
}

} // namespace pk
