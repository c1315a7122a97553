/*
 * Carries out the command-list window's actions on app.commandList: the kind editor, deleting and
 * moving rows, sorting, searching, and the Return and Escape keys. Opening the editor disables the
 * list and opens the entry panel; applying or cancelling closes the panel and enables the list
 * again. While the editor is open, the current row decides the outcome. For that reason
 * newCommandEntry and duplicateCommandEntry clear the selection, so that applyCommandEditor
 * appends a row instead of replacing one. Row-changing actions call setModified, except in-place
 * cell edits.
 */
#include "lists/command_list_actions.h"

#include "app/shell.h"
#include "base/text.h"
#include "lists/list_format.h"

#include <algorithm>

namespace pk {

namespace {

// The button reads "Neu" when no row is current, because applying then appends.
void showEditor(App& app) {
    CommandList& list = app.commandList;
    list.setEnabled(false);
    list.editor.confirmLabel = list.current() < 0 ? "Neu" : "Ändern"_l9;
    list.editor.changed.emit();
    setEntryPanel(app, WindowId::CommandListWindow, false);
}

// A kind outside 0 to 15, such as one read from a damaged field, falls back to Command so the
// drop-down index stays valid.
void fillEditor(CommandList& list, int row) {
    CommandTemplate t = list.templateAt(row);
    list.editor.kind = t.kind >= 0 && t.kind < kindCount ? t.kind : KindCommand;
    list.editor.command = t.command;
    list.editor.pause = t.pause;
    list.editor.description = t.description;
}

} // namespace

// Fields whose default is nullopt keep what the user typed. Choosing kind 1 (Query) therefore
// changes only the kind.
void chooseKind(App& app, int kind) {
    KindEditor& editor = app.commandList.editor;
    editor.kind = kind;
    KindDefaults d = kindDefaults(kind);
    if (d.command) editor.command = *d.command;
    if (d.description) editor.description = *d.description;
    if (d.pause) editor.pause = *d.pause;
    editor.changed.emit();
}

void openCommandEditor(App& app) {
    CommandList& list = app.commandList;
    int row = list.current();
    if (row < 0) return;
    fillEditor(list, row);
    showEditor(app);
}

void newCommandEntry(App& app) {
    app.commandList.clearSelection();
    showEditor(app);
}

void duplicateCommandEntry(App& app) {
    CommandList& list = app.commandList;
    int row = list.current();
    if (row < 0) return;
    fillEditor(list, row);
    list.clearSelection();
    showEditor(app);
}

// The panel is closed first. The cleaned fields then replace the four cells of the current row in
// place, or go into a new row at the end.
void applyCommandEditor(App& app) {
    CommandList& list = app.commandList;
    setEntryPanel(app, WindowId::CommandListWindow, true);
    list.setEnabled(true);
    const KindEditor& e = list.editor;
    std::vector<std::string> cells{kindText(e.kind), cleanField(e.command), cleanField(e.pause),
                                   cleanField(e.description)};
    int row = list.current();
    if (row < 0) {
        list.insertRowCells(list.rowCount(), std::move(cells));
    } else {
        for (int c = 0; c < 4; ++c) list.setCell(row, c, cells[c]);
    }
    setModified(app, ListId::CommandList, true);
}

void cancelCommandEditor(App& app) {
    setEntryPanel(app, WindowId::CommandListWindow, true);
    app.commandList.setEnabled(true);
}

void deleteCurrentCommand(App& app) {
    int row = app.commandList.current();
    if (row < 0) return;
    app.commandList.removeRow(row);
    setModified(app, ListId::CommandList, true);
}

void deleteSelectedCommands(App& app) {
    CommandList& list = app.commandList;
    std::vector<int> rows = list.selectedRows();
    if (rows.empty()) return;
    if (app.ui.showMessage(WindowId::CommandListWindow, "Parlotek", "Selektion löschen?"_l9, IconQuestion,
                           ButtonsYesNo) != ResultYes)
        return;
    // Removes rows in the reverse of the returned order, so that with ascending row numbers no
    // removal shifts a row still to be removed.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) list.removeRow(*it);
    setModified(app, ListId::CommandList, true);
}

void clearCommandList(App& app) {
    // Nothing happens unless the user confirms the unsaved-change warning. The sort state,
    // modified flag and file name are reset before the rows go.
    if (warnUnsaved(app, ListId::CommandList) != ResultYes) return;
    CommandList& list = app.commandList;
    list.clearSortState();
    setModified(app, ListId::CommandList, false);
    list.setFileName({});
    list.clear();
    // Widths fitted to the rows that are gone would only get in the way.
    list.restoreStartWidths();
}

void editCommandCell(App& app, int row, int column, std::string_view text) {
    // The kind column cannot be edited in place. The text columns are cleaned the same way as the
    // editor's fields.
    if (column != CommandList::ColCommand && column != CommandList::ColPause &&
        column != CommandList::ColDescription)
        return;
    app.commandList.setCell(row, column, cleanField(text));
}

void sortCommandList(App& app, int column) { app.commandList.sortBy(column); }

void restoreCommandOrder(App& app) { app.commandList.restoreUnsortedOrder(); }

namespace {

void search(App& app, int from) {
    CommandList& list = app.commandList;
    SearchField& field = list.search;
    // While the editor is open the current row is the one being edited;
    // a search must not move it elsewhere.
    if (field.text.empty() || entryPanelOpen(app, WindowId::CommandListWindow)) return;
    int row = list.find(field.text, from);
    if (row >= 0) {
        list.setCurrent(row);
        list.scrollTo(row);
        return;
    }
    list.clearSelection();
    // The cursor is clamped to the text length because the view writes the cursor directly.
    int cursor = std::min(field.cursor, static_cast<int>(field.text.size()));
    // When nothing matches, the character before the cursor is removed: text "abx" with cursor 3
    // becomes "ab" with cursor 2.
    if (cursor > 0) {
        field.text.erase(cursor - 1, 1);
        field.cursor = cursor - 1;
        field.changed.emit();
    }
    field.shakeRequested.emit();
}

} // namespace

void searchFromTop(App& app) { search(app, 0); }

// When current() is -1 this starts at row 0.
void searchNext(App& app) { search(app, app.commandList.current() + 1); }

void commandDragStarted(App& app) {
    // A row already remembered from an earlier drag is kept.
    if (app.state.cmdDragRow < 0) app.state.cmdDragRow = app.commandList.current();
}

void commandDragEnded(App& app) { app.state.cmdDragRow = -1; }

void moveCommandRow(App& app, int from, int target) {
    CommandList& list = app.commandList;
    int n = list.rowCount();
    if (from < 0 || from >= n) return;
    if (target >= n) target = -1;
    int at = target < 0 ? n : target;
    // The unsorted position is carried over to the copy so that restoring the order still places
    // the row.
    int position = list.rowData(from);
    list.insertRowCells(at, list.rowCells(from));
    list.setRowData(at, position);
    // The copy is inserted before the original is removed. If the copy lands at or above the
    // original, the original has moved down by one. With five rows, row 1 dropped on 3: the copy
    // goes to 3, row 1 is removed, and the moved row ends at 2. Row 3 dropped on 1: the copy goes
    // to 1, row 4 is removed, and the row ends at 1.
    int removeAt = from < at || target < 0 ? from : from + 1;
    list.removeRow(removeAt);
    int moved = removeAt < at ? at - 1 : at;
    if (target < 0) list.clearSelection();
    else list.setCurrent(moved);
    // Dropping a row on itself or on the row below it leaves it in place and does not mark the
    // list modified.
    if (moved != from) setModified(app, ListId::CommandList, true);
}

void commandReturnKey(App& app) {
    CommandList& list = app.commandList;
    // A disabled list means the editor is open, so Return confirms the editor.
    if (!list.enabled() || list.current() < 0) applyCommandEditor(app);
    else openCommandEditor(app);
}

void commandEscapeKey(App& app) {
    CommandList& list = app.commandList;
    if (!list.enabled() || list.current() < 0) cancelCommandEditor(app);
}

} // namespace pk
