/*
 * Turns a request path into the bytes and content type of one embedded file. resolve normalizes
 * the path, probes the table with find for one candidate after another and lets read decompress
 * the first hit. The content type comes from the entry found and its bytes, not from the request,
 * so a client route answered with the entry page is typed as HTML.
 */
#include "context/asset_resolver.h"

#include <array>

#include "context/content_types.h"
#include "qv/log.h"

namespace qv::host::assets {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape cut off at the end, as in "/a%2", fails this bound and is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                // Skipping both digits means a decoded "%" is not decoded again: "%2541" gives
                // "%41".
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string normalize(std::string_view request_path) {
    // The query is cut off before decoding, so an escaped "%3F" stays part of the file name.
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    std::string out = percent_decode(path);
    // Also guarantees a character for back() below; an empty path ends up as "/index.html".
    if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
    if (out.back() == '/') out += "index.html";
    return out;
}

}  // namespace

Result<ResolvedAsset> resolve(const Table& table, std::string_view request_path) {
    const std::string path = normalize(request_path);
    const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html", "/index.html"};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (const Entry* entry = find(table, candidates[i])) {
            auto body = read(table, *entry);
            if (!body) return Error{body.error()};
            std::string type = content_type_for(entry->path, *body);
            return ResolvedAsset{std::string(entry->path), std::move(type), std::move(*body)};
        }
        if (i + 1 < candidates.size()) {
            log::info("assets.fallback", {{"missing", candidates[i]}, {"next", candidates[i + 1]}});
        }
    }
    log::error("assets.not_found", {{"path", path}});
    return Error{"no embedded asset for " + path};
}

}  // namespace qv::host::assets
