#pragma once
// Decides whether a page may run a command: the calling window's and webview's labels and the
// page's address come from the host's own records of the web view, never from the page.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "context/permission_table.h"
#include "qv/result.h"

namespace qv::host {

struct Caller {
    std::string window_label;
    std::string webview_label;
    std::string page_url;  // the address the web view shows
};

// True when `page_url` falls in `context` (local: the page uses `local_scheme`).
bool context_matches(const CallingContext& context, std::string_view page_url, std::string_view local_scheme);

// True when the scope admits the arguments (a scope with a missing or non-text argument refuses).
bool scope_allows(Scope scope, const nlohmann::json& args);

// Success, or an error naming the refused command. Pure: reads only its arguments.
Status check_permission(const PermissionTable& table, std::string_view local_scheme, const Caller& caller,
                        std::string_view command, const nlohmann::json& args);

}  // namespace qv::host
