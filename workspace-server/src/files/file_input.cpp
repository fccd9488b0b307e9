#include "files/file_input.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/storage_routes.h"
#include "graphql/base64.h"

namespace qv::files {

bool location_allowed(std::string_view location, std::string_view team) {
    if (team.empty() || !app::valid_object_path(location) || app::is_public_path(location)) return false;
    return location.size() > team.size() && location.substr(0, team.size()) == team && location[team.size()] == '/';
}

Result<std::optional<std::string>> thumbnail_value(std::string_view base64, std::string_view location) {
    if (base64.empty()) return std::optional<std::string>{};
    if (base64 == std::string(location) + std::string(app::kThumbnailSuffix)) return std::optional<std::string>{std::string(base64)};
    if (base64.size() <= kMaxInlineThumbnail) {
        auto data = parse_data_address(base64);
        if (data && !sniff_image_type(data->bytes).empty()) return std::optional<std::string>{std::string(base64)};
    }
    return Error{"Invalid thumbnail"};
}

std::string normalized_type(std::string_view type) {
    type = type.substr(0, type.find(';'));
    std::string out = trimmed(type);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return app::valid_content_type(out) ? out : std::string();
}

bool valid_category(std::string_view category) {
    return category == "media" || category == "document" || category == "story" || category == "image";
}

bool valid_code(std::string_view code) {
    if (code.empty() || code.size() > 64) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::optional<DataAddress> parse_data_address(std::string_view text) {
    constexpr std::string_view kScheme = "data:";
    constexpr std::string_view kMarker = ";base64,";
    if (text.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    auto marker = text.find(kMarker);
    if (marker == std::string_view::npos) return std::nullopt;
    auto type = normalized_type(text.substr(kScheme.size(), marker - kScheme.size()));
    if (type.empty()) return std::nullopt;
    auto bytes = graphql::base64_decode(text.substr(marker + kMarker.size()));
    if (!bytes) return std::nullopt;
    return DataAddress{type, std::string(bytes->begin(), bytes->end())};
}

std::string sniff_image_type(std::string_view bytes) {
    auto starts = [&](std::size_t offset, std::string_view magic) {
        return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
    };
    if (starts(0, "\x89PNG")) return "image/png";
    if (starts(0, "\xFF\xD8\xFF")) return "image/jpeg";
    if (starts(0, "GIF8")) return "image/gif";
    if (starts(0, "RIFF") && starts(8, "WEBP")) return "image/webp";
    return {};
}

std::string like_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace qv::files
