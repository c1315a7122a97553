// The front end of the headless runner: message boxes go to standard error
// (title, ": ", the text, an empty line) and are answered by an option,
// there are no file choosers, the clipboard is kept in memory, and the
// program and protocol windows count as existing.
#pragma once

#include "base/event_loop.h"
#include "base/frontend.h"

#include <cstdio>
#include <string>

namespace pk {

class ConsoleFrontend : public Frontend {
public:
    // answerYes: how questions (Yes/No boxes) are answered.
    ConsoleFrontend(std::FILE* messages, bool answerYes) : messages_(messages), answerYes_(answerYes) {}

    int showMessage(WindowId owner, std::string_view title, std::string_view text, int icon, int buttons) override;
    std::string chooseFile(const FileRequest&) override { return {}; }
    void setClipboardText(std::string_view text) override { clipboard_ = std::string(text); }
    std::string clipboardText() override { return clipboard_; }
    bool windowExists(WindowId id) const override;
    bool windowVisible(WindowId id) const override { return windowExists(id); }
    void toggleWindow(WindowId) override {}
    void hideWindow(WindowId) override {}
    void showPauseInfo(std::string_view text, std::string_view buttonText) override;
    void destroyPauseInfo() override { pauseInfoOpen_ = false; }

private:
    void print(std::string_view title, std::string_view text);
    std::FILE* messages_;
    bool answerYes_;
    std::string clipboard_;
    bool pauseInfoOpen_ = false;
};

// A text as it reads on a console: the markup characters a message box
// escapes for display ("&lt;" and so on) back as themselves.
std::string unescapeMarkup(std::string_view text);

} // namespace pk
