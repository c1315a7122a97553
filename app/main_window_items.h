// The main window's buttons and keys, and the windows they open.
#pragma once

#include "base/window_id.h"

namespace pk {

// Gadgets and shortcuts of the main window.
enum MainWindowItem : int {
    MainQuitButton = 1,
    MainHelpButton,
    MainAboutButton,
    MainSettingsButton,
    MainCommandListButton,
    MainProgramButton,
    MainProtocolButton,
    MainEscapeKey = 101,
    MainF1Key,
};

// The window a main-window toggle button stands for, and back; -1/none.
WindowId windowOfMainButton(int item);
int mainButtonOfWindow(WindowId window); // 0 when the window has none

} // namespace pk
