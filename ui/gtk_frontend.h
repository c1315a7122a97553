// The GTK+ 2 front end: message boxes, file choosers, the clipboard and the
// program's windows.
//
// Windows are registered with a factory and built on first use. Every
// message box of the program goes through showMessage; tests may replace it
// with messageHook to answer boxes without a dialog.
#pragma once

#include "base/frontend.h"
#include "ui/window_view.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pk::ui {

class GtkFrontend : public Frontend {
public:
    explicit GtkFrontend(EventLoop& loop) : loop_(loop) {}
    ~GtkFrontend() override;

    using Factory = std::function<std::unique_ptr<WindowView>()>;
    // visibleWhenBuilt: whether the window is shown by its first toggle.
    void registerWindow(WindowId id, Factory factory, bool visibleWhenBuilt);
    // Builds a window without showing it (start-up builds some hidden).
    WindowView* build(WindowId id);
    WindowView* view(WindowId id) const;
    GtkWindow* gtkWindow(WindowId id) const;

    // Called after a window was shown or hidden through toggleWindow or
    // hideWindow (the main window keeps its buttons in step).
    std::function<void(WindowId)> visibilityChanged;
    // Replaces the message dialog (tests).
    std::function<int(WindowId, std::string_view, std::string_view, int, int)> messageHook;
    // Replaces the file chooser (tests).
    std::function<std::string(const FileRequest&)> fileHook;

    // The program is ending (a signal): every message box and file dialog
    // still open is closed as if by its window's close button, and later
    // ones are not shown (answer: closed without a button; no file).
    void endModalDialogs();
    bool ending() const { return ending_; }
    // Builds the pause info window for a text and a button caption.
    std::function<std::unique_ptr<WindowView>(std::string_view, std::string_view)> pauseInfoFactory;

    int showMessage(WindowId owner, std::string_view title, std::string_view text, int icon, int buttons) override;
    std::string chooseFile(const FileRequest& request) override;
    void setClipboardText(std::string_view text) override;
    std::string clipboardText() override;
    bool windowExists(WindowId id) const override;
    bool windowVisible(WindowId id) const override;
    void toggleWindow(WindowId id) override;
    void hideWindow(WindowId id) override;
    WindowGeometry windowGeometry(WindowId id) const override;
    void placeWindow(WindowId id, int x, int y, int width, int height) override;
    void showPauseInfo(std::string_view text, std::string_view buttonText) override;
    void destroyPauseInfo() override;
    void flush() override;
    void setBusy(bool busy) override;
    bool busy() const { return busyDepth_ > 0; }

    // Destroys every window (shutdown and test tear-down).
    void destroyAll();

private:
    struct Entry {
        Factory factory;
        bool visibleWhenBuilt = true;
        std::unique_ptr<WindowView> view;
    };
    EventLoop& loop_;
    bool ending_ = false;
    std::map<WindowId, Entry> windows_;
    int busyDepth_ = 0;
    std::vector<GtkWidget*> madeInsensitive_; // by setBusy, given back after it
};

// A button of a dialog's action area with a German label of its own and a
// stock picture, answering `response`.
GtkWidget* addDialogButton(GtkDialog* dialog, std::string_view label, const char* stockPicture, int response);

// The message dialog itself: bold title, empty line, text; returns 6, 7 or 2.
// Its buttons read "Ja" and "Nein", or "OK", in any locale.
int runMessageDialog(GtkWindow* parent, std::string_view title, std::string_view text, int icon, int buttons);
// The markup shown in a message box body. Texts that are not valid markup
// (a "<" or "&" of their own) are escaped so they show literally.
std::string messageMarkup(std::string_view title, std::string_view text);

} // namespace pk::ui
