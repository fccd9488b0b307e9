#pragma once
// Serving rules of the embedded build: a request path is tried as it is, with ".html", with
// "/index.html", and finally answered with "/index.html" so that every client route gets the
// entry page. Each fallback is logged.

#include <string>
#include <string_view>

#include "context/asset_table.h"
#include "qv/result.h"

namespace qv::host::assets {

struct ResolvedAsset {
    std::string path;  // the table entry served
    std::string content_type;
    std::string body;  // decompressed
};

// `request_path` may carry a query and a fragment; percent escapes are decoded before lookup.
// An error only when even "/index.html" is absent, or a value does not decompress.
Result<ResolvedAsset> resolve(const Table& table, std::string_view request_path);

}  // namespace qv::host::assets
