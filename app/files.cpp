#include "app/files.h"

#include "app/text.h"

#include <glib.h>

namespace pk {

int confirmOverwrite(App& app, WindowId owner, const std::string& path) {
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return OverwriteNotAsked;
    return app.ui.showMessage(owner, "Parlotek", "Datei existiert bereits!\nÜberschreiben?"_l9, IconQuestion,
                              ButtonsYesNo);
}

} // namespace pk
