/*
 * Builds the pause info window for one text: a 32-pixel picture at the left, the text in a
 * wrapping label to its right and one full-width button below, all at fixed pixel positions. The
 * label's height is measured before anything is placed, and the button position and window height
 * follow from it, so a longer text makes a taller window. show() then gives the button the default
 * action and the focus.
 */
#include "run/view/pause_info_window.h"

#include "base/text.h"
#include "run/interactive.h"
#include "ui/widgets.h"

#include <algorithm>

namespace pk {

namespace {

constexpr int margin = 10;
constexpr int textLeft = 52; // right of the 32-pixel picture
// The width left for the text: 440 - 52 - 10 = 378 pixels.
constexpr int textWidth = PauseInfoWindow::width - textLeft - margin;
constexpr int buttonHeight = 32;

// The height a text needs in the label at the given width, in pixels.
int neededHeight(GtkWidget* label, const std::string& utf8, int width) {
    PangoLayout* layout = gtk_widget_create_pango_layout(label, utf8.c_str());
    // Pango measures in its own units, so the pixel width is scaled; the wrap mode matches the
    // label's, so the measured height is the height the label draws.
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return h;
}

} // namespace

PauseInfoWindow::PauseInfoWindow(App& app, std::string_view text, std::string_view buttonText)
    : WindowView(app.loop, WindowId::PauseInfoWindow, width, 132, false), app_(app) {
    GdkColor colour = ui::gdkColour(background);
    gtk_widget_modify_bg(window_, GTK_STATE_NORMAL, &colour);
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed);

    picture_ = ui::image("info_32");
    ui::place(fixed, picture_, margin, margin, 32, 32);

    // Shown as it is: no markup, line feeds break lines, long lines wrap.
    const std::string utf8 = toUtf8(text);
    text_ = gtk_label_new(nullptr);
    gtk_label_set_text(GTK_LABEL(text_), utf8.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(text_), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(text_), PANGO_WRAP_WORD_CHAR);
    gtk_misc_set_alignment(GTK_MISC(text_), 0.0f, 0.0f);
    // Never below the picture's height, so a one-line text still lines up with the picture; a
    // measured 17 pixels becomes 32.
    textHeight_ = std::max(32, neededHeight(text_, utf8, textWidth));
    ui::place(fixed, text_, textLeft, margin, textWidth, textHeight_);

    button_ = ui::button(buttonText);
    gtk_widget_set_can_default(button_, TRUE);
    // The button starts 10 pixels below the text, whose top is at 10; with textHeight 32 it spans
    // 52 to 84, and height() gives 92, leaving 8 pixels below.
    ui::place(fixed, button_, margin, textHeight_ + 20, width - 2 * margin, buttonHeight);
    emitOnClick(button_, PauseInfoButton);
    addShortcut(PauseInfoKeyReturn, GDK_Return);
    addShortcut(PauseInfoKeyEscape, GDK_Escape);

    gtk_widget_set_size_request(window_, width, height());
    gtk_window_resize(GTK_WINDOW(window_), width, height());
    gtk_widget_show_all(fixed);
}

void PauseInfoWindow::show() {
    WindowView::show();
    // This runs after the base show(), so the button is in a shown window when it takes the
    // default action and the focus.
    gtk_widget_grab_default(button_);
    gtk_widget_grab_focus(button_);
}

} // namespace pk
