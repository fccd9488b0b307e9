/*
 * Decides whether a request declares a JSON body by comparing its Content-Type, stripped of
 * parameters and surrounding blanks, with one fixed name.
 */
#include "http/media_type.h"

#include <algorithm>
#include <cctype>

namespace qv::http {

bool is_json_body(const Request& request) {
    auto header = request[bhttp::field::content_type];
    std::string_view type(header.data(), header.size());
    // Without a ';', find() returns npos and the whole value is kept.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    constexpr std::string_view kJson = "application/json";
    // The size check comes first because std::equal reads as many characters from kJson as type
    // has.
    return type.size() == kJson.size() && std::equal(type.begin(), type.end(), kJson.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace qv::http
