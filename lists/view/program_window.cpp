#include "lists/view/program_window.h"

#include "app/shell.h"

namespace pk {

ProgramWindow::ProgramWindow(App& app) : WindowView(app, WindowId::ProgramWindow, 640, 482, true) {
    list_ = std::make_unique<ui::ListView>(app.program);
    gtk_container_add(GTK_CONTAINER(window_), list_->widget());
    gtk_widget_show_all(list_->widget());
    title_ = app.titleChanged.connect([this](WindowId w) {
        if (w == id_) setTitle(listWindowTitle(app_, id_));
    });
    setTitle(listWindowTitle(app, id_));
    gtk_window_move(GTK_WINDOW(window_), 100, 32);
}

} // namespace pk
