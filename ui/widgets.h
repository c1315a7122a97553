// Building blocks for the windows: gadgets created with their texts and
// tooltips, signal connections to C++ callables, and the UTF-8 boundary.
//
// Every text passed in here is ISO-8859-15 and converted to UTF-8 for the
// toolkit; every text read back is converted to ISO-8859-15.
#pragma once

#include "base/list_model.h"

#include <gtk/gtk.h>

#include <functional>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace pk::ui {

// ---- signals ----------------------------------------------------------

// Connects a C++ callable to a GObject signal; the callable lives as long as
// the connection. The signature must match the signal's, without the final
// user-data pointer.
template <typename Ret, typename... Args>
gulong connect(gpointer instance, const char* signal, std::type_identity_t<std::function<Ret(Args...)>> callable) {
    using Fn = std::function<Ret(Args...)>;
    auto* heap = new Fn(std::move(callable));
    Ret (*thunk)(Args..., gpointer) = [](Args... args, gpointer data) -> Ret {
        return (*static_cast<Fn*>(data))(args...);
    };
    return g_signal_connect_data(instance, signal, G_CALLBACK(thunk), heap,
                                 [](gpointer data, GClosure*) { delete static_cast<Fn*>(data); }, GConnectFlags(0));
}

void onClicked(GtkWidget* button, std::function<void()> action);
void onToggled(GtkWidget* toggle, std::function<void()> action);
void onChanged(GtkWidget* entryOrCombo, std::function<void()> action);

// ---- gadgets ----------------------------------------------------------

GtkWidget* label(std::string_view text, float xalign = 0.0f);
GtkWidget* button(std::string_view text, std::string_view tooltip = {});
GtkWidget* toggleButton(std::string_view text, std::string_view tooltip = {});
// A button showing a picture (ui/images.h), optionally with toggle look.
GtkWidget* imageButton(const char* pictureName, std::string_view tooltip, bool toggle = false);
GtkWidget* image(const char* pictureName);
GtkWidget* entry(std::string_view text, bool editable = true);
// A field that accepts digits only.
GtkWidget* numberEntry(std::string_view text);
GtkWidget* checkBox(std::string_view text, bool active, std::string_view tooltip = {});
GtkWidget* comboBox(const std::vector<std::string>& entries, int active, std::string_view tooltip = {});
GtkWidget* editableComboBox(const std::vector<std::string>& entries, std::string_view text,
                            std::string_view tooltip = {});
GtkWidget* frame(std::string_view caption);

void setTooltip(GtkWidget* widget, std::string_view text);
void setLabelText(GtkWidget* label, std::string_view text);
void setButtonLabel(GtkWidget* button, std::string_view text);

// Field texts (entries, editable combo boxes).
std::string text(GtkWidget* entryOrCombo);
void setText(GtkWidget* entryOrCombo, std::string_view text);

// A gadget is visible when it and every container around it are shown; it is
// enabled when it accepts input (itself and its containers sensitive).
bool isVisible(GtkWidget* gadget);
bool isEnabled(GtkWidget* gadget);

// Sets a toggle's state without running the handlers connected with
// onClicked/onToggled (the program's change is not the user's).
void setActiveQuietly(GtkWidget* toggle, bool active);

// Makes the font of the labels smaller, all alike, when the widest of
// their texts (measured in the label's font) is wider than `width` pixels.
void fitLabelsToWidth(const std::vector<GtkWidget*>& labels, int width);
// The width and height a widget asks for with its text in its font.
void naturalSize(GtkWidget* widget, int& width, int& height);

// Places a child in a GtkFixed; width/height -1 keep the natural size.
void place(GtkWidget* fixed, GtkWidget* child, int x, int y, int width = -1, int height = -1);

// A Pango colour text "#rrggbb" for a colour value R + 256*G + 65536*B.
std::string colourText(Colour colour);
GdkColor gdkColour(Colour colour);

// Fonts 0 and 1 of the program: frame captions and port index labels.
PangoFontDescription* captionFont();
PangoFontDescription* portIndexFont();

} // namespace pk::ui
