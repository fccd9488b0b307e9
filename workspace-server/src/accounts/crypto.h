#pragma once
// The account system's cryptography, all from libsodium: Argon2id password hashes, HMAC-SHA256
// signatures, SHA-256 digests for tokens kept at rest, and random single-use tokens.
// Threading: pure functions; safe from any thread once sodium_init() has run.

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace qv::accounts {

// The Argon2id hash string of `password`, in the form crypto_pwhash_str writes it.
Result<std::string> hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);

// HMAC-SHA256 of `message` under `key`, as unpadded URL-safe Base64.
std::string sign(std::string_view key, std::string_view message);
bool signature_matches(std::string_view key, std::string_view message, std::string_view signature);

// SHA-256 of `text` as lowercase hexadecimal: how refresh and mail tokens are stored.
std::string digest(std::string_view text);
// `bytes` random bytes as unpadded URL-safe Base64.
std::string random_token(std::size_t bytes = 32);
// Six random decimal digits.
std::string random_code();

std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace qv::accounts
