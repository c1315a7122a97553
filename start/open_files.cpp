/*
 * Opens each file named on the command line, in the given order, according to the kind its
 * extension names. Names are first made absolute against the current directory. A missing file or
 * an unknown extension gets a warning, and the loop moves on to the next file. Command lists and
 * programs are loaded, marked as coming from the arguments and shown in their windows; device
 * settings go into the settings window's device page.
 */
#include "start/open_files.h"

#include "base/files.h"
#include "base/glib_text.h"
#include "base/text.h"
#include "lists/list_files.h"
#include "serial/device_settings_file.h"
#include "start/command_line.h"

#include <glib.h>

namespace pk {

namespace {

std::string absolute(const std::string& path) {
    // An absolute path is returned unchanged, and a relative one is joined to the current working
    // directory; for example, "a.run" becomes cwd + "/a.run".
    if (g_path_is_absolute(path.c_str())) return path;
    GlibText cwd(g_get_current_dir());
    return GlibText(g_build_filename(cwd.get(), path.c_str(), nullptr)).str();
}

void loadDeviceSettings(App& app, const std::string& path) {
    openWindow(app.ui, WindowId::SettingsWindow);
    // Device settings can only be assigned once a port is chosen. A port number that parses below
    // zero gets a warning, and the file is not read.
    if (parseInt(app.settings.device.portNumber) < 0) {
        app.ui.showMessage(
            WindowId::SettingsWindow, "Parlotek",
            "Zum Zuweisen der Geräte-Daten muss\nvorab der verwendete COM-Port ge-\nwählt sein!"_l9,
            IconWarning, ButtonsOk);
        return;
    }
    std::string content;
    // When the file cannot be read, the device page keeps its previous values.
    if (!readWholeFile(path, content)) return;
    DevicePage& page = app.settings.device;
    applyDeviceSettingsLines(page, fileLines(content));
    page.settingsFile = fileNameOf(path);
    app.state.devicesDir = directoryOf(path);
    // notify comes last, once the page holds the new lines, the file name and the remembered
    // directory.
    app.settings.notify();
}

} // namespace

void openFilesFromArguments(App& app, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        // The program works in its data directory: names are taken from
        // where the program was started.
        std::string path = absolute(file);
        // Anything that is not a regular file, a directory included, is reported as not existing
        // and skipped. The later files are still opened.
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
            app.ui.showMessage(WindowId::MainWindow, "", path + " existiert nicht!", IconWarning, ButtonsOk);
            continue;
        }
        switch (fileKindOf(path)) {
        case FileKind::CommandList:
            loadCommandListFile(app, path);
            // The state records that this list came from the arguments and that its window is
            // open, and a Resize event is queued for that window.
            app.state.commandListFromArguments = true;
            app.state.winCmdOn = 1;
            openWindow(app.ui, WindowId::CommandListWindow);
            app.loop.post(Event{WindowId::CommandListWindow, EventKind::Resize});
            break;
        case FileKind::Program:
            loadProgramFile(app, path);
            app.state.programFromArguments = true;
            app.state.winPrgOn = 1;
            openWindow(app.ui, WindowId::ProgramWindow);
            app.loop.post(Event{WindowId::ProgramWindow, EventKind::Resize});
            break;
        case FileKind::DeviceSettings: loadDeviceSettings(app, path); break;
        case FileKind::Unknown:
            app.ui.showMessage(WindowId::MainWindow, "Parlotek",
                               "Parlotek öffnet Programme (*.run), Kommandolisten (*.cml)\nund Geräteeinstellungen (*.set), nicht:\n"_l9 +
                                   path,
                               IconWarning, ButtonsOk);
            break;
        }
    }
}

} // namespace pk
