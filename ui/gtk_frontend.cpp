/*
 * Implements the GTK front end: a map from window ids to entries holds each window's factory and
 * its view, built on first use, and the visibility, placement and busy calls look windows up there
 * and do nothing for ids with no view. Modal work (message boxes, file choosers, clipboard reads)
 * runs inside an EventLoop::ModalScope. Dialogs go through runDialog, which lists each running
 * dialog so endModalDialogs can answer them innermost first. Once ending_ is set, no new message
 * box or file chooser is shown. The test hooks are reached only after the ending check and the
 * modal scope, so they meet the same guards as real dialogs.
 */
#include "ui/gtk_frontend.h"

#include "base/glib_text.h"
#include "base/text.h"

namespace pk::ui {

// Destroys the views through destroyAll, so the other windows go before the main window.
GtkFrontend::~GtkFrontend() { destroyAll(); }

// operator[] creates the entry on first registration. Registering the same id again replaces the
// factory and flag but keeps any view already built.
void GtkFrontend::registerWindow(WindowId id, Factory factory, bool visibleWhenBuilt) {
    Entry& e = windows_[id];
    e.factory = std::move(factory);
    e.visibleWhenBuilt = visibleWhenBuilt;
}

// Builds at most once: an existing view is returned as it is. An entry without a factory stays
// empty and gives null, as does an unregistered id.
WindowView* GtkFrontend::build(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return nullptr;
    Entry& e = it->second;
    if (!e.view && e.factory) e.view = e.factory();
    return e.view.get();
}

// Only looks up, never builds, so this is null until build, toggleWindow or showPauseInfo has
// created the view.
WindowView* GtkFrontend::view(WindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.view.get();
}

GtkWindow* GtkFrontend::gtkWindow(WindowId id) const {
    WindowView* v = view(id);
    return v ? GTK_WINDOW(v->window()) : nullptr;
}

bool GtkFrontend::windowExists(WindowId id) const { return view(id) != nullptr; }

bool GtkFrontend::windowVisible(WindowId id) const {
    WindowView* v = view(id);
    return v && v->visible();
}

// The first toggle builds the view and shows it only if the entry was registered visibleWhenBuilt.
// Later toggles flip between shown and hidden. visibilityChanged fires for every registered id,
// whichever branch ran, even when the factory gave no view.
void GtkFrontend::toggleWindow(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    Entry& e = it->second;
    if (!e.view) {
        build(id);
        if (e.view && e.visibleWhenBuilt) e.view->show();
    } else if (e.view->visible()) {
        e.view->hide();
    } else {
        e.view->show();
    }
    if (visibilityChanged) visibilityChanged(id);
}

// Unlike toggleWindow it never builds. visibilityChanged is called even for an unbuilt or already
// hidden window.
void GtkFrontend::hideWindow(WindowId id) {
    WindowView* v = view(id);
    if (v && v->visible()) v->hide();
    if (visibilityChanged) visibilityChanged(id);
}

// An unbuilt window gives a default-constructed WindowGeometry; otherwise position and size are
// read from the toplevel GtkWindow.
WindowGeometry GtkFrontend::windowGeometry(WindowId id) const {
    WindowGeometry g;
    if (GtkWindow* w = gtkWindow(id)) {
        gtk_window_get_position(w, &g.x, &g.y);
        gtk_window_get_size(w, &g.width, &g.height);
    }
    return g;
}

void GtkFrontend::placeWindow(WindowId id, int x, int y, int width, int height) {
    GtkWindow* w = gtkWindow(id);
    if (!w) return;
    gtk_window_move(w, x, y);
    // A width or height of zero or less keeps the window's current value for that side. E.g.
    // placeWindow(id, 10, 20, 0, 300) moves the window to (10, 20) and resizes it to its current
    // width by 300.
    if (width > 0 || height > 0) {
        int cw = 0, ch = 0;
        gtk_window_get_size(w, &cw, &ch);
        gtk_window_resize(w, width > 0 ? width : cw, height > 0 ? height : ch);
    }
}

void GtkFrontend::showPauseInfo(std::string_view text, std::string_view buttonText) {
    // Built anew every time: the text decides its size.
    destroyPauseInfo();
    // Without a factory the old window is still destroyed and nothing replaces it.
    if (!pauseInfoFactory) return;
    // This entry has no factory of its own, so build never recreates the window; view,
    // toggleWindow and destroyAll still see it through the map.
    Entry& e = windows_[WindowId::PauseInfoWindow];
    e.view = pauseInfoFactory(text, buttonText);
    if (e.view) e.view->show();
}

// Resets only the view. The map entry stays, so build for this id still finds no factory and
// returns null.
void GtkFrontend::destroyPauseInfo() {
    auto it = windows_.find(WindowId::PauseInfoWindow);
    if (it != windows_.end()) it->second.view.reset();
}

// Handles every pending GTK event without blocking, so changes made so far are processed and drawn
// before the caller goes on.
void GtkFrontend::flush() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// busyDepth_ counts nested busy calls. Only the outermost true disables windows, and only the
// matching last false restores them.
void GtkFrontend::setBusy(bool busy) {
    if (busy) {
        // Post-increment: the first call sees 0 and goes on, while nested calls only raise the
        // count.
        if (busyDepth_++ > 0) return;
        GdkCursor* watch = gdk_cursor_new(GDK_WATCH);
        for (auto& [id, e] : windows_) {
            // Only built, visible windows that are still sensitive are disabled and listed.
            // Windows the program disabled itself are therefore not enabled again at the end.
            if (!e.view || !e.view->visible()) continue;
            GtkWidget* w = e.view->window();
            if (GTK_WIDGET_SENSITIVE(w)) {
                gtk_widget_set_sensitive(w, FALSE);
                // Kept alive until it is given back (a window may be
                // destroyed meanwhile, at shutdown).
                g_object_ref(w);
                madeInsensitive_.push_back(w);
                // The watch cursor is set only when the widget has a GdkWindow. The one cursor
                // object serves every window and is unreferenced after the loop.
                if (w->window) gdk_window_set_cursor(w->window, watch);
            }
        }
        gdk_cursor_unref(watch);
        return;
    }
    // A false at depth zero is ignored. Otherwise the restore runs only when the count reaches
    // zero: true, true, false leaves the windows disabled until a second false.
    if (busyDepth_ == 0 || --busyDepth_ > 0) return;
    for (GtkWidget* w : madeInsensitive_) {
        gtk_widget_set_sensitive(w, TRUE);
        if (w->window) gdk_window_set_cursor(w->window, nullptr);
        // Drops the reference taken when the widget was disabled.
        g_object_unref(w);
    }
    madeInsensitive_.clear();
}

// The other views are reset in the loop and the map is then cleared, so the main window's view
// goes last. The factories go with the entries, so build returns null for every id until windows
// are registered again.
void GtkFrontend::destroyAll() {
    // The main window last: the others may be its children.
    for (auto& [id, e] : windows_)
        if (id != WindowId::MainWindow) e.view.reset();
    windows_.clear();
}

namespace {

// The dialogs whose gtk_dialog_run is under way, innermost last.
std::vector<GtkDialog*>& runningDialogs() {
    // One list shared by every GtkFrontend and by every dialog run through runDialog.
    static std::vector<GtkDialog*> dialogs;
    return dialogs;
}

// The dialog stays listed while gtk_dialog_run's nested loop runs. std::erase removes it by value
// once the run returns, whatever the response.
gint runDialog(GtkDialog* dialog) {
    runningDialogs().push_back(dialog);
    gint response = gtk_dialog_run(dialog);
    std::erase(runningDialogs(), dialog);
    return response;
}

} // namespace

// Sets ending_ before answering, so any message box or file chooser a returning caller opens next
// is refused.
void GtkFrontend::endModalDialogs() {
    ending_ = true;
    // Innermost first: each returns into the one around it.
    std::vector<GtkDialog*> dialogs = runningDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        gtk_dialog_response(*it, GTK_RESPONSE_DELETE_EVENT);
}

// Once ending, answers ResultClosed without any dialog; otherwise the hook or the real dialog runs
// inside the modal scope. The parent is the owner window if it is visible, else the main window,
// which is null if it was never built.
int GtkFrontend::showMessage(WindowId owner, std::string_view title, std::string_view text, int icon, int buttons) {
    if (ending_) return ResultClosed;
    EventLoop::ModalScope modal(loop_);
    if (messageHook) return messageHook(owner, title, text, icon, buttons);
    GtkWindow* parent = windowVisible(owner) ? gtkWindow(owner) : gtkWindow(WindowId::MainWindow);
    return runMessageDialog(parent, title, text, icon, buttons);
}

// The label is converted with toUtf8, and the button is made able to be the default so
// gtk_dialog_set_default_response can pick it.
GtkWidget* addDialogButton(GtkDialog* dialog, std::string_view label, const char* stockPicture, int response) {
    GtkWidget* button = gtk_button_new_with_label(toUtf8(label).c_str());
    gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_stock(stockPicture, GTK_ICON_SIZE_BUTTON));
    gtk_widget_set_can_default(button, TRUE);
    gtk_widget_show(button);
    gtk_dialog_add_action_widget(dialog, button, response);
    return button;
}

