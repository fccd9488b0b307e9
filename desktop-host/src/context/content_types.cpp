/*
 * Chooses the content type of a served file. A known extension decides at once; the body is
 * examined only when the extension is missing or not in the table. The tests on the body run from
 * specific to general, ending with a split between plain text and binary.
 */
#include "context/content_types.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace qv::host {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kByExtension = {{
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"xml", "application/xml"},
    {"txt", "text/plain; charset=utf-8"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"avif", "image/avif"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
}};

std::string_view extension_of(std::string_view path) {
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    // Only the last dot of the last path segment counts: "/v1.2/app.min.js" gives "js" and
    // "/v1.2/data" gives nothing. A name whose only dot comes first, such as ".well-known", has no
    // extension either.
    return dot == std::string_view::npos || dot == 0 ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace

std::string content_type_for(std::string_view path, std::string_view body) {
    // A copy is lowered for the comparison, so "LOGO.PNG" finds "png".
    std::string ext(extension_of(path));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : kByExtension) {
        if (ext == known) return std::string(type);
    }
    // No telling extension (".well-known" association files and the like): look at the bytes.
    auto first = std::find_if(body.begin(), body.end(), [](unsigned char c) { return std::isspace(c) == 0; });
    if (first != body.end() && (*first == '{' || *first == '[')) return "application/json";
    // substr clamps to the body's length, so a shorter body simply compares unequal.
    if (body.substr(0, 8) == "\x89PNG\r\n\x1a\n") return "image/png";
    if (first != body.end() && *first == '<') return "text/html; charset=utf-8";
    // Bytes from 0x80 up pass, so UTF-8 counts as text, while a zero byte makes the body binary.
    // An empty body is plain text.
    const bool text = std::all_of(body.begin(), body.end(), [](unsigned char c) {
        return c >= 0x20 || c == '\n' || c == '\r' || c == '\t';
    });
    return text ? "text/plain; charset=utf-8" : "application/octet-stream";
}

}  // namespace qv::host
