// The command list of a device: CommandTemplate rows in four columns.
#pragma once

#include "app/list_model.h"

#include <string>

namespace pk {

class CommandList : public ListModel {
public:
    enum Column { ColKind = 0, ColCommand = 1, ColPause = 2, ColDescription = 3 };
    CommandList();

    std::string fileName; // "Set:" name field: file part of the last file loaded or saved
    int sortColumn = -1;  // column the list is sorted by, -1 unsorted
};

} // namespace pk
