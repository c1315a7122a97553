// The pause info window of a `PauseOn` line: a small yellow note above the
// other windows with the line's text and one button that lets the run go
// on. It is built anew for every `PauseOn` and destroyed when closed.
#pragma once

#include "app/app.h"
#include "ui/window_view.h"

#include <string_view>

namespace pk {

class PauseInfoWindow : public ui::WindowView {
    App& app_;

  public:
    static constexpr int width = 440;
    static constexpr Colour background = rgb(255, 255, 223);

    PauseInfoWindow(App& app, std::string_view text, std::string_view buttonText);

    // Shows the window with the focus on its button.
    void show() override;

    GtkWidget* textField() const { return text_; }
    GtkWidget* button() const { return button_; }
    GtkWidget* picture() const { return picture_; }
    // The height given to the text: what it needs, at least 32 pixels.
    int textHeight() const { return textHeight_; }
    int height() const { return textHeight_ + 60; }

  private:
    GtkWidget* text_ = nullptr;
    GtkWidget* button_ = nullptr;
    GtkWidget* picture_ = nullptr;
    int textHeight_ = 32;
};

} // namespace pk
