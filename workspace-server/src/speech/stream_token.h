#pragma once
// The short-lived credential that opens one transcription stream: "<payload>.<signature>", the
// payload unpadded URL-safe Base64 of {"u":user id,"exp":unix seconds}, signed with HMAC-SHA256
// under the session key over a purpose prefix, so neither a session token nor any other token
// the server signs is accepted here, and this one is accepted nowhere else.
// Threading: pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::speech {

inline constexpr std::int64_t kStreamTokenSeconds = 5 * 60;

std::string issue_stream_token(std::string_view key, std::string_view user_id, std::int64_t now);

enum class StreamTokenCheck { valid, invalid, expired };
struct CheckedStreamToken {
    StreamTokenCheck check = StreamTokenCheck::invalid;
    std::string user_id;
};
CheckedStreamToken check_stream_token(std::string_view key, std::string_view token, std::int64_t now);

}  // namespace qv::speech
