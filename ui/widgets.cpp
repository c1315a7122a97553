/*
 * Helpers that make GTK widgets from Latin-9 text (converted with toUtf8), read and set their
 * text, size labels and convert colours. Handlers added by onClicked and onToggled skip signals
 * raised while setActiveQuietly marks the widget with the quiet key, so changes made by the
 * program do not run the user's actions. Entry text is read back through fromUtf8, and combo boxes
 * with an entry are handled through their child entry.
 */
#include "ui/widgets.h"

#include "base/text.h"
#include "ui/images.h"

#include <algorithm>
#include <cstdio>

namespace pk::ui {

namespace {
// Set on a widget while the program changes its state, so its own handlers
// do not take the change for the user's.
constexpr const char* quietKey = "pk-quiet";
// True only while setActiveQuietly has the key set; it is cleared to null right after.
bool quiet(gpointer widget) { return g_object_get_data(G_OBJECT(widget), quietKey) != nullptr; }
} // namespace

void onClicked(GtkWidget* button, std::function<void()> action) {
    connect<void, GtkButton*>(button, "clicked", [action = std::move(action)](GtkButton* b) {
        if (!quiet(b)) action();
    });
}

void onToggled(GtkWidget* toggle, std::function<void()> action) {
    connect<void, GtkToggleButton*>(toggle, "toggled", [action = std::move(action)](GtkToggleButton* t) {
        if (!quiet(t)) action();
    });
}

// Unlike onClicked and onToggled there is no quiet check, so a change made by setText also runs
// the action.
void onChanged(GtkWidget* widget, std::function<void()> action) {
    connect<void, GtkWidget*>(widget, "changed", [action = std::move(action)](GtkWidget*) { action(); });
}

GtkWidget* label(std::string_view text, float xalign) {
    GtkWidget* l = gtk_label_new(toUtf8(text).c_str());
    gtk_misc_set_alignment(GTK_MISC(l), xalign, 0.5f);
    return l;
}

GtkWidget* button(std::string_view text, std::string_view tooltip) {
    GtkWidget* b = gtk_button_new_with_label(toUtf8(text).c_str());
    setTooltip(b, tooltip);
    return b;
}

GtkWidget* toggleButton(std::string_view text, std::string_view tooltip) {
    GtkWidget* b = gtk_toggle_button_new_with_label(toUtf8(text).c_str());
    setTooltip(b, tooltip);
    return b;
}

GtkWidget* image(const char* pictureName) {
    GdkPixbuf* p = picture(pictureName);
    // A missing picture gives an empty image rather than a null widget.
    return p ? gtk_image_new_from_pixbuf(p) : gtk_image_new();
}

GtkWidget* imageButton(const char* pictureName, std::string_view tooltip, bool toggle) {
    GtkWidget* b = toggle ? gtk_toggle_button_new() : gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_button_set_focus_on_click(GTK_BUTTON(b), FALSE);
    gtk_container_add(GTK_CONTAINER(b), image(pictureName));
    setTooltip(b, tooltip);
    return b;
}

GtkWidget* entry(std::string_view text, bool editable) {
    GtkWidget* e = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(e), toUtf8(text).c_str());
    gtk_editable_set_editable(GTK_EDITABLE(e), editable);
    return e;
}

GtkWidget* numberEntry(std::string_view text) {
    GtkWidget* e = entry(text);
    connect<void, GtkEditable*, gchar*, gint, gint*>(
        e, "insert-text", [](GtkEditable* editable, gchar* newText, gint length, gint*) {
            for (gint i = 0; i < length; ++i) {
                if (!g_ascii_isdigit(newText[i])) {
                    g_signal_stop_emission_by_name(editable, "insert-text");
                    return;
                }
            }
        });
    return e;
}

GtkWidget* checkBox(std::string_view text, bool active, std::string_view tooltip) {
    GtkWidget* c = gtk_check_button_new_with_label(toUtf8(text).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c), active);
    setTooltip(c, tooltip);
    return c;
}

GtkWidget* comboBox(const std::vector<std::string>& entries, int active, std::string_view tooltip) {
    GtkWidget* c = gtk_combo_box_new_text();
    for (const std::string& e : entries) gtk_combo_box_append_text(GTK_COMBO_BOX(c), toUtf8(e).c_str());
    // An active of -1 leaves no entry selected.
    gtk_combo_box_set_active(GTK_COMBO_BOX(c), active);
    setTooltip(c, tooltip);
    return c;
}

GtkWidget* editableComboBox(const std::vector<std::string>& entries, std::string_view text,
                            std::string_view tooltip) {
    GtkWidget* c = gtk_combo_box_entry_new_text();
    for (const std::string& e : entries) gtk_combo_box_append_text(GTK_COMBO_BOX(c), toUtf8(e).c_str());
    setText(c, text);
    setTooltip(c, tooltip);
    return c;
}

GtkWidget* frame(std::string_view caption) {
    GtkWidget* f = gtk_frame_new(nullptr);
    GtkWidget* l = gtk_label_new(toUtf8(caption).c_str());
    gtk_widget_modify_font(l, captionFont());
    gtk_frame_set_label_widget(GTK_FRAME(f), l);
    return f;
}

