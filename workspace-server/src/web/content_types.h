#pragma once

#include <string_view>

namespace qv::web {

// The media type for a file name, from its extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view file_name);

}  // namespace qv::web
