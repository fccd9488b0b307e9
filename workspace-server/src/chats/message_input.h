#pragma once
// What a client may write into a message or reaction, checked before anything is stored:
// sizes are bounded, a client writes only the kinds of message people write (activity lines
// and assistant answers are the server's), and mention ranges are well-formed.
// Threading: pure functions.

#include <string>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace qv::chats {

inline constexpr std::size_t kMaxBody = 100'000;
inline constexpr std::size_t kMaxEntities = 100;
inline constexpr std::size_t kMaxLabel = 200;
inline constexpr std::size_t kMaxEmoji = 64;

// The body unchanged, or the refusal text.
Result<std::string> checked_body(const std::string& body);
// The stored type: "text" when none is given; "file" and "recording" as sent.
Result<std::string> checked_type(const std::string& type);
// The mention ranges as stored, each with a fresh id; an absent or null list is empty.
Result<nlohmann::json> checked_entities(const nlohmann::json& entities);
Result<std::string> checked_emoji(const std::string& emoji);

}  // namespace qv::chats
