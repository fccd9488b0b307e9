#pragma once
// Conversions between Image and GdkPixbuf, and writing PNG files. Main thread only (GDK).

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "common/image.h"
#include "qv/result.h"

namespace qv::host::shell::gtk {

// A new pixbuf holding a copy of the pixels; the caller owns the reference. Null for a
// malformed image.
GdkPixbuf* pixbuf_from_image(const Image& image);

// Writes the image as a PNG file, readable by its owner only.
Status write_png(const Image& image, const std::string& path);

}  // namespace qv::host::shell::gtk
