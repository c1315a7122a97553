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

    int kind(int line) const;
    // Sets the text colour of a line (or, given -1, of every line) from its kind.
    void recolour(int line);
};

} // namespace pk
