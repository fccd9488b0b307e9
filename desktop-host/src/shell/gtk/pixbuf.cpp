/*
 * Copies an Image's RGBA bytes into a new GdkPixbuf; write_png passes such a temporary pixbuf to
 * the PNG encoder and then releases it.
 */
#include "shell/gtk/pixbuf.h"

#include <glib/gstdio.h>

#include <cstring>

namespace qv::host::shell::gtk {

GdkPixbuf* pixbuf_from_image(const Image& image) {
    if (!is_well_formed(image)) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                       static_cast<int>(image.height));
    if (pixbuf == nullptr) return nullptr;
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Four bytes a pixel, so a row of 16 pixels takes 64 bytes. Rows are copied one at a time
    // because the pixbuf's stride may be longer than the packed source row.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (std::size_t y = 0; y < image.height; ++y) std::memcpy(pixels + y * stride, image.rgba.data() + y * row, row);
    return pixbuf;
}

Status write_png(const Image& image, const std::string& path) {
    GdkPixbuf* pixbuf = pixbuf_from_image(image);
    if (pixbuf == nullptr) return Error{"cannot convert the image"};
    GError* error = nullptr;
    const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (saved == FALSE) {
        std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return Error{"cannot write " + path + ": " + message};
    }
    // The file has to exist before its mode can be narrowed, so this follows a successful save.
    g_chmod(path.c_str(), 0600);
    return ok_status();
}

}  // namespace qv::host::shell::gtk
