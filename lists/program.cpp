#include "lists/program.h"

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

} // namespace pk
