#pragma once
// RS256 (RSASSA-PKCS1-v1_5 with SHA-256) signature checks against an RSA public key given as a
// JSON Web Key's modulus and exponent, as identity providers publish them. OpenSSL does the
// arithmetic.
// Threading: pure functions; safe from any thread.

#include <string_view>

namespace qv::accounts {

// Whether `signature` (raw bytes) signs `message` under the key (n, e: unpadded URL-safe Base64
// of the big-endian modulus and exponent). Malformed keys and signatures are simply refused.
bool rs256_verify(std::string_view n_b64url, std::string_view e_b64url, std::string_view message, std::string_view signature);

}  // namespace qv::accounts
