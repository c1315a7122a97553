#include "protocol/view/protocol_window.h"

namespace pk {

ProtocolWindow::ProtocolWindow(App& app) : WindowView(app, WindowId::ProtocolWindow, 500, 246, true) {
    gtk_window_move(GTK_WINDOW(window_), 500, 50);
}

} // namespace pk
