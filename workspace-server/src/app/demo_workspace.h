#pragma once

#include <optional>
#include <string>

#include "storage/database.h"
#include "util/result.h"

namespace qv::app {

struct DemoCredentials {
    std::string email;
    std::string password;  // shown once to the person who started the server; never stored
};

// Creates a demo team and user when the database has no user yet. Returns the credentials when
// it created them, nothing when the workspace already had users.
Result<std::optional<DemoCredentials>> seed_demo_workspace(storage::Database& db);

}  // namespace qv::app
