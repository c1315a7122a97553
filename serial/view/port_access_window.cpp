#include "serial/view/port_access_window.h"

namespace pk {

PortAccessWindow::PortAccessWindow(App& app) : WindowView(app, WindowId::PortAccessWindow, 490, 200, true) {}

} // namespace pk
