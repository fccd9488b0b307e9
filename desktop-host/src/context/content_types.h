#pragma once
// Content types of served files, from the extension, else from the first bytes.

#include <string>
#include <string_view>

namespace qv::host {

std::string content_type_for(std::string_view path, std::string_view body);

}  // namespace qv::host
