// The program: ProgramLine rows in five columns, several selectable, with
// what the program window shows around them (name field, line editor).
//
// The window's view binds these members: it shows them, listens to their
// signals, and writes what the user types straight into the plain fields of
// the line editor before it dispatches the event. The core emits the signals
// only for changes it makes itself.
#pragma once

#include "base/list_model.h"
#include "base/signal.h"
#include "lists/command_kind.h"

#include <string>
#include <string_view>
#include <vector>

namespace pk {

// The line editor under the list. Kind and command are read-only there.
struct LineEditor {
    std::string kind; // kind as text ("Typ:")
    std::string command;
    std::string pause;
    std::string parameters;
    int savedKind = 0;                // saved kind of the line the editor was filled from
    std::string confirmLabel = "Neu"; // "Neu" or "Ändern"
    Signal<> changed;                 // the core set the fields or the label
};

// Which pop-up menu a right click in the program list shows, and the enabled
// state of its activation entries.
struct ProgramPopup {
    enum class Menu { NoLine, OneLine, SeveralLines };
    Menu menu = Menu::NoLine;
    bool deactivateEnabled = false; // "Eintrag deaktivieren" / "Einträge deaktivieren"
    bool activateEnabled = false;   // "Eintrag aktivieren" / "Einträge aktivieren"
    bool operator==(const ProgramPopup&) const = default;
};

class Program : public ListModel {
public:
    enum Column { ColKind = 0, ColCommand = 1, ColPause = 2, ColParameters = 3, ColSendString = 4 };
    Program();

    int kind(int line) const;
    // Sets the text colour of a line (or, given -1, of every line) from its kind.
    void recolour(int line);

    // A line with all five columns and its saved kind.
    ProgramLine line(int line) const;
    // Inserts a line (index out of range appends), coloured by its kind;
    // returns its index.
    int insertLine(int index, const ProgramLine& line);
    // Replaces all five columns and the saved kind of a line, recoloured.
    void setLine(int index, const ProgramLine& line);

    // Activation state (kind 11 lines with or without "Comment").
    LineState state(int line) const;
    int savedKind(int line) const { return rowData(line); }
    void setSavedKind(int line, int kind) { setRowData(line, kind); }

    // The menu a right click shows for the current selection.
    ProgramPopup popup() const;

    // ---- name field ("Set:") ----
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string name);
    Signal<> fileNameChanged;

    LineEditor editor;

    // A cell editor is open in the list: Return, Escape, Delete, Ctrl+C and
    // Ctrl+V belong to it.
    bool cellEditing = false;

    // Right click in the list: the menu to show.
    Signal<ProgramPopup> popupRequested;

private:
    std::string fileName_;
};

} // namespace pk
