// A string that GLib or GTK allocated, released with g_free when its owner
// goes out of scope.
#pragma once

#include <glib.h>

#include <string>

namespace pk {

class GlibText {
public:
    explicit GlibText(gchar* text = nullptr) : text_(text) {}
    ~GlibText() { g_free(text_); }
    GlibText(const GlibText&) = delete;
    GlibText& operator=(const GlibText&) = delete;

    const gchar* get() const { return text_; }
    explicit operator bool() const { return text_ != nullptr; }
    // The text, or "" for none.
    std::string str() const { return text_ ? std::string(text_) : std::string(); }
    // For a function that hands out the string through a pointer argument.
    gchar** out() {
        g_free(text_);
        text_ = nullptr;
        return &text_;
    }

private:
    gchar* text_;
};

} // namespace pk