void setTooltip(GtkWidget* widget, std::string_view text) {
    // Empty text leaves any tooltip already set unchanged.
    if (!text.empty()) gtk_widget_set_tooltip_text(widget, toUtf8(text).c_str());
}

void setLabelText(GtkWidget* l, std::string_view text) { gtk_label_set_text(GTK_LABEL(l), toUtf8(text).c_str()); }

void setButtonLabel(GtkWidget* b, std::string_view text) { gtk_button_set_label(GTK_BUTTON(b), toUtf8(text).c_str()); }

namespace {
GtkWidget* entryOf(GtkWidget* w) {
    // The text of a combo box with an entry lives in its child GtkEntry.
    if (GTK_IS_COMBO_BOX_ENTRY(w)) return gtk_bin_get_child(GTK_BIN(w));
    return w;
}
} // namespace

std::string text(GtkWidget* w) {
    GtkWidget* e = entryOf(w);
    // Widgets without an entry read as empty text.
    if (!GTK_IS_ENTRY(e)) return {};
    return fromUtf8(gtk_entry_get_text(GTK_ENTRY(e)));
}

void setText(GtkWidget* w, std::string_view value) {
    GtkWidget* e = entryOf(w);
    if (!GTK_IS_ENTRY(e)) return;
    std::string utf8 = toUtf8(value);
    // Setting only a different value avoids a needless "changed" signal, so onChanged actions run
    // for real changes only.
    if (utf8 != gtk_entry_get_text(GTK_ENTRY(e))) gtk_entry_set_text(GTK_ENTRY(e), utf8.c_str());
}

bool isVisible(GtkWidget* gadget) {
    // A widget counts as visible only if it and every ancestor are; a null widget gives false.
    for (GtkWidget* w = gadget; w; w = gtk_widget_get_parent(w))
        if (!gtk_widget_get_visible(w)) return false;
    return gadget != nullptr;
}

bool isEnabled(GtkWidget* gadget) { return gadget && gtk_widget_is_sensitive(gadget); }

void setActiveQuietly(GtkWidget* toggle, bool active) {
    // An unchanged state returns early, emitting no "toggled"; otherwise the key is set around the
    // call, as the signal is emitted within it.
    if (bool(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle))) == active) return;
    g_object_set_data(G_OBJECT(toggle), quietKey, GINT_TO_POINTER(1));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), active);
    g_object_set_data(G_OBJECT(toggle), quietKey, nullptr);
}

// Every label gets the same smaller font when the widest one is wider than width; if all fit, the
// fonts stay as they are.
void fitLabelsToWidth(const std::vector<GtkWidget*>& labels, int width) {
    int widest = 0;
    for (GtkWidget* l : labels) {
        // The style must exist for the layout to be measured in the label's own font.
        gtk_widget_ensure_style(l);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(l)), &w, &h);
        widest = std::max(widest, w);
    }
    if (labels.empty() || widest <= width) return;
    GtkStyle* style = gtk_widget_get_style(labels.front());
    // A copy is changed, so the style's own description stays as it is.
    PangoFontDescription* font = pango_font_description_copy(style->font_desc);
    int size = pango_font_description_get_size(font);
    // Text width grows about in proportion to the font size; a step below
    // the proportional size makes up for rounding and hinting.
    size = static_cast<int>(static_cast<double>(size) * width / widest) - PANGO_SCALE / 4;
    // The size never drops below 6 pt, so very long labels may still be wider than width.
    pango_font_description_set_size(font, std::max(size, 6 * PANGO_SCALE));
    for (GtkWidget* l : labels) gtk_widget_modify_font(l, font);
    pango_font_description_free(font);
}

void naturalSize(GtkWidget* widget, int& width, int& height) {
    GtkRequisition r{0, 0};
    gtk_widget_size_request(widget, &r);
    width = r.width;
    height = r.height;
}

void place(GtkWidget* fixed, GtkWidget* child, int x, int y, int width, int height) {
    gtk_fixed_put(GTK_FIXED(fixed), child, x, y);
    // With both sizes zero or less the child keeps its natural size.
    if (width > 0 || height > 0) gtk_widget_set_size_request(child, width, height);
}

std::string colourText(Colour colour) {
    char b[8];
    // Colour holds red in the low byte, then green, then blue: 0x0000FF gives "#ff0000". The
    // buffer holds the seven characters and the terminator.
    std::snprintf(b, sizeof b, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return b;
}

GdkColor gdkColour(Colour colour) {
    GdkColor c{};
    // Multiplying by 257 maps 0..255 onto GDK's 0..65535 range: 255 × 257 = 65535.
    c.red = static_cast<guint16>((colour & 0xFF) * 257);
    c.green = static_cast<guint16>(((colour >> 8) & 0xFF) * 257);
    c.blue = static_cast<guint16>(((colour >> 16) & 0xFF) * 257);
    return c;
}

PangoFontDescription* captionFont() {
    // Parsed once on first use and kept for the program's life; callers must not free it.
    static PangoFontDescription* font = pango_font_description_from_string("Ubuntu Condensed Bold 9");
    return font;
}

PangoFontDescription* portIndexFont() {
    static PangoFontDescription* font = pango_font_description_from_string("FreeSans 7");
    return font;
}

} // namespace pk::ui
