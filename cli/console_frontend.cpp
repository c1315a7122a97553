/*
 * Writes the console front end's message boxes to its message stream and answers its window
 * queries. A message text has its markup entities turned back into characters, is converted to
 * UTF-8, and is written after its title. A question gets the fixed yes/no answer without waiting.
 */
#include "cli/console_frontend.h"

#include "base/text.h"

namespace pk {

std::string unescapeMarkup(std::string_view text) {
    static const std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // One pass over the text. At each '&' the entities are tried in table order, and the first
    // match is replaced by its character, so "a&lt;b" gives "a<b". An '&' that matches none, as in
    // "&x;", is copied as it is.
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (auto [entity, c] : entities) {
                if (text.substr(i).starts_with(entity)) {
                    out += c;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

void ConsoleFrontend::print(std::string_view title, std::string_view text) {
    std::string line = toUtf8(title) + ": " + toUtf8(unescapeMarkup(text)) + "\n\n";
    std::fputs(line.c_str(), messages_);
    // Flushed per message, so each box is out in full before the run goes on.
    std::fflush(messages_);
}

int ConsoleFrontend::showMessage(WindowId, std::string_view title, std::string_view text, int, int buttons) {
    print(title, text);
    // An OK-only box has nothing to decide; every other button set gets the same fixed answer.
    if (buttons == ButtonsOk) return ResultOk;
    return answerYes_ ? ResultYes : ResultNo;
}

bool ConsoleFrontend::windowExists(WindowId id) const {
    switch (id) {
    case WindowId::ProgramWindow:
    case WindowId::ProtocolWindow: return true;
    // True only between showPauseInfo and destroyPauseInfo.
    case WindowId::PauseInfoWindow: return pauseInfoOpen_;
    default: return false;
    }
}

void ConsoleFrontend::showPauseInfo(std::string_view text, std::string_view) {
    pauseInfoOpen_ = true;
    print(windowTitle(WindowId::PauseInfoWindow), text);
}

} // namespace pk
