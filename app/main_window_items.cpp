/*
 * Maps the main window's four window toggle buttons to the windows they show, and back.
 */
#include "app/main_window_items.h"

namespace pk {

WindowId windowOfMainButton(int item) {
    switch (item) {
    case MainSettingsButton:
        return WindowId::SettingsWindow;
    case MainCommandListButton:
        return WindowId::CommandListWindow;
    case MainProgramButton:
        return WindowId::ProgramWindow;
    case MainProtocolButton:
        return WindowId::ProtocolWindow;
    // Other items, such as quit, help or the keys, map to the main window itself;
    // mainButtonOfWindow gives 0 for windows without a button.
    default:
        return WindowId::MainWindow;
    }
}

int mainButtonOfWindow(WindowId window) {
    switch (window) {
    case WindowId::SettingsWindow:
        return MainSettingsButton;
    case WindowId::CommandListWindow:
        return MainCommandListButton;
    case WindowId::ProgramWindow:
        return MainProgramButton;
    case WindowId::ProtocolWindow:
        return MainProtocolButton;
    default:
        return 0;
    }
}

} // namespace pk
