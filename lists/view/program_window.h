// The program window ("Parlotek - Programm").
#pragma once

#include "ui/list_view.h"
#include "ui/window_view.h"

#include <memory>

namespace pk {

class ProgramWindow : public ui::WindowView {
public:
    explicit ProgramWindow(App& app);
    ui::ListView& list() { return *list_; }

private:
    std::unique_ptr<ui::ListView> list_;
    Connection title_;
};

} // namespace pk
