#pragma once
// Checks of what a client sends about a file: where its bytes are stored, its thumbnail, its
// type and code, and data addresses of pictures. Only paths under the caller's own team are
// ever recorded, so a file record can never point a reader at another team's objects.
// Threading: stateless pure functions.

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace qv::files {

inline constexpr std::size_t kMaxName = 255;
inline constexpr std::size_t kMaxInlineThumbnail = 256 * 1024;
inline constexpr double kMaxFileBytes = 1024.0 * 1024 * 1024 * 1024;

// A storage path the caller could have been given an upload address for: a valid object path
// whose first segment is their team.
bool location_allowed(std::string_view location, std::string_view team);
// The thumbnail to store: none for an empty value, the location's `_preview` copy, or a small
// inline picture (`data:image/...`); anything else is refused.
Result<std::optional<std::string>> thumbnail_value(std::string_view base64, std::string_view location);
// A MIME type lower-cased without parameters, or empty when it is not a plain `type/subtype`.
std::string normalized_type(std::string_view type);
bool valid_category(std::string_view category);
// The client's object code: 1 to 64 of [A-Za-z0-9_-].
bool valid_code(std::string_view code);
// Leading and trailing white space removed.
std::string trimmed(std::string_view text);

struct DataAddress {
    std::string type;
    std::string bytes;
};
// The bytes of a `data:<type>;base64,<payload>` address; nullopt when it is not one.
std::optional<DataAddress> parse_data_address(std::string_view text);
// The picture type the bytes' first bytes name (png, jpeg, gif, webp), or empty.
std::string sniff_image_type(std::string_view bytes);
// `text` for a LIKE pattern with '\' as escape: its own %, _ and \ match themselves.
std::string like_escaped(std::string_view text);

}  // namespace qv::files
