#include "lists/view/command_list_window.h"

#include "app/shell.h"

namespace pk {

CommandListWindow::CommandListWindow(App& app) : WindowView(app, WindowId::CommandListWindow, 615, 510, true) {
    list_ = std::make_unique<ui::ListView>(app.commandList);
    list_->setGridLines(true);
    gtk_container_add(GTK_CONTAINER(window_), list_->widget());
    gtk_widget_show_all(list_->widget());
    title_ = app.titleChanged.connect([this](WindowId w) {
        if (w == id_) setTitle(listWindowTitle(app_, id_));
    });
    setTitle(listWindowTitle(app, id_));
    gtk_window_move(GTK_WINDOW(window_), 10, 10);
}

} // namespace pk
