// The windows of the program and what is fixed about each of them.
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
    ChartWindow, // the chart of the protocol, opened from the protocol window
    DeviceWaitWindow, // a run waits for its device to come back
};

inline constexpr int windowCount = 11;

// The title each window gets when it is built (Latin-9).
std::string windowTitle(WindowId id);

} // namespace pk
