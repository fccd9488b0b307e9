/*
 * Answers GET and HEAD requests from a folder on disk. The handler passes the raw target to the
 * resolver, which drops the query, decodes escapes, walks the segments and probes the disk for a
 * file, then for an index page, before falling back to the entry page or a refusal. The handler
 * then reads the chosen file whole into memory and adds caching and framing headers. Nothing is
 * cached between requests, so each one sees the folder as it is now.
 */
#include "web/static_site.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "util/log.h"
#include "web/content_types.h"

namespace qv::web {
namespace fs = std::filesystem;

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The error_code overload does not throw: a path that cannot be examined counts as no file.
bool is_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return true;
}

}  // namespace

bool percent_decode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Both digits must lie inside the input: in "a%4", i is 1 and i + 2 equals the size 3,
            // so the escape is refused.
            if (i + 2 >= in.size()) {
                return false;
            }
            int hi = hex_value(in[i + 1]);
            int lo = hex_value(in[i + 2]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            // "%2F" gives 2 * 16 + 15 = 47, the slash.
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Catches a raw NUL as well as "%00"; system calls taking C strings would end the path
        // there.
        if (c == '\0') {
            return false;
        }
        out.push_back(c);
    }
    return true;
}

StaticSite::StaticSite(fs::path root) : root_(std::move(root)) {}

Resolution StaticSite::resolve(std::string_view target) const {
    // The cut comes before decoding, so an escaped "%3F" stays part of the file name instead of
    // starting a query.
    auto cut = target.find_first_of("?#");
    std::string path;
    if (!percent_decode(target.substr(0, cut), path) || path.empty() || path.front() != '/') {
        return {Resolution::Kind::bad_request, {}};
    }
    // Walk the segments ourselves: "..", "." and backslashes never reach the file system.
    fs::path relative;
    std::string last_segment;
    std::size_t start = 1;
    // `<=` allows one last, empty segment after a trailing slash: "/docs/" has size 6, and the
    // pass with start = 6 leaves last_segment empty.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string segment = path.substr(start, end - start);
        // Splitting works on decoded text, so "%2e%2e" is seen as ".." and "%2F" as a separator.
        if (segment == ".." || segment.find('\\') != std::string::npos) {
            return {Resolution::Kind::bad_request, {}};
        }
        if (!segment.empty() && segment != ".") {
            relative /= segment;
        }
        last_segment = segment;
        start = end + 1;
    }

    const fs::path entry = root_ / "index.html";
    // A trailing slash asks for a folder: its own index page if there is one, otherwise the entry
    // page.
    if (last_segment.empty()) {
        fs::path index = root_ / relative / "index.html";
        if (is_file(index)) {
            return {Resolution::Kind::file, index};
        }
        return {Resolution::Kind::entry_page, entry};
    }
    fs::path candidate = root_ / relative;
    if (is_file(candidate)) {
        return {Resolution::Kind::file, candidate};
    }
    fs::path nested_index = candidate / "index.html";
    if (is_file(nested_index)) {
        return {Resolution::Kind::file, nested_index};
    }
    // A path that names a file (it has an extension) and is missing is a real 404: answering a
    // missing script with the entry page would hand the browser HTML where it expects code.
    if (last_segment.find('.') != std::string::npos && !last_segment.ends_with(".html")) {
        return {Resolution::Kind::not_found, {}};
    }
    // Reached by names without a dot and by missing ".html" pages: "/about.html" gets the entry
    // page, "/app.js" does not.
    return {Resolution::Kind::entry_page, entry};
}

http::Response StaticSite::handle(http::Request& request) {
    using http::bhttp::status;
    if (request.method() != http::bhttp::verb::get && request.method() != http::bhttp::verb::head) {
        auto response = http::make_error(request, status::method_not_allowed, "method not allowed");
        response.set(http::bhttp::field::allow, "GET, HEAD");
        return response;
    }
    std::string_view target{request.target().data(), request.target().size()};
    // Compared with the whole target, so "/healthz?x=1" is looked up as a path instead.
    if (target == "/healthz") {
        return http::make_response(request, status::ok, "application/json", R"({"status":"ok"})");
    }
    Resolution found = resolve(target);
    if (found.kind == Resolution::Kind::bad_request) {
        return http::make_error(request, status::bad_request, "invalid path");
    }
    if (found.kind == Resolution::Kind::not_found) {
        return http::make_error(request, status::not_found, "not found");
    }
    std::string body;
    // The resolver returns the entry page without checking that it exists, so a missing one first
    // shows here.
    if (!read_file(found.path, body)) {
        log::error("web.entry_page_missing", {{"root", root_.string()}});
        return http::make_error(request, status::not_found, "the web client is not built");
    }
    auto response = http::make_response(request, status::ok, content_type_for(found.path.string()), std::move(body));
    // Requiring a real file keeps the entry page, when it answers an unknown "/assets/" route,
    // from being cached for a year (31536000 s = 365 days).
    bool hashed_asset = target.starts_with("/assets/") && found.kind == Resolution::Kind::file;
    response.set(http::bhttp::field::cache_control, hashed_asset ? "public, max-age=31536000, immutable" : "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    // The page's own policy travels in its entry page (the build knows its servers); framing
    // can only be refused by a header, so no other site can lay the client under its own page.
    response.set("Content-Security-Policy", "frame-ancestors 'self'");
    response.set("X-Frame-Options", "SAMEORIGIN");
    // HEAD sends no body but reports the length GET would have; the size is taken before the
    // clear.
    if (request.method() == http::bhttp::verb::head) {
        auto size = response.body().size();
        response.body().clear();
        response.content_length(size);
    }
    return response;
}

}  // namespace qv::web
