// How the core talks to the user and to the windows.
//
// The core never calls the toolkit. Everything it needs from a user or a
// window goes through this interface, which the GTK+ 2 front end, the
// headless runner and the tests implement each in their own way:
//
//  - message boxes and questions (showMessage),
//  - file choosers (chooseFile),
//  - the clipboard,
//  - the existence and visibility of windows, toggling them,
//  - the pause info window of a running program.
//
// All texts cross this interface in ISO-8859-15; converting them for the
// screen is the implementation's business.
#pragma once

#include "base/window_id.h"

#include <string>
#include <string_view>

namespace pk {

// Icon types of a message box.
enum MessageIcon : int { IconInformation = 0, IconWarning = 1, IconQuestion = 2, IconError = 3 };
// Button sets: OK alone, or Yes and No (1 and 2 are the same set).
enum MessageButtons : int { ButtonsOk = 0, ButtonsYesNo = 1 };
// Results of a message box.
enum MessageResult : int { ResultYes = 6, ResultOk = 6, ResultNo = 7, ResultClosed = 2 };

struct FileRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    WindowId owner = WindowId::MainWindow;
    std::string title;
    // "Kommandoliste (*.cml)|*.cml": shown name, "|", pattern. May be empty.
    std::string filter;
    // Where the dialog starts: a directory ending in "/", optionally followed
    // by a proposed file name (saving) or a pattern such as "*.set".
    std::string start;
};

// A window's place and size on the screen, in pixels.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class Frontend {
public:
    virtual ~Frontend() = default;

    // A modal message box owned by `owner`: bold title, empty line, text.
    // icon: MessageIcon; buttons: MessageButtons (Yes is the default button).
    // Returns 6 (OK or Yes), 7 (No) or 2 (closed without a button).
    virtual int showMessage(WindowId owner, std::string_view title, std::string_view text, int icon,
                            int buttons) = 0;

    // A file chooser; the chosen full path, or "" when cancelled.
    virtual std::string chooseFile(const FileRequest& request) = 0;

    virtual void setClipboardText(std::string_view text) = 0;
    virtual std::string clipboardText() = 0;

    // Windows are built on first use and afterwards only shown and hidden.
    virtual bool windowExists(WindowId id) const = 0;
    virtual bool windowVisible(WindowId id) const = 0;
    // Builds the window if needed (shown per its rules), otherwise shows a
    // hidden one or hides a visible one; then syncs its main-window button.
    virtual void toggleWindow(WindowId id) = 0;
    // Hides a window if it is visible, then syncs its main-window button.
    virtual void hideWindow(WindowId id) {
        if (windowVisible(id)) toggleWindow(id);
    }

    // Where a window is and how big (zero for a window that does not exist);
    // moving and resizing one (width or height -1 keeps that dimension).
    virtual WindowGeometry windowGeometry(WindowId) const { return {}; }
    virtual void placeWindow(WindowId, int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}

    // The pause info window of a `PauseOn` line: built anew each time; its
    // button posts a close request to it.
    virtual void showPauseInfo(std::string_view text, std::string_view buttonText) = 0;
    virtual void destroyPauseInfo() = 0;

    // Lets the screen catch up now (after long blocking work).
    virtual void flush() {}

    // While an external program runs that the program waits for (a
    // terminal with sudo), the windows stay drawn but take no input. Calls
    // nest: busy(true) twice takes busy(false) twice.
    virtual void setBusy(bool /*busy*/) {}
};

// Shows a window if it is not visible (builds it when needed; a window that
// is built hidden takes a second toggle to show).
inline void openWindow(Frontend& ui, WindowId id) {
    if (!ui.windowVisible(id)) ui.toggleWindow(id);
    if (!ui.windowVisible(id)) ui.toggleWindow(id);
}

} // namespace pk
