/*
 * Loads the server's three secrets from the data folder, creating those that do not exist, and
 * provides the random hex strings used for them and for ids. load_or_create_secrets() initialises
 * libsodium before it draws random bytes, and one secret that fails makes the whole load fail.
 */
#include "app/secrets.h"

#include <sodium.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "storage/durable_file.h"

namespace qv::app {
namespace fs = std::filesystem;

namespace {

Result<std::string> load(const fs::path& file) {
    std::ifstream in(file);
    std::string value;
    std::getline(in, value);
    // A generated secret has 64 characters. A file that is empty or cannot be opened leaves the
    // value empty and ends up here too.
    if (value.size() < 32) {
        return Error{"secret file " + file.string() + " is damaged (too short); delete it to generate a new one"};
    }
    return value;
}

Result<std::string> load_or_create(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec)) return load(file);
    std::string value = random_hex(32);
    // Refusing to replace makes two starters that race agree on the first key written.
    if (auto written = storage::write_file_durably(file, value + "\n", storage::Existing::refuse); !written) {
        // Another starter wrote the file after the check above, so its value is used and ours is
        // dropped.
        if (written.error() == "exists") return load(file);
        return Error{"cannot write secret file " + file.string() + ": " + written.error()};
    }
    return value;
}

}  // namespace

std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a terminating NUL: 12 bytes need 25 characters, and pop_back()
    // leaves 24.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

std::string new_server_id() { return random_hex(12); }

Result<Secrets> load_or_create_secrets(const fs::path& data_dir) {
    // Returns 1 when already initialised, so only a negative result is a failure.
    if (sodium_init() < 0) {
        return Error{"cannot initialise libsodium"};
    }
    fs::path dir = data_dir / "secrets";
    if (auto made = storage::make_private_folder(dir); !made) {
        return Error{made.error()};
    }
    Secrets secrets;
    for (auto [name, target] : {std::pair{"session-key", &secrets.session_key},
                                std::pair{"storage-signing-key", &secrets.storage_signing_key},
                                std::pair{"collab-shared-secret", &secrets.collab_shared_secret}}) {
        auto value = load_or_create(dir / name);
        if (!value) {
            return Error{value.error()};
        }
        *target = std::move(value.value());
    }
    return secrets;
}

}  // namespace qv::app
