/*
 * Loads and saves the command list and the program through the ui dialogs, and copies and pastes
 * program lines through the clipboard. One ListFileKind per list holds the dialog texts, owner
 * window and extension. loadList and saveList therefore run the same steps for both lists and
 * branch only where the row types differ. Loading checks unsaved changes, asks replace or append,
 * reads and parses the file, then updates the rows, file name, directory and modified flag. Saving
 * restores the unsorted order before writing the text.
 */
#include "lists/list_files.h"

#include "base/files.h"
#include "base/text.h"
#include "lists/list_format.h"

#include <glib.h>

#include <cstdio>

namespace pk {

namespace {

// What differs between the two lists for loading and saving.
struct ListFileKind {
    // True for the command list: selects app.commandList, cmdDir and the command-list parser and
    // writer instead of the program ones.
    bool commands;
    WindowId owner;
    std::string_view replaceQuestion;
    std::string_view openTitle, openFilter;
    std::string_view saveTitle, saveFilter;
    std::string_view extension;
    // The message shown after correctPortCommands has changed loaded rows.
    std::string_view corrected;
    std::string_view saveFailedTitle;
};

constexpr ListFileKind commandFiles{
    true,
    WindowId::CommandListWindow,
    "Kommandolisting im Fenster ersetzen?\n'Nein' lädt hinzu."_l9v,
    "Parlotek laden: Kommandodatei wählen"_l9v,
    "Kommandoliste (*.cml)|*.cml",
    "Parlotek speichern: Kommandodatei wählen"_l9v,
    "Kommandoliste (*.cml)|*.cml",
    ".cml",
    "Kommandoliste:\nPortbefehle wurden korrigiert\nKommandoliste neu speichern!",
    "Parlotek Kommandoliste:",
};

constexpr ListFileKind programFiles{
    false,
    WindowId::ProgramWindow,
    "Programm ersetzen?\n'Nein' lädt hinzu."_l9v,
    "Parlotek laden: Programm wählen"_l9v,
    "Ablaufliste (*.run)|*.run",
    "Parlotek speichern: Programm wählen"_l9v,
    "Programm (*.run)|*.run",
    ".run",
    "Programm:\nPortbefehle wurden korrigiert\nProgramm neu speichern!",
    "Parlotek Programm:",
};

// Emits only on an actual change, so a field that is already empty raises no signal.
void clearSearchField(CommandList& list) {
    if (list.search.text.empty() && list.search.cursor == 0) return;
    list.search.text.clear();
    list.search.cursor = 0;
    list.search.changed.emit();
}

void setInfoPresent(App& app, bool present) {
    // The program controls are notified only when the flag really changes.
    if (app.programControls.infoPresent == present) return;
    app.programControls.infoPresent = present;
    app.programControls.notify();
}

} // namespace

// Returns false and changes nothing for an unknown list, a declined unsaved check, a cancelled
// question or file dialog, or an unreadable file.
bool loadList(App& app, ListId list, bool askForFile, const std::string& givenPath) {
    if (list != ListId::CommandList && list != ListId::Program) return false;
    const ListFileKind& kind = list == ListId::CommandList ? commandFiles : programFiles;
    ListModel& model = kind.commands ? static_cast<ListModel&>(app.commandList) : app.program;

    if (warnUnsaved(app, list) != ResultYes) return false;

    // Neither means the list was empty: no question is asked and the load fills the list. Any
    // answer other than Yes or No cancels the load.
    enum class Answer { Neither, Replace, Append } answer = Answer::Neither;
    if (!model.empty()) {
        int a = app.ui.showMessage(kind.owner, "Parlotek", kind.replaceQuestion, IconQuestion, ButtonsYesNo);
        if (a == ResultYes) answer = Answer::Replace;
        else if (a == ResultNo) answer = Answer::Append;
        else return false;
    }

    std::string path = givenPath;
    if (askForFile) {
        FileRequest request;
        request.mode = FileRequest::Mode::Open;
        request.owner = kind.owner;
        request.title = kind.openTitle;
        request.filter = kind.openFilter;
        request.start = kind.commands ? app.state.cmdDir : app.state.runDir;
        path = app.ui.chooseFile(request);
        if (path.empty()) return false;
    }

    // Read before touching the list, so a file that cannot be read leaves
    // everything as it was.
    std::string data;
    if (!readWholeFile(path, data)) {
        app.ui.showMessage(kind.owner, "Parlotek", "Datei konnte nicht gelesen werden:\n" + path, IconWarning,
                           ButtonsOk);
        return false;
    }

    if (answer == Answer::Replace) model.clear();
    // The file's text goes once it is parsed: a long list is not held twice.
    std::vector<std::vector<std::string>> commandRows;
    ProgramFileContent content;
    if (kind.commands) commandRows = parseCommandListText(data);
    else content = parseProgramText(data);
    std::string().swap(data);
    if (kind.commands) {
        CommandList& commands = app.commandList;
        // Appended rows follow the old ones in their unsorted order.
        if (commands.sorted()) commands.restoreUnsortedOrder();
        commands.appendRows(std::move(commandRows));
        commands.setFileName(fileNameOf(path));
        clearSearchField(commands);
    } else {
        Program& program = app.program;
        // Saved kinds are indexed from the first appended row, so on append they land on the new
        // rows. Zeros are skipped because they mark active lines.
        int first = program.rowCount();
        program.appendRows(std::move(content.rows));
        for (std::size_t i = 0; i < content.savedKinds.size(); ++i)
            if (content.savedKinds[i] != 0) program.setSavedKind(first + static_cast<int>(i), content.savedKinds[i]);
        program.setFileName(fileNameOf(path));
        program.recolour(-1);
        app.state.programInfo = std::move(content.info);
        setInfoPresent(app, !app.state.programInfo.empty());
        app.programInfoRefill.emit(programInfoLines(app.state.programInfo));
    }

    // Runs over the whole model, including the old rows when appending.
    bool corrected = correctPortCommands(model);
    if (corrected) app.ui.showMessage(kind.owner, "Parlotek", kind.corrected, IconInformation, ButtonsOk);

    // A replaced list matches its file and is unmodified; an appended list matches no file. A
    // program whose port commands were corrected must be saved again, but a corrected command list
    // loaded into an empty window stays unmodified.
    if (answer == Answer::Replace) setModified(app, list, false);
    else if (answer == Answer::Append || (!kind.commands && corrected)) setModified(app, list, true);

    if (app.settings.application.autoColumnWidth) {
        if (kind.commands) model.fitColumns();
        else model.fitColumns({0, 0, 0, 300, 0});
    }

    (kind.commands ? app.state.cmdDir : app.state.runDir) = directoryOf(path);
    return true;
}

bool saveList(App& app, ListId list) {
    if (list != ListId::CommandList && list != ListId::Program) return false;
    const ListFileKind& kind = list == ListId::CommandList ? commandFiles : programFiles;
    ListModel& model = kind.commands ? static_cast<ListModel&>(app.commandList) : app.program;
    // An empty list is never saved.
    if (model.empty()) return false;
    std::string& directory = kind.commands ? app.state.cmdDir : app.state.runDir;

    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.owner = kind.owner;
    request.title = kind.saveTitle;
    request.filter = kind.saveFilter;
    // The dialog starts at the last directory joined with the list's current file name.
    request.start = directory + (kind.commands ? app.commandList.fileName() : app.program.fileName());
    std::string path = app.ui.chooseFile(request);
    if (path.empty()) return false;

    // The extension is applied before the overwrite check, so the check sees the file that will
    // actually be written.
    path = withExtension(path, kind.extension);

    if (!overwriteAllowed(confirmOverwrite(app.ui, kind.owner, path))) return false;

    std::string text;
    if (kind.commands) {
        // The file always holds the unsorted order, so a sorted list is restored first and stays
        // unsorted afterwards.
        if (app.commandList.sorted()) app.commandList.restoreUnsortedOrder();
        text = commandListText(app.commandList);
    } else {
        text = programText(app.program, app.state.programInfo);
    }

    bool written = writeWholeFile(path, text);
    if (written) setModified(app, list, false);
    else
        app.ui.showMessage(kind.owner, kind.saveFailedTitle, "Datei konnte nicht gespeichert werden!", IconWarning,
                           ButtonsOk);

    // The file name and directory follow the chosen path even when writing failed.
    if (kind.commands) app.commandList.setFileName(fileNameOf(path));
    else app.program.setFileName(fileNameOf(path));
    directory = directoryOf(path);
    return written;
}

void copyProgramLines(App& app) { app.ui.setClipboardText(runListText(app.program)); }

void pasteProgramLines(App& app) {
    // Text that is not a run list is rejected before any row changes.
    std::optional<std::vector<std::string>> records = parseRunListText(app.ui.clipboardText());
    if (!records) {
        app.ui.showMessage(WindowId::ProgramWindow, "Parlotek", "Im Clipboard befindet sich kein Programm-Listing.",
                           IconWarning, ButtonsOk);
        return;
    }
    Program& program = app.program;
    int current = program.current();
    // With a current row, record k goes to current + k, so the records end up before that row in
    // their own order. Without a current row they are appended.
    for (std::size_t k = 0; k < records->size(); ++k) {
        if (current < 0) program.addRow((*records)[k]);
        else program.insertRow(current + static_cast<int>(k), (*records)[k]);
    }
    program.recolour(-1);
    setModified(app, ListId::Program, true);
}

} // namespace pk
