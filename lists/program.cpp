/*
 * Holds the program lines as a multiple-selection list model with five text columns. A line's kind
 * is parsed from the text of its kind column, while its saved kind is stored per row separately.
 * Each row's text colour follows its kind and is reset by insertLine and setLine after they write
 * the cells. popup() derives the context menu and the activate/deactivate flags from the current
 * selection, and setFileName emits fileNameChanged only when the name actually changes.
 */
#include "lists/program.h"

#include "base/text.h"

namespace pk {

Program::Program() : ListModel(Selection::Multiple) {
    setColumns({
        {"Typ", 35, Align::Right, false, false},
        {"Kommando:", 220, Align::Left, false, false},
        {"Pause:", 50, Align::Right, true, false},
        {"Parameter:", 80, Align::Left, true, false},
        {"Send-String:", 250, Align::Left, false, false},
    });
}

int Program::kind(int line) const { return parseKind(cell(line, ColKind)); }

void Program::recolour(int line) {
    // A negative line recolours every row inside one Batch.
    if (line < 0) {
        Batch batch(*this);
        for (int i = 0; i < rowCount(); ++i) setRowForeground(i, kindColour(kind(i)));
        return;
    }
    setRowForeground(line, kindColour(kind(line)));
}

ProgramLine Program::line(int index) const {
    ProgramLine l;
    l.kind = kind(index);
    l.command = cell(index, ColCommand);
    l.pause = cell(index, ColPause);
    l.parameters = cell(index, ColParameters);
    l.sendString = cell(index, ColSendString);
    l.savedKind = savedKind(index);
    return l;
}

int Program::insertLine(int index, const ProgramLine& l) {
    // The model may place the row at a different index than the one requested, so the saved kind
    // and the colour use the returned index.
    int at = insertRowCells(index, {kindText(l.kind), l.command, l.pause, l.parameters, l.sendString});
    setSavedKind(at, l.savedKind);
    recolour(at);
    return at;
}

void Program::setLine(int index, const ProgramLine& l) {
    // An index out of range is ignored and leaves the list unchanged.
    if (index < 0 || index >= rowCount()) return;
    setCell(index, ColKind, kindText(l.kind));
    setCell(index, ColCommand, l.command);
    setCell(index, ColPause, l.pause);
    setCell(index, ColParameters, l.parameters);
    setCell(index, ColSendString, l.sendString);
    setSavedKind(index, l.savedKind);
    recolour(index);
}

LineState Program::state(int line) const { return lineState(kind(line), cell(line, ColCommand)); }

ProgramPopup Program::popup() const {
    ProgramPopup p;
    std::vector<int> selected = selectedRows();
    if (selected.empty()) return p;
    p.menu = selected.size() == 1 ? ProgramPopup::Menu::OneLine : ProgramPopup::Menu::SeveralLines;
    // The activate and deactivate flags are taken from the first selected line only, even when
    // several lines are selected.
    LineState s = state(selected.front());
    p.deactivateEnabled = s == LineState::Active;
    p.activateEnabled = s == LineState::Deactivated;
    return p;
}

void Program::setFileName(std::string name) {
    if (name == fileName_) return;
    fileName_ = std::move(name);
    fileNameChanged.emit();
}

} // namespace pk
