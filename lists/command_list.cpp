#include "lists/command_list.h"

namespace pk {

CommandList::CommandList() : ListModel(Selection::Single) {
    setColumns({
        {"Typ", 35, Align::Right, false, false},
        {"Kommando:", 220, Align::Left, true, true},
        {"Pause:", 50, Align::Right, true, false},
        {"Beschreibung:", 400, Align::Left, true, true},
    });
}

} // namespace pk
