#pragma once
// Serves the built web client from a folder, with the single-page fallback: any path that is not
// a file and does not name one (no extension) is answered with the entry page, so every client
// route loads the client. Thread-safe: holds only the immutable root path.

#include <filesystem>
#include <string>
#include <string_view>

#include "http/http_types.h"

namespace qv::web {

struct Resolution {
    enum class Kind { file, entry_page, not_found, bad_request };
    Kind kind = Kind::not_found;
    std::filesystem::path path;  // set for file and entry_page
};

class StaticSite final : public http::Handler {
public:
    explicit StaticSite(std::filesystem::path root);

    // Maps a request target ("/assets/a.js?x=1") to what should be served. Never leaves the root.
    [[nodiscard]] Resolution resolve(std::string_view target) const;
    http::Response handle(http::Request& request) override;

private:
    std::filesystem::path root_;
};

// Decodes %XX escapes; false when an escape is malformed or decodes to NUL.
bool percent_decode(std::string_view in, std::string& out);

}  // namespace qv::web
