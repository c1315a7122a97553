#include "lists/program.h"

#include "app/text.h"
#include "lists/command_kind.h"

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
    if (line < 0) {
        for (int i = 0; i < rowCount(); ++i) setRowForeground(i, kindColour(kind(i)));
        return;
    }
    setRowForeground(line, kindColour(kind(line)));
}

} // namespace pk
