// The operations of the command-list window. Every operation that changes
// rows marks the command list modified, except in-place cell edits.
#pragma once

#include "app/app.h"

#include <string_view>

namespace pk {

// ---- kind editor ----
// The user chose a kind in the "Typ:" drop-down: fills command, description
// and pause as the kind prescribes.
void chooseKind(App& app, int kind);
// Opens the editor on the current row ("Eintrag ändern", double-click,
// Return). Nothing happens without a current row.
void openCommandEditor(App& app);
// "Eintrag neu": clears the selection and opens the editor with the fields
// as they are.
void newCommandEntry(App& app);
// "Eintrag duplizieren": fills the editor from the current row and clears
// the selection, so that confirming appends the copy.
void duplicateCommandEntry(App& app);
// "Okay": closes the editor; replaces the current row, or appends a row when
// none is current.
void applyCommandEditor(App& app);
// "Abbruch": closes the editor, nothing changes.
void cancelCommandEditor(App& app);

// ---- rows ----
// "Eintrag löschen": removes the current row.
void deleteCurrentCommand(App& app);
// Delete key: asks "Selektion löschen?" and on Yes removes the selected row.
void deleteSelectedCommands(App& app);
// New button, Ctrl+N: after the unsaved-change check empties the list, its
// name field and its sort state.
void clearCommandList(App& app);
// A finished in-place edit of "Kommando:", "Pause:" or "Beschreibung:".
void editCommandCell(App& app, int row, int column, std::string_view text);

// ---- order ----
// A click on the header of "Kommando:" or "Beschreibung:".
void sortCommandList(App& app, int column);
// The restore button.
void restoreCommandOrder(App& app);

// ---- search (the field's text and cursor are in commandList.search) ----
// The field's text changed: searches from the first row.
void searchFromTop(App& app);
// The search button: searches from the row after the current one.
void searchNext(App& app);

// ---- dragging within the list ----
// A drag started in the list: remembers the current row (unless a drag is
// remembered already).
void commandDragStarted(App& app);
// The drag did not start or has ended: forgets the row.
void commandDragEnded(App& app);
// Moves row `from` to drop target `target` (the row it is dropped on, -1
// below the last row); the moved row becomes current.
void moveCommandRow(App& app, int from, int target);

// ---- keys ----
// Return: applies the editor when it is open or no row is current;
// otherwise opens the editor on the current row.
void commandReturnKey(App& app);
// Escape: closes the editor when it is open or no row is current.
void commandEscapeKey(App& app);

} // namespace pk
