// The operations of the program window, and how templates of the command
// list come into the program. Every operation that changes lines marks the
// program modified and recolours the lines it touched; activating,
// deactivating and in-place cell edits do not mark it modified.
#pragma once

#include "app/app.h"

#include <string_view>

namespace pk {

// ---- line editor ----
// Opens the editor on the current line (double-click, "Eintrag ändern").
// Nothing happens without a current line.
void openLineEditor(App& app);
// "Eintrag duplizieren": fills the editor from the current line and clears
// the selection, so that confirming appends the edited copy.
void duplicateIntoLineEditor(App& app);
// "Okay": closes the editor; replaces kind, command, pause and parameters of
// the current line (the send string stays), or appends a line when none is
// current.
void applyLineEditor(App& app);
// "Abbruch": closes the editor, nothing changes.
void cancelLineEditor(App& app);

// ---- lines ----
// "Eintrag löschen": removes the current line.
void deleteCurrentLine(App& app);
// Removes every selected line, last first. With `ask` (the Delete key) only
// after "Selektion löschen?" was answered Yes.
void deleteSelectedLines(App& app, bool ask);
// "Einträge duplizieren": appends a copy of each selected line, in order.
void duplicateSelectedLines(App& app);
// "x 2", "x 3", "x 5", "x 10": appends `copies` copies of the first selected line.
void duplicateFirstSelected(App& app, int copies);
// "Einträge-Pausen...": sets the pause of every selected line.
void setSelectedPauses(App& app, std::string_view pause);
// Deactivates the selected active lines / activates the selected
// deactivated lines.
void deactivateSelectedLines(App& app);
void activateSelectedLines(App& app);
// A finished in-place edit of "Pause:" or "Parameter:".
void editProgramCell(App& app, int row, int column, std::string_view text);
// New button, Ctrl+N: after the unsaved-change check empties the program,
// its name field and its info text.
void clearProgram(App& app);

// ---- templates from the command list ----
enum class DropAction { Copy, Move };
// "Kopie in Programmfenster": the current template into the program; with a
// current line asks whether to overwrite the selected lines.
void takeTemplateFromMenu(App& app);
// A template dropped on line `target` (-1 below the last line): Copy inserts
// it in front of that line, Move replaces the line; either keeps the old
// line's parameters.
void takeTemplateByDrop(App& app, int target, DropAction action);

// ---- dragging within the list ----
// A drag started: remembers the current line and the number of selected
// lines (unless a drag is remembered already).
void programDragStarted(App& app);
// The drag did not start or has ended: forgets it.
void programDragEnded(App& app);
// Moves the remembered line to drop target `target` (-1 below the last
// line), with its saved kind; the moved line becomes current.
void moveProgramLine(App& app, int target);

} // namespace pk
