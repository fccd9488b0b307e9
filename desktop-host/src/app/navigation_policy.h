#pragma once
// Where windows may go. Top-level pages stay on the configured origins (the web address and the
// host's own scheme); any other address a page navigates to or tries to open in a new window is
// handed to the default browser when it is a web, mail or phone address, and dropped otherwise.
// Frames inside a page may load what they like, except handing addresses to other programs.
// Pure functions of their arguments.

#include <string>
#include <string_view>
#include <vector>

#include "shell/types.h"

namespace qv::host {

struct NavigationRules {
    std::vector<std::string> origins;  // "scheme://host[:port]"
    std::string local_scheme;
};

shell::NavigationDecision decide_navigation(const NavigationRules& rules, std::string_view url, bool top_level,
                                            bool new_window);

// Pages of the configured origins may use camera and microphone; others may not.
bool media_allowed(const NavigationRules& rules, std::string_view page_url);

// True when a top-level page may show `url` (a configured origin or the host's scheme).
bool is_configured_origin(const NavigationRules& rules, std::string_view url);

}  // namespace qv::host
