// The command-list window ("Parlotek - Gerätekommandoliste").
#pragma once

#include "ui/list_view.h"
#include "ui/window_view.h"

#include <memory>

namespace pk {

class CommandListWindow : public ui::WindowView {
public:
    explicit CommandListWindow(App& app);
    ui::ListView& list() { return *list_; }

private:
    std::unique_ptr<ui::ListView> list_;
    Connection title_;
};

} // namespace pk
