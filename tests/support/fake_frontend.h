// A scripted front end for core tests: records every message box and file
// request, answers them from queues, keeps a clipboard and window states.
#pragma once

#include "base/frontend.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pk::test {

struct RecordedMessage {
    WindowId owner;
    std::string title;
    std::string text;
    int icon;
    int buttons;
};

class FakeFrontend : public Frontend {
public:
    int showMessage(WindowId owner, std::string_view title, std::string_view text, int icon, int buttons) override;
    std::string chooseFile(const FileRequest& request) override;
    void setClipboardText(std::string_view text) override { clipboard = std::string(text); }
    std::string clipboardText() override { return clipboard; }
    bool windowExists(WindowId id) const override { return existing.count(id) > 0; }
    bool windowVisible(WindowId id) const override { return visible.count(id) > 0; }
    void toggleWindow(WindowId id) override;
    WindowGeometry windowGeometry(WindowId id) const override;
    void placeWindow(WindowId id, int x, int y, int width, int height) override;
    void showPauseInfo(std::string_view text, std::string_view buttonText) override;
    void destroyPauseInfo() override {
        pauseInfoOpen = false;
        existing.erase(WindowId::PauseInfoWindow);
    }

    // Makes windows exist (and be visible).
    void openAll();

    // How deep the windows are shown busy now, and how often they were.
    void setBusy(bool busy) override {
        if (busy) {
            ++busyDepth;
            ++busyTimes;
        } else {
            --busyDepth;
        }
    }
    int busyDepth = 0;
    int busyTimes = 0;

    // Answers for message boxes with buttons, in order; afterwards
    // defaultAnswer. Boxes with an OK button alone answer 6.
    std::deque<int> answers;
    int defaultAnswer = ResultYes;
    // Paths returned by chooseFile, in order; afterwards "" (cancelled).
    std::deque<std::string> files;

    std::vector<RecordedMessage> messages;
    std::vector<FileRequest> fileRequests;
    std::string clipboard;
    std::set<WindowId> existing;
    std::set<WindowId> visible;
    std::vector<WindowId> toggles;
    // Where each window is; windowGeometry answers from here (zero for a
    // window that does not exist) and placeWindow changes it (-1 keeps a
    // dimension) and records the call as it was made.
    std::map<WindowId, WindowGeometry> geometry;
    struct Placement {
        WindowId id;
        int x, y, width, height;
        bool operator==(const Placement&) const = default;
    };
    std::vector<Placement> placements;
    bool pauseInfoOpen = false;
    std::string pauseInfoText, pauseInfoButton;

    // The texts of all messages, for compact assertions.
    std::vector<std::string> texts() const;
};

} // namespace pk::test
