/*
 * Keeps the modified flags and titles of the command-list and program windows, the unsaved-list
 * warnings and the quit question, the entry panels under those lists, the PDF help viewer and the
 * program-info notes. Changes go into AppState or App fields and are announced through App's
 * signals (titleChanged, entryPanelChanged, programInfoRefill) or the program controls' notify, so
 * windows update from those signals rather than being called directly. Program info lives in
 * AppState as one tab-joined string; it is split into lines for the editor and joined back when
 * taken.
 */
#include "app/shell.h"

#include "base/process.h"
#include "base/text.h"

#include <glib.h>

namespace pk {

// Emits titleChanged even when the flag is unchanged; only the command list records that its title
// has been set, which switches listWindowTitle away from the default title.
void setModified(App& app, ListId list, bool modified) {
    switch (list) {
    case ListId::CommandList:
        app.state.cmdListModified = modified;
        app.commandListTitleSet = true;
        app.titleChanged.emit(WindowId::CommandListWindow);
        break;
    case ListId::Program:
        app.state.run.programModified = modified;
        app.titleChanged.emit(WindowId::ProgramWindow);
        break;
    default: break;
    }
}

// ListId::All is true if either list is modified; any other id gives false.
bool isModified(const App& app, ListId list) {
    switch (list) {
    case ListId::CommandList: return app.state.cmdListModified;
    case ListId::Program: return app.state.run.programModified;
    case ListId::All: return app.state.cmdListModified || app.state.run.programModified;
    default: return false;
    }
}

std::string listWindowTitle(const App& app, WindowId window) {
    if (window == WindowId::CommandListWindow) {
        if (!app.commandListTitleSet) return windowTitle(window);
        // Example: after a setModified(true) call the command list is titled with a leading "*",
        // and without one after setModified(false).
        return (app.state.cmdListModified ? "*" : "") + "Parlotek - Geräte-Kommandoliste"_l9;
    }
    if (window == WindowId::ProgramWindow)
        return std::string(app.state.run.programModified ? "*" : "") + "Parlotek - Programm";
    return windowTitle(window);
}

// Returns ResultYes without asking when the warning is off or no requested list is modified. For
// All it only informs (an OK box on the main window); for one list it asks Yes/No in that list's
// window whether to overwrite.
int warnUnsaved(App& app, ListId list) {
    if (!app.settings.application.unsavedWarning) return ResultYes;
    std::string text = "Folgende veränderte Liste(n) sind ungesichert:\n"_l9;
    bool listed = false;
    if (app.state.cmdListModified && (list == ListId::CommandList || list == ListId::All)) {
        text += "- Kommandolisting\n";
        listed = true;
    }
    if (app.state.run.programModified && (list == ListId::Program || list == ListId::All)) {
        text += "- Programm\n";
        listed = true;
    }
    if (!listed) return ResultYes;
    if (list == ListId::All)
        return app.ui.showMessage(WindowId::MainWindow, "Parlotek", text, IconInformation, ButtonsOk);
    text += "Überschreiben?"_l9;
    WindowId owner = list == ListId::CommandList ? WindowId::CommandListWindow : WindowId::ProgramWindow;
    return app.ui.showMessage(owner, "Parlotek", text, IconQuestion, ButtonsYesNo);
}

int confirmQuit(App& app) {
    // The unsaved notice comes first, as information; the returned answer is that of the quit
    // question.
    warnUnsaved(app, ListId::All);
    return app.ui.showMessage(WindowId::MainWindow, "Parlotek", "Applikation beenden?", IconQuestion, ButtonsYesNo);
}

void setEntryPanel(App& app, WindowId window, bool hide) {
    bool& open = window == WindowId::CommandListWindow ? app.commandPanelOpen : app.programPanelOpen;
    if (window != WindowId::CommandListWindow && window != WindowId::ProgramWindow) return;
    open = !hide;
    // Opening the panel (hide false) disables the run toolbar and closing it enables the toolbar;
    // notify runs only when that state changes.
    if (window == WindowId::ProgramWindow && app.programControls.toolbarEnabled != hide) {
        // The run toolbar rests while the line editor is open.
        app.programControls.toolbarEnabled = hide;
        app.programControls.notify();
    }
    app.entryPanelChanged.emit(window);
}

bool entryPanelOpen(const App& app, WindowId window) {
    if (window == WindowId::CommandListWindow) return app.commandPanelOpen;
    if (window == WindowId::ProgramWindow) return app.programPanelOpen;
    return false;
}

// Example: the answer "viewerApplication_pdf.desktop" gives "viewerApplication_pdf" up to the
// first dot, then "viewer"; a "kde4-" prefix is dropped. Without ".desktop" the result is empty,
// meaning no viewer.
std::string viewerFromXdgMimeAnswer(std::string_view answer) {
    if (!contains(answer, ".desktop")) return {};
    std::string name(answer.substr(0, answer.find('.')));
    std::size_t pos = toLower(name).find("application_pdf");
    if (pos != std::string::npos) name.resize(pos);
    if (name.starts_with("kde4-")) name.erase(0, 5);
    return name;
}

// Checks the document first, so a missing file gets its own message instead of a failed viewer
// start.
void requestHelp(App& app) {
    std::string document = app.state.places.helpDocument();
    if (g_file_test(document.c_str(), G_FILE_TEST_EXISTS)) {
        openHelp(app);
        return;
    }
    app.ui.showMessage(WindowId::MainWindow, "Parlotek",
                       "'Parlotek.pdf' wurde im Programm-\nHauptverzeichnis nicht gefunden!", IconWarning, ButtonsOk);
}

void openHelp(App& app) {
    AppState& s = app.state;
    // The viewer command is looked up once and cached in AppState; it is cleared below when every
    // start fails, so the next request queries again.
    if (s.pdfViewerCommand.empty()) {
        ProcessResult answer = runAndWait({"xdg-mime", "query", "default", "application/pdf"});
        s.pdfViewerCommand = viewerFromXdgMimeAnswer(answer.output);
    }
    if (s.pdfViewerCommand.empty()) {
        app.ui.showMessage(WindowId::MainWindow, "Parlotek", "Keine Standard-Applikation für pdf gefunden!"_l9,
                           IconWarning, ButtonsOk);
        return;
    }
    // A viewer started earlier and still running is left as it is, and no second one is started.
    if (s.helpViewer.running()) return;
    std::string document = s.places.helpDocument();
    s.helpViewer = startProcess({s.pdfViewerCommand, document});
    if (s.helpViewer.valid()) return;
    app.ui.showMessage(WindowId::MainWindow, "Parlotek",
                       "Parlotek.pdf konnte nicht direkt geöffnet werden!\nDas indirekte Öffnen wird versucht.\n"
                       "Andernfalls bitte manuell im Programmhauptverzeichnis öffnen."_l9,
                       IconInformation, ButtonsOk);
    // The fallbacks after the notice are xdg-open, then gnome-open.
    s.helpViewer = startProcess({"xdg-open", document});
    if (!s.helpViewer.valid()) s.helpViewer = startProcess({"gnome-open", document});
    if (!s.helpViewer.valid()) s.pdfViewerCommand.clear();
}

std::vector<std::string> programInfoLines(std::string_view programInfo) { return split(programInfo, "\t"); }

// Trailing tabs are trimmed, so trailing empty lines vanish: {"a", "b", ""} gives "a\tb".
std::string programInfoFromLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\t";
    while (!text.empty() && text.back() == '\t') text.pop_back();
    return text;
}

std::string programLineCountText(const App& app) {
    return "Programmzeilen: " + std::to_string(app.program.rowCount());
}

// toggleWindow hides the editor if it is already shown; the refill is emitted either way.
void showProgramInfo(App& app) {
    app.ui.toggleWindow(WindowId::ProgramInfoEditor);
    app.programInfoRefill.emit(programInfoLines(app.state.programInfo));
}

// Stores the editor's lines, flips infoPresent and notifies only when the notes go from empty to
// non-empty or back, then hides the editor if it is shown.
void takeProgramInfo(App& app, const std::vector<std::string>& editorLines) {
    app.state.programInfo = programInfoFromLines(editorLines);
    if (app.programControls.infoPresent != !app.state.programInfo.empty()) {
        app.programControls.infoPresent = !app.state.programInfo.empty();
        app.programControls.notify();
    }
    if (app.ui.windowVisible(WindowId::ProgramInfoEditor)) app.ui.toggleWindow(WindowId::ProgramInfoEditor);
}

} // namespace pk
