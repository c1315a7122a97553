/*
 * Decodes the embedded PNG pictures with libpng's simplified API and keeps each decoded picture in
 * a cache keyed by name. picture scans embeddedPictures up to its null-named end and decodes the
 * match. Failures and unknown names are cached as null too, so each name is searched and decoded
 * only once.
 */
#include "ui/images.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace pk {

GdkPixbuf* decodePng(const unsigned char* data, std::size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return nullptr;
    // The RGBA format is chosen after the header is read; the stride and buffer size below are
    // computed from it.
    image.format = PNG_FORMAT_RGBA;
    const std::size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    // malloc, so the pixbuf's destroy function can free the pixels. On success the pixbuf owns
    // them; on failure they are freed here.
    auto* pixels = static_cast<guchar*>(std::malloc(PNG_IMAGE_BUFFER_SIZE(image, stride)));
    if (!pixels || !png_image_finish_read(&image, nullptr, pixels, static_cast<png_int_32>(stride), nullptr)) {
        png_image_free(&image);
        std::free(pixels);
        return nullptr;
    }
    return gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                    static_cast<int>(image.height), static_cast<int>(stride),
                                    [](guchar* p, gpointer) { std::free(p); }, nullptr);
}

GdkPixbuf* picture(const char* name) {
    static std::map<std::string, GdkPixbuf*> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    GdkPixbuf* pixbuf = nullptr;
    for (const EmbeddedPicture* p = embeddedPictures; p->name; ++p) {
        if (std::strcmp(p->name, name) == 0) {
            pixbuf = decodePng(p->data, p->size);
            break;
        }
    }
    cache[name] = pixbuf;
    return pixbuf;
}

} // namespace pk
