// Files named on the GUI's command line (or opened from a file manager):
// a program or command list is loaded into its window, which is shown;
// device settings are loaded into the settings window for the port chosen
// there.
#pragma once

#include "app/app.h"

#include <string>
#include <vector>

namespace pk {

void openFilesFromArguments(App& app, const std::vector<std::string>& files);

} // namespace pk
