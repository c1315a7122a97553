/*
 * Carries out the program window's line operations on app.program: the line editor, deleting,
 * duplicating, pauses, activation, clearing, templates taken from the command list, and moving
 * lines by drag. The line editor is a round trip: openLineEditor or duplicateIntoLineEditor copies
 * a line into program.editor and disables the list, the view writes typed text into the editor,
 * and applyLineEditor or cancelLineEditor closes it again. A drag within the list is split over
 * three calls: programDragStarted records the row and selection count in app.state, and
 * moveProgramLine or programDragEnded uses and clears them.
 */
#include "lists/program_actions.h"

#include "app/shell.h"
#include "base/text.h"
#include "lists/list_format.h"

namespace pk {

namespace {

void showEditor(App& app) {
    Program& program = app.program;
    // The list stays disabled until applyLineEditor or cancelLineEditor enables it again, so the
    // current line cannot change while the editor is open.
    program.setEnabled(false);
    // With no current line, applyLineEditor will append, so the button reads "Neu"; otherwise it
    // will overwrite the current line and reads "Ändern".
    program.editor.confirmLabel = program.current() < 0 ? "Neu" : "Ändern"_l9;
    program.editor.changed.emit();
    setEntryPanel(app, WindowId::ProgramWindow, false);
}

void fillEditor(Program& program, int line) {
    LineEditor& e = program.editor;
    e.kind = program.cell(line, Program::ColKind);
    e.command = program.cell(line, Program::ColCommand);
    e.pause = program.cell(line, Program::ColPause);
    e.parameters = program.cell(line, Program::ColParameters);
    // The saved kind goes along so that a line appended from a duplicate keeps the kind it would
    // be reactivated to.
    e.savedKind = program.savedKind(line);
}

void appendLine(Program& program, const ProgramLine& line) { program.insertLine(program.rowCount(), line); }

ProgramLine lineFromTemplate(const CommandTemplate& t) {
    ProgramLine line;
    line.kind = t.kind;
    line.command = t.command;
    line.pause = t.pause;
    return line;
}

// Moves line `from` in front of line `target` (-1: to the end). Returns the
// moved line's new index.
int moveLine(Program& program, int from, int target) {
    // Example with 6 lines: from 1, target 4 inserts the copy at 4, removes the original at 1 and
    // returns 3. From 4, target 1 inserts at 1, which pushes the original to 5, removes 5 and
    // returns 1. Target -1 appends at 6 and returns 5.
    int n = program.rowCount();
    int at = target < 0 ? n : target;
    program.insertLine(at, program.line(from));
    // The inserted copy shifts the original down by one only when it went in above it. Dropping a
    // line on itself (from == target) removes from + 1 and returns from.
    int removeAt = from < at || target < 0 ? from : from + 1;
    program.removeRow(removeAt);
    return removeAt < at ? at - 1 : at;
}

} // namespace

void openLineEditor(App& app) {
    Program& program = app.program;
    int line = program.current();
    if (line < 0) return;
    fillEditor(program, line);
    showEditor(app);
}

void duplicateIntoLineEditor(App& app) {
    Program& program = app.program;
    int line = program.current();
    if (line < 0) return;
    fillEditor(program, line);
    program.clearSelection();
    showEditor(app);
}

void applyLineEditor(App& app) {
    Program& program = app.program;
    setEntryPanel(app, WindowId::ProgramWindow, true);
    program.setEnabled(true);
    const LineEditor& e = program.editor;
    // The editor's four texts are cleaned before they reach the list. The send string is not part
    // of the editor.
    std::string cells[4] = {cleanField(e.kind), cleanField(e.command), cleanField(e.pause), cleanField(e.parameters)};
    int line = program.current();
    if (line < 0) {
        // A new line gets an empty send string and the saved kind that fillEditor copied, which is
        // 0 unless the editor was filled from a line.
        line = program.insertRowCells(program.rowCount(), {cells[0], cells[1], cells[2], cells[3], ""});
        program.setSavedKind(line, e.savedKind);
    } else {
        // Only the first four columns are written. The send string and the saved kind of an
        // existing line stay as they were.
        for (int c = 0; c < 4; ++c) program.setCell(line, c, cells[c]);
    }
    program.recolour(line);
    setModified(app, ListId::Program, true);
}

void cancelLineEditor(App& app) {
    setEntryPanel(app, WindowId::ProgramWindow, true);
    app.program.setEnabled(true);
}

void deleteCurrentLine(App& app) {
    int line = app.program.current();
    if (line < 0) return;
    app.program.removeRow(line);
    setModified(app, ListId::Program, true);
}

void deleteSelectedLines(App& app, bool ask) {
    Program& program = app.program;
    std::vector<int> lines = program.selectedRows();
    if (lines.empty()) return;
    if (ask && app.ui.showMessage(WindowId::ProgramWindow, "Parlotek", "Selektion löschen?"_l9, IconQuestion,
                                  ButtonsYesNo) != ResultYes)
        return;
    // Going from the back of the list, so removing one row does not shift the rows still to be
    // removed.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) program.removeRow(*it);
    setModified(app, ListId::Program, true);
}

void duplicateSelectedLines(App& app) {
    Program& program = app.program;
    std::vector<int> lines = program.selectedRows();
    if (lines.empty()) return;
    // Copies go to the end, below every selected row, so the indices still in `lines` keep
    // pointing at the originals.
    for (int line : lines) appendLine(program, program.line(line));
    setModified(app, ListId::Program, true);
}

void duplicateFirstSelected(App& app, int copies) {
    Program& program = app.program;
    std::vector<int> lines = program.selectedRows();
    if (lines.empty() || copies <= 0) return;
    ProgramLine line = program.line(lines.front());
    for (int i = 0; i < copies; ++i) appendLine(program, line);
    setModified(app, ListId::Program, true);
}

void setSelectedPauses(App& app, std::string_view pause) {
    Program& program = app.program;
    std::vector<int> lines = program.selectedRows();
    if (lines.empty()) return;
    for (int line : lines) program.setCell(line, Program::ColPause, pause);
    setModified(app, ListId::Program, true);
}

void deactivateSelectedLines(App& app) {
    Program& program = app.program;
    for (int line : program.selectedRows()) {
        int kind = program.kind(line);
        // A line that is already a comment is skipped, so its saved kind is not overwritten with
        // KindComment.
        if (kind == KindComment) continue;
        // The real kind is stored before the kind column is set to the comment text, because
        // kind(line) would return the comment kind afterwards.
        program.setSavedKind(line, kind);
        program.setCell(line, Program::ColKind, kindText(KindComment));
        program.recolour(line);
    }
}

void activateSelectedLines(App& app) {
    Program& program = app.program;
    for (int line : program.selectedRows()) {
        if (program.state(line) != LineState::Deactivated) continue;
        // The kind column is restored from the saved kind, and the saved kind is then reset to 0.
        program.setCell(line, Program::ColKind, kindText(program.savedKind(line)));
        program.setSavedKind(line, 0);
        program.recolour(line);
    }
}

void editProgramCell(App& app, int row, int column, std::string_view text) {
    // Only the pause and parameter columns take in-place edits. Edits in any other column are
    // dropped.
    if (column != Program::ColPause && column != Program::ColParameters) return;
    app.program.setCell(row, column, cleanField(text));
}

void clearProgram(App& app) {
    // Anything other than Yes to the unsaved-change warning leaves the program untouched.
    if (warnUnsaved(app, ListId::Program) != ResultYes) return;
    setModified(app, ListId::Program, false);
    app.program.setFileName({});
    app.state.programInfo.clear();
    // The controls are only notified when the info icon actually changes.
    if (app.programControls.infoPresent) {
        app.programControls.infoPresent = false;
        app.programControls.notify();
    }
    app.programInfoRefill.emit(programInfoLines(app.state.programInfo));
    app.program.clear();
    // Widths fitted to the lines that are gone would only get in the way.
    app.program.restoreStartWidths();
}

void takeTemplateFromMenu(App& app) {
    int row = app.commandList.current();
    if (row < 0) return;
    openWindow(app.ui, WindowId::ProgramWindow);
    Program& program = app.program;
    ProgramLine line = lineFromTemplate(app.commandList.templateAt(row));
    if (program.current() >= 0) {
        int answer = app.ui.showMessage(WindowId::CommandListWindow, "Parlotek-Kommandoliste",
                                        "Selektierte(n) Eintrag/Einträge im \nAblauffenster überschreiben?"_l9,
                                        IconQuestion, ButtonsYesNo);
        if (answer == ResultYes) {
            // Every selected line is overwritten with the template but keeps its own parameters,
            // since line.parameters is reset from each line in turn.
            for (int selected : program.selectedRows()) {
                line.parameters = program.cell(selected, Program::ColParameters);
                program.setLine(selected, line);
            }
            setModified(app, ListId::Program, true);
            return;
        }
        // An answer of No falls through and appends the template instead.
        if (answer != ResultNo) return; // closed: nothing is taken
    }
    appendLine(program, line);
    setModified(app, ListId::Program, true);
}

void takeTemplateByDrop(App& app, int target, DropAction action) {
    // The command-list drag is forgotten first, so that it is cleared even when nothing is taken.
    app.state.cmdDragRow = -1;
    int row = app.commandList.current();
    if (row < 0) return;
    openWindow(app.ui, WindowId::ProgramWindow);
    Program& program = app.program;
    // A drop below the last row counts as -1, which means append.
    if (target >= program.rowCount()) target = -1;
    program.selectOnly(target);
    ProgramLine line = lineFromTemplate(app.commandList.templateAt(row));
    if (target < 0) {
        appendLine(program, line);
    } else {
        line.parameters = program.cell(target, Program::ColParameters);
        if (action == DropAction::Copy) program.insertLine(target, line);
        else program.setLine(target, line);
        program.setCurrent(target);
    }
    setModified(app, ListId::Program, true);
}

void programDragStarted(App& app) {
    // A drag that is already recorded is kept, so a repeated start cannot replace its row.
    if (app.state.prgDragRow >= 0) return;
    const Program& program = app.program;
    app.state.prgDragCount = program.selectedCount();
    // With several lines selected the topmost one is moved, as the message
    // after the drop says.
    app.state.prgDragRow = app.state.prgDragCount > 1 ? program.selectedRows().front() : program.current();
}

void programDragEnded(App& app) {
    app.state.prgDragRow = -1;
    app.state.prgDragCount = 0;
}

void moveProgramLine(App& app, int target) {
    Program& program = app.program;
    int from = app.state.prgDragRow;
    int count = app.state.prgDragCount;
    // The recorded drag is cleared before any checks, so a move that is refused also forgets it.
    programDragEnded(app);
    app.state.cmdDragRow = -1;
    // If the recorded row no longer exists, for example because the list changed during the drag,
    // nothing moves.
    if (from < 0 || from >= program.rowCount()) return;
    if (target >= program.rowCount()) target = -1;
    int moved = moveLine(program, from, target);
    if (target < 0) program.clearSelection();
    else program.setCurrent(moved);
    // When the line is dropped in its own place, moveLine returns `from`, and the program is not
    // marked modified.
    if (moved != from) setModified(app, ListId::Program, true);
    if (count > 1)
        app.ui.showMessage(WindowId::ProgramWindow, "Parlotek", "Es wurde nur der oberste selektierte Eintrag verschoben!",
                           IconInformation, ButtonsOk);
}

} // namespace pk
