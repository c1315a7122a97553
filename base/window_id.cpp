/*
 * Maps each WindowId to the fixed Latin-9 title its window gets when it is built.
 */
#include "base/window_id.h"

#include "base/text.h"

namespace pk {

std::string windowTitle(WindowId id) {
    switch (id) {
    case WindowId::MainWindow: return "Parlotek";
    // Only this title has a non-ASCII letter, so only it needs _l9 to turn the UTF-8 source
    // literal into Latin-9 bytes at compile time.
    case WindowId::CommandListWindow: return "Parlotek - Gerätekommandoliste"_l9;
    case WindowId::ProgramWindow: return "Parlotek - Programm";
    case WindowId::SettingsWindow: return "Parlotek - Einstellungen";
    case WindowId::ProtocolWindow: return "Parlotek - Protokoll";
    case WindowId::AboutWindow: return "Parlotek - about";
    case WindowId::ProgramInfoEditor: return "Parlotek - Programminfo-Editor";
    case WindowId::PauseInfoWindow: return "Parlotek - Pause: Info";
    case WindowId::PortAccessWindow: return "Existing ComPort authorisation ...";
    case WindowId::ChartWindow: return "Parlotek - Diagramm";
    case WindowId::DeviceWaitWindow: return "Parlotek - Verbindung unterbrochen";
    }
    // Reached only for a value that is none of the enumerators, such as one cast from an integer;
    // it gives an empty title.
    return {};
}

} // namespace pk
