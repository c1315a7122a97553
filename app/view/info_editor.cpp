/*
 * Implements the program info editor: a scrolled text view, a label with the program's line count
 * and an "Übernehmen" button. A button click and the Escape shortcut come back as events through
 * the ProgramInfoEditor dispatch table, and both end in takeProgramInfo with the editor's current
 * lines. The app's programInfoRefill signal pushes new lines in and refreshes the count, and the
 * Resize route re-lays the widgets against the window size. Text is converted between the
 * program's own encoding and GTK's UTF-8 in lines() and setLines().
 */
#include "app/view/info_editor.h"

#include "app/shell.h"
#include "base/glib_text.h"
#include "base/text.h"
#include "ui/widgets.h"

#include <algorithm>

namespace pk {

InfoEditor::InfoEditor(App& app)
    : WindowView(app.loop, WindowId::ProgramInfoEditor, 455, 195, true), app_(app) {
    GtkWindow* w = GTK_WINDOW(window_);
    gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_position(w, GTK_WIN_POS_CENTER);
    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller_), GTK_SHADOW_IN);
    text_ = gtk_text_view_new();
    gtk_container_add(GTK_CONTAINER(scroller_), text_);
    // The count is set here and on each refill; nothing else in this file updates it.
    count_ = ui::label(programLineCountText(app));
    take_ = ui::button("Übernehmen"_l9);
    gtk_widget_set_can_default(take_, TRUE);
    gtk_window_set_default(w, take_);
    ui::place(fixed_, scroller_, 5, 5, 445, 155);
    ui::place(fixed_, count_, 5, 163, 250, 24);
    // The button is as large as its caption needs in the font in use (the
    // dots of the "Ü" included), at least 110 x 26.
    int takeWidth = 0, takeHeight = 0;
    ui::naturalSize(take_, takeWidth, takeHeight);
    ui::place(fixed_, take_, 335, 163, std::max(takeWidth, 110), std::max(takeHeight, 26));
    emitOnClick(take_, InfoTakeButton);
    addShortcut(InfoEscapeKey, GDK_Escape);
    gtk_widget_show_all(fixed_);

    // Escape clicks the button rather than calling takeProgramInfo itself, so both ways go through
    // the same click route.
    app.loop.routes(WindowId::ProgramInfoEditor)
        .on(EventKind::Gadget, InfoTakeButton, [this](const Event&) { takeProgramInfo(app_, lines()); })
        .on(EventKind::Menu, InfoEscapeKey, [this](const Event&) { gtk_button_clicked(GTK_BUTTON(take_)); })
        .on(EventKind::Resize, [this](const Event&) { layout(); });
    // refill_ disconnects when the editor is destroyed, so this lambda's captured this is never
    // called after the view is gone.
    refill_ = app.programInfoRefill.connect([this](std::vector<std::string> lines) {
        setLines(lines);
        ui::setLabelText(count_, programLineCountText(app_));
    });
}

// Keeps the text area 5 pixels in from the sides and 40 above the bottom, with the count and
// button 32 up. A 455 x 195 window gives a 445 x 155 scroller and the button at 335, 163, as in
// the constructor; the max keeps the scroller at least 10 x 10.
void InfoEditor::layout() {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    gtk_widget_set_size_request(scroller_, std::max(width - 10, 10), std::max(height - 40, 10));
    gtk_fixed_move(GTK_FIXED(fixed_), count_, 5, height - 32);
    gtk_fixed_move(GTK_FIXED(fixed_), take_, width - 120, height - 32);
}

std::vector<std::string> InfoEditor::lines() const {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // gtk_text_buffer_get_text returns a newly allocated string, which is handed to GlibText.
    GlibText utf8(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
    std::string text = fromUtf8(utf8.get());
    // Splitting on "\n" is the inverse of the join in setLines.
    return split(text, "\n");
}

void InfoEditor::setLines(const std::vector<std::string>& lines) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_));
    std::string utf8 = toUtf8(join(lines, "\n"));
    // Replaces the whole buffer; -1 makes GTK take the length from the terminating zero.
    gtk_text_buffer_set_text(buffer, utf8.c_str(), -1);
}

} // namespace pk
