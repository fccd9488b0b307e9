/*
 * Wraps libsodium so that callers deal in strings: passwords become self-describing hashes,
 * signatures and random tokens become Base64 text, and digests become hex. Signing and checking
 * share raw_hmac, so both cover the same bytes. Failures come back as an Error, false or an empty
 * optional.
 */
#include "accounts/crypto.h"

#include <sodium.h>

#include <vector>

namespace qv::accounts {

Result<std::string> hash_password(std::string_view password) {
    char hash[crypto_pwhash_STRBYTES];
    // libsodium picks a random salt and writes it into the result along with the cost settings.
    // Hashing one password twice therefore gives different strings, and verify_password needs
    // nothing but the stored string.
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return Error{"cannot hash the password (out of memory)"};
    }
    return std::string(hash);
}

bool verify_password(const std::string& hash, std::string_view password) {
    // A hash string with its NUL fits in crypto_pwhash_STRBYTES, so a longer one cannot be
    // genuine.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string base64url_encode(std::string_view bytes) {
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The computed length includes a NUL: 32 bytes need 43 characters, so 44 are reserved and the
    // last is cut off below.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), variant);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    // Decoding never lengthens the text, so its own size is room enough; the real length is set
    // afterwards.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    // With no characters to ignore and no end pointer, libsodium fails unless it consumes the
    // whole text, so padding or whitespace is refused.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

namespace {
std::string raw_hmac(std::string_view key, std::string_view message) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return std::string(reinterpret_cast<const char*>(mac), sizeof mac);
}
}  // namespace

std::string sign(std::string_view key, std::string_view message) { return base64url_encode(raw_hmac(key, message)); }

bool signature_matches(std::string_view key, std::string_view message, std::string_view signature) {
    auto given = base64url_decode(signature);
    std::string expected = raw_hmac(key, message);
    // The sizes are compared first because sodium_memcmp reads expected.size() bytes from both
    // sides; it takes constant time, so timing does not show where they differ.
    return given && given->size() == expected.size() && sodium_memcmp(given->data(), expected.data(), expected.size()) == 0;
}

std::string digest(std::string_view text) {
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

std::string random_token(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    return base64url_encode(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}

std::string random_code() {
    // Draws evenly from 0 to 999999, so there are at most six digits and the padding length cannot
    // go below zero: 42 becomes "000042".
    std::string code = std::to_string(randombytes_uniform(1000000));
    return std::string(6 - code.size(), '0') + code;
}

}  // namespace qv::accounts