// Tries title and text as Pango markup first, so callers may pass their own tags. If the whole
// does not parse, both parts are escaped and shown literally: text "a < b" fails to parse and
// takes the escaped branch.
std::string messageMarkup(std::string_view title, std::string_view text) {
    std::string markup = "<b>" + toUtf8(title) + "</b>\n\n" + toUtf8(text);
    if (pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr)) return markup;
    return "<b>" + toUtf8(escapeMarkup(title)) + "</b>\n\n" + toUtf8(escapeMarkup(text));
}

// Maps the icon to a GtkMessageType (any other value gives info) and the buttons to a no/yes pair
// or a single OK. It then runs the dialog through runDialog and destroys it whatever the answer.
int runMessageDialog(GtkWindow* parent, std::string_view title, std::string_view text, int icon, int buttons) {
    GtkMessageType type = GTK_MESSAGE_INFO;
    switch (icon) {
    case IconWarning: type = GTK_MESSAGE_WARNING; break;
    case IconQuestion: type = GTK_MESSAGE_QUESTION; break;
    case IconError: type = GTK_MESSAGE_ERROR; break;
    default: break;
    }
    // Only the values 1 and 2 give the yes/no pair; every other value gives the single OK button.
    bool yesNo = buttons == 1 || buttons == 2;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, nullptr);
    gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), messageMarkup(title, text).c_str());
    // The window title is left empty; the title appears in bold at the top of the body instead.
    gtk_window_set_title(GTK_WINDOW(dialog), "");
    // The interface speaks German whatever the user's locale: the buttons
    // carry their own labels (with the stock pictures) instead of the stock
    // items' translated ones.
    if (yesNo) {
        addDialogButton(GTK_DIALOG(dialog), "Nein", GTK_STOCK_NO, GTK_RESPONSE_NO);
        addDialogButton(GTK_DIALOG(dialog), "Ja", GTK_STOCK_YES, GTK_RESPONSE_YES);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    } else {
        addDialogButton(GTK_DIALOG(dialog), "OK", GTK_STOCK_OK, GTK_RESPONSE_OK);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    }
    // Going through runDialog lets endModalDialogs close this box. That answer, like any other
    // close, maps to ResultClosed.
    gint response = runDialog(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    switch (response) {
    // OK and yes both give ResultYes, so the result does not tell which of the two button sets was
    // shown.
    case GTK_RESPONSE_OK:
    case GTK_RESPONSE_YES: return ResultYes;
    case GTK_RESPONSE_NO: return ResultNo;
    default: return ResultClosed;
    }
}

