// The nine windows of the program and what is fixed about each of them.
#pragma once

#include <string>

namespace pk {

enum class WindowId {
    MainWindow,
    CommandListWindow,
    ProgramWindow,
    SettingsWindow,
    ProtocolWindow,
    AboutWindow,
    ProgramInfoEditor,
    PauseInfoWindow,
    PortAccessWindow,
};

inline constexpr int windowCount = 9;

// The title each window gets when it is built (Latin-9).
std::string windowTitle(WindowId id);

} // namespace pk
