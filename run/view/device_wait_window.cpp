/*
 * Shows a run's wait for its lost device in a small window kept above the others: a warning
 * picture, a wrapping label and a cancel button. The label's text comes from deviceWaitText
 * applied to app.state.run.deviceWait and is rebuilt on construction, on each show and whenever
 * the app's deviceWaitChanged or deviceWaitUpdated signal fires. The cancel button emits
 * DeviceWaitCancel.
 */
#include "run/view/device_wait_window.h"

#include "base/text.h"
#include "run/reconnect.h"
#include "ui/widgets.h"

namespace pk {

namespace {

constexpr int margin = 10;
// 52 is margin 10, picture 32 and another gap of 10.
constexpr int textLeft = 52; // right of the 32-pixel picture
constexpr int buttonHeight = 30;
constexpr int buttonWidth = 120;

} // namespace

DeviceWaitWindow::DeviceWaitWindow(App& app)
    : WindowView(app.loop, WindowId::DeviceWaitWindow, width, height, false), app_(app) {
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed);
    ui::place(fixed, ui::image("warn_32"), margin, margin, 32, 32);

    text_ = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(text_), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(text_), PANGO_WRAP_WORD_CHAR);
    gtk_misc_set_alignment(GTK_MISC(text_), 0.0f, 0.0f);
    // The label fills the height left after the top margin, the button and the two gaps around it:
    // height - 3 * 10 - 30.
    ui::place(fixed, text_, textLeft, margin, width - textLeft - margin, height - 3 * margin - buttonHeight);

    cancel_ = ui::button("Abbrechen", "Beendet den Programmlauf, ohne auf das Gerät zu warten."_l9);
    gtk_widget_set_can_default(cancel_, TRUE);
    ui::place(fixed, cancel_, width - margin - buttonWidth, height - margin - buttonHeight, buttonWidth,
              buttonHeight);
    emitOnClick(cancel_, DeviceWaitCancel);

    gtk_widget_show_all(fixed);
    // Both signals only rebuild the text; the bool of deviceWaitChanged is ignored.
    changed_ = app.deviceWaitChanged.connect([this](bool) { refresh(); });
    updated_ = app.deviceWaitUpdated.connect([this] { refresh(); });
    refresh();
}

void DeviceWaitWindow::refresh() {
    gtk_label_set_text(GTK_LABEL(text_), toUtf8(deviceWaitText(app_.state.run.deviceWait)).c_str());
}

void DeviceWaitWindow::show() {
    refresh();
    WindowView::show();
    // As default and focus widget, Cancel answers the Enter key.
    gtk_widget_grab_default(cancel_);
    gtk_widget_grab_focus(cancel_);
}

} // namespace pk
