#pragma once
// An RGBA picture: straight (not premultiplied) alpha, rows from top to bottom, four bytes a
// pixel. A plain value; copies are independent and may move between threads.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::host {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    bool operator==(const Image&) const = default;
};

// True when the size is not zero and the pixel buffer holds exactly width × height pixels.
inline bool is_well_formed(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

}  // namespace qv::host
