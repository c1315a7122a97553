// The program's pictures, embedded in the binary as PNG data and decoded
// with libpng when first used.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>

namespace pk {

struct EmbeddedPicture {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
// Generated at build time; ends with an entry whose name is null.
extern const EmbeddedPicture embeddedPictures[];

// The picture of that name, decoded once and kept for the life of the
// program (the caller does not own it); null for an unknown name or
// damaged data.
GdkPixbuf* picture(const char* name);

// Decodes PNG data into a new pixbuf (the caller owns it); null on failure.
GdkPixbuf* decodePng(const unsigned char* data, std::size_t size);

} // namespace pk
