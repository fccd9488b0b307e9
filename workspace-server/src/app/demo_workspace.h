#pragma once

#include <optional>
#include <string>

#include "storage/database.h"
#include "util/result.h"

namespace qv::app {

struct DemoCredentials {
    std::string email;
    std::string password;  // shown once to the person who started the server; never stored
    std::string teammate_email;
    std::string teammate_password;
};

// Creates a demo team with two users (its author and a teammate) when the database has no user yet. Returns the credentials when
// it created them, nothing when the workspace already had users.
Result<std::optional<DemoCredentials>> seed_demo_workspace(storage::Database& db);

}  // namespace qv::app
