#pragma once
// Secrets are generated on first start into <data-dir>/secrets/, one file each, readable only
// by the owner, and never logged. Nothing is built in: a fresh data folder has fresh secrets.

#include <filesystem>
#include <string>

#include "util/result.h"

namespace qv::app {

struct Secrets {
    std::string session_key;          // signs session tokens
    std::string storage_signing_key;  // signs storage addresses
    std::string collab_shared_secret; // authenticates the collaboration service to this server
};

Result<Secrets> load_or_create_secrets(const std::filesystem::path& data_dir);

// 24 lowercase hexadecimal digits from a secure random source: the form of server ids.
std::string new_server_id();
// `bytes` random bytes as lowercase hexadecimal.
std::string random_hex(std::size_t bytes);

}  // namespace qv::app
