// The port access window ("Existing ComPort authorisation ...").
#pragma once

#include "ui/window_view.h"

namespace pk {

class PortAccessWindow : public ui::WindowView {
public:
    explicit PortAccessWindow(App& app);
};

} // namespace pk
