// The protocol window ("Parlotek - Protokoll").
#pragma once

#include "ui/window_view.h"

namespace pk {

class ProtocolWindow : public ui::WindowView {
public:
    explicit ProtocolWindow(App& app);
};

} // namespace pk
