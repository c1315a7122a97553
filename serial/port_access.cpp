/*
 * Sets up the port access list with three columns and multiple selection, and keeps its status
 * text, signalling only real changes.
 */
#include "serial/port_access.h"

#include <utility>

namespace pk {

PortAccessList::PortAccessList() : ListModel(Selection::Multiple) {
    setColumns({
        ColumnInfo{"ComPort-Name", 100},
        ColumnInfo{"tag", 110},
        ColumnInfo{"access", 70},
    });
}

void PortAccessList::setStatus(std::string text) {
    if (text == status_) return;
    status_ = std::move(text);
    statusChanged.emit();
}

} // namespace pk