// Returns the chosen path as gtk_file_chooser_get_filename gives it. The result is empty on
// cancel, on close, or when the program is ending.
std::string GtkFrontend::chooseFile(const FileRequest& request) {
    if (ending_) return {};
    EventLoop::ModalScope modal(loop_);
    if (fileHook) return fileHook(request);
    bool save = request.mode == FileRequest::Mode::Save;
    GtkWindow* parent = windowVisible(request.owner) ? gtkWindow(request.owner) : gtkWindow(WindowId::MainWindow);
    GtkWidget* dialog = gtk_file_chooser_dialog_new(toUtf8(request.title).c_str(), parent,
                                                    save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                                    nullptr, nullptr);
    addDialogButton(GTK_DIALOG(dialog), "Abbrechen", GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
    addDialogButton(GTK_DIALOG(dialog), save ? "Speichern" : "Öffnen"_l9, save ? GTK_STOCK_SAVE : GTK_STOCK_OPEN,
                    GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

    // "name|pattern", possibly several pairs: "name|pattern|name|pattern".
    std::string pattern;
    // Each name|pattern pair becomes one filter, and pattern keeps the first pair's pattern. A
    // single part serves as both name and pattern, so "*.txt" gives a filter named *.txt. An odd
    // trailing part is skipped by the i + 1 bound.
    if (!request.filter.empty()) {
        std::vector<std::string> parts = split(request.filter, "|");
        if (parts.size() == 1) parts.push_back(parts.front());
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            if (pattern.empty()) pattern = parts[i + 1];
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, toUtf8(parts[i]).c_str());
            gtk_file_filter_add_pattern(filter, parts[i + 1].c_str());
            gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
        }
    }
    // The start path gives a folder, opened only if it exists as a directory, and a file name.
    std::string folder = directoryOf(request.start);
    std::string name = fileNameOf(request.start);
    if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
    if (name.find('*') != std::string::npos && pattern.empty()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, name.c_str());
        gtk_file_filter_add_pattern(filter, name.c_str());
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    } else if (save && !name.empty()) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), toUtf8(name).c_str());
    }

    std::string chosen;
    // Only an accept response reads a file name; any other response leaves the result empty.
    if (runDialog(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        chosen = GlibText(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))).str();
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

// Converts to UTF-8 and passes the byte length explicitly, so the whole converted text is set.
void GtkFrontend::setClipboardText(std::string_view text) {
    std::string utf8 = toUtf8(text);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), static_cast<gint>(utf8.size()));
}

std::string GtkFrontend::clipboardText() {
    // Waiting for the clipboard runs a nested loop: nothing of ours may run meanwhile.
    EventLoop::ModalScope modal(loop_);
    // Returns empty when the clipboard holds no text; otherwise the text is converted back with
    // fromUtf8.
    GlibText text(gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
    return text ? fromUtf8(text.get()) : std::string();
}

} // namespace pk::ui
