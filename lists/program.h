// The program: ProgramLine rows in five columns, several selectable.
#pragma once

#include "app/list_model.h"

#include <string>

namespace pk {

class Program : public ListModel {
public:
    enum Column { ColKind = 0, ColCommand = 1, ColPause = 2, ColParameters = 3, ColSendString = 4 };
    Program();

    std::string fileName; // "Set:" name field
};

} // namespace pk
