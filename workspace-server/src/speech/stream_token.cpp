/*
 * Signs the encoded payload text itself, so a check verifies the signature before it decodes or
 * parses what the client sent.
 */
#include "speech/stream_token.h"

#include <nlohmann/json.hpp>

#include "accounts/crypto.h"

namespace qv::speech {

namespace {
constexpr std::string_view kPurpose = "transcribe-stream.";

std::string signed_text(std::string_view payload) { return std::string(kPurpose) + std::string(payload); }
}  // namespace

std::string issue_stream_token(std::string_view key, std::string_view user_id, std::int64_t now) {
    auto payload = accounts::base64url_encode(nlohmann::json{{"u", user_id}, {"exp", now + kStreamTokenSeconds}}.dump());
    return payload + "." + accounts::sign(key, signed_text(payload));
}

CheckedStreamToken check_stream_token(std::string_view key, std::string_view token, std::int64_t now) {
    CheckedStreamToken out;
    auto dot = token.find('.');
    // Exactly one dot is allowed: "a.b" goes on, while "ab" and "a.b.c" stay invalid.
    if (dot == std::string_view::npos || token.find('.', dot + 1) != std::string_view::npos) return out;
    auto payload = token.substr(0, dot);
    if (!accounts::signature_matches(key, signed_text(payload), token.substr(dot + 1))) return out;
    auto decoded = accounts::base64url_decode(payload);
    if (!decoded) return out;
    // With exceptions off, bad JSON yields a discarded value, which is_object() then rejects.
    auto claims = nlohmann::json::parse(*decoded, nullptr, false);
    if (!claims.is_object() || !claims.contains("u") || !claims["u"].is_string() || !claims.contains("exp") ||
        !claims["exp"].is_number_integer()) {
        return out;
    }
    out.user_id = claims["u"].get<std::string>();
    if (out.user_id.empty()) return out;
    // The expiry second itself counts as expired: a token issued at 1000 is valid at 1299 but not
    // at 1300. user_id is filled in either way, so callers must look at check.
    out.check = claims["exp"].get<std::int64_t>() <= now ? StreamTokenCheck::expired : StreamTokenCheck::valid;
    return out;
}

}  // namespace qv::speech
