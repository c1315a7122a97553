// The program info editor: free notes kept with the program.
#pragma once

#include "app/app.h"
#include "ui/window_view.h"

#include <string>
#include <vector>

namespace pk {

// The view over the program's notes; its accessors expose the widgets so that other code can drive
// or inspect them.
class InfoEditor : public ui::WindowView {
    App& app_;

  public:
    explicit InfoEditor(App& app);
    std::vector<std::string> lines() const;
    void setLines(const std::vector<std::string>& lines);
    GtkWidget* takeButton() const { return take_; }
    GtkWidget* countLabel() const { return count_; }
    GtkWidget* textView() const { return text_; }

private:
    void layout();
    GtkWidget* fixed_;
    GtkWidget* scroller_;
    GtkWidget* text_;
    GtkWidget* count_;
    GtkWidget* take_;
    // Disconnects from programInfoRefill when the editor is destroyed.
    Connection refill_;
};

// The numbers the editor's routes match: the button's gadget item and the Escape shortcut's menu
// item.
enum InfoEditorItem : int { InfoTakeButton = 1, InfoEscapeKey = 101 };

} // namespace pk
