/*
 * Implements the scripted front end. Each call first appends its arguments to a public record
 * vector and then answers from the queued answers or file paths. Window calls update the existing
 * and visible sets and the geometry map, which windowGeometry and windowExists read back.
 */
#include "tests/support/fake_frontend.h"

namespace pk::test {

int FakeFrontend::showMessage(WindowId owner, std::string_view title, std::string_view text, int icon, int buttons) {
    messages.push_back({owner, std::string(title), std::string(text), icon, buttons});
    // A box with only an OK button returns ResultOk without taking an entry from the answers
    // queue.
    if (buttons == ButtonsOk) return ResultOk;
    if (answers.empty()) return defaultAnswer;
    int a = answers.front();
    answers.pop_front();
    return a;
}

std::string FakeFrontend::chooseFile(const FileRequest& request) {
    fileRequests.push_back(request);
    if (files.empty()) return {};
    std::string f = files.front();
    files.pop_front();
    return f;
}

void FakeFrontend::toggleWindow(WindowId id) {
    toggles.push_back(id);
    // The first toggle creates the window and shows it. The settings, program info and port access
    // windows stay hidden until a second toggle.
    if (!existing.count(id)) {
        existing.insert(id);
        if (id != WindowId::SettingsWindow && id != WindowId::ProgramInfoEditor &&
            id != WindowId::PortAccessWindow)
            visible.insert(id);
        return;
    }
    if (visible.count(id)) visible.erase(id);
    else visible.insert(id);
}

WindowGeometry FakeFrontend::windowGeometry(WindowId id) const {
    // A window that does not exist reports a default geometry, even if a placement was stored for
    // it earlier.
    if (!windowExists(id)) return {};
    auto it = geometry.find(id);
    return it == geometry.end() ? WindowGeometry{} : it->second;
}

void FakeFrontend::placeWindow(WindowId id, int x, int y, int width, int height) {
    placements.push_back({id, x, y, width, height});
    // The call is recorded even for a window that does not exist. A negative width or height keeps
    // the stored dimension.
    if (!windowExists(id)) return;
    WindowGeometry& g = geometry[id];
    g.x = x;
    g.y = y;
    if (width >= 0) g.width = width;
    if (height >= 0) g.height = height;
}

void FakeFrontend::showPauseInfo(std::string_view text, std::string_view buttonText) {
    pauseInfoOpen = true;
    pauseInfoText = std::string(text);
    pauseInfoButton = std::string(buttonText);
    // The pause info window is only marked as existing; it is never added to the visible set.
    existing.insert(WindowId::PauseInfoWindow);
}

void FakeFrontend::openAll() {
    for (int i = 0; i < windowCount; ++i) {
        existing.insert(WindowId(i));
        visible.insert(WindowId(i));
    }
}

std::vector<std::string> FakeFrontend::texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
}

} // namespace pk::test
