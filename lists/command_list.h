// The command list of a device: CommandTemplate rows in four columns, with
// what the command-list window shows around them (name field, sort state,
// search field, kind editor).
//
// The window's view binds these members: it shows them, listens to their
// signals, and writes what the user types straight into the plain fields
// (editor fields, search text and cursor) before it dispatches the event. The
// core emits the signals only for changes it makes itself.
#pragma once

#include "base/list_model.h"
#include "base/signal.h"
#include "lists/command_kind.h"

#include <array>
#include <string>
#include <string_view>

namespace pk {

// The kind editor under the list ("Typ:", "Kommando:", "Beschreibung:",
// "Pause [ms]:", the confirm button).
struct KindEditor {
    int kind = KindCommand; // index of the "Typ:" drop-down
    std::string command = "Neuer Eintrag";
    std::string description = "Kommando";
    std::string pause = "1000";
    std::string confirmLabel = "Neu"; // "Neu" or "Ändern"
    Signal<> changed;                 // the core set the fields or the label
};

// The search field: its text and the position of its text cursor (bytes;
// the text is Latin-9, one byte per character).
struct SearchField {
    std::string text;
    int cursor = 0;
    Signal<> changed;        // the core changed text or cursor
    Signal<> shakeRequested; // nothing matched: shake the window
};

class CommandList : public ListModel {
public:
    enum Column { ColKind = 0, ColCommand = 1, ColPause = 2, ColDescription = 3 };
    CommandList();

    CommandTemplate templateAt(int row) const;

    // ---- name field ("Set:"): file part of the last file loaded or saved ----
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string name);
    Signal<> fileNameChanged;

    // ---- sort state ----
    // The column the list is sorted by, -1 while unsorted. The restore
    // button is enabled exactly while the list is sorted.
    int sortColumn() const { return sortColumn_; }
    bool sorted() const { return sortColumn_ >= 0; }
    // A click on the header of "Kommando:" or "Beschreibung:". Each column
    // keeps its own order and flips it on every click; a column starts
    // ascending, so its first click sorts descending.
    void sortBy(int column);
    // Brings back the order the rows had before the first sort (rows added
    // while sorted follow the others) and leaves the list unsorted.
    void restoreUnsortedOrder();
    // Forgets the sort state without reordering (the list is being emptied).
    void clearSortState();
    Signal<> sortStateChanged;

    // The first row at or after `from` whose "Kommando:" contains `text`,
    // ignoring letter case; -1 when none.
    int find(std::string_view text, int from) const;

    KindEditor editor;
    SearchField search;

    // A cell editor is open in the list: Return, Escape and Delete belong to it.
    bool cellEditing = false;

    // Right click in the list: true asks for the menu of one row, false for
    // the menu with "Eintrag neu" alone.
    Signal<bool> popupRequested;

private:
    // Empties the list and fills it again with the rows in `order`, keeping
    // each row's cells, selection and unsorted position.
    void reorder(const std::vector<int>& order);

    std::string fileName_;
    int sortColumn_ = -1;
    std::array<bool, 4> descending_{}; // the order each column sorted by last
};

} // namespace pk
