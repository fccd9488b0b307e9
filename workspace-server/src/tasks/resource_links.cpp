/*
 * Checks an address with plain string steps and sorts it into a pull request, a commit or an
 * ordinary link. Unacceptable input yields nullopt, while an acceptable address that matches no
 * GitHub pattern is still returned as LINK with its other fields empty. No network request is
 * made, so a recognised pull request or commit need not exist.
 */
#include "tasks/resource_links.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qv::tasks {
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Empty pieces are dropped, so "/a//b/" gives just a and b.
std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        auto slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
}

}  // namespace

std::optional<ParsedLink> parse_link(const std::string& url) {
    if (url.empty() || url.size() > 2048) return std::nullopt;
    // Bytes from 0x80 up pass, so unescaped UTF-8 is accepted.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    }
    auto scheme_end = url.find("://");
    if (scheme_end == std::string::npos) return std::nullopt;
    std::string scheme = lower(url.substr(0, scheme_end));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    std::string rest = url.substr(scheme_end + 3);
    auto path_at = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, path_at);
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    // The port is cut off before the host is compared.
    std::string host = lower(authority.substr(0, authority.find(':')));
    if (host.empty() || host.front() == '.' || host.find("..") != std::string::npos) return std::nullopt;

    ParsedLink link{"LINK", {}, 0, {}};
    if (scheme != "https" || (host != "github.com" && host != "www.github.com") || path_at == std::string::npos) return link;
    std::string path = rest.substr(path_at);
    path = path.substr(0, path.find_first_of("?#"));
    auto parts = segments(path);
    // Further segments are ignored: /o/r/pull/12/files gives o/r and 12. At most nine digits means
    // stoll cannot overflow and throw.
    if (parts.size() >= 4 && parts[2] == "pull" && !parts[3].empty() && parts[3].size() <= 9 &&
        std::all_of(parts[3].begin(), parts[3].end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        link.type = "PR";
        link.owner_repo = parts[0] + "/" + parts[1];
        link.number = std::stoll(parts[3]);
    } else if (parts.size() >= 4 && parts[2] == "commit" && parts[3].size() >= 7 && parts[3].size() <= 64 &&
               std::all_of(parts[3].begin(), parts[3].end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        link.type = "COMMIT";
        link.owner_repo = parts[0] + "/" + parts[1];
        // Lowercased so that one hash written in different cases gives equal text.
        link.sha = lower(parts[3]);
    }
    return link;
}

}  // namespace qv::tasks
