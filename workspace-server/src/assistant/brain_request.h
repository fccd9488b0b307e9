#pragma once
// One question to the assistant as the web client sends it to /api/brain: the question text,
// the assistant context it is asked in, and for the editor's inline tool the live document.
// Threading: plain values and a pure parser.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace qv::assistant {

// A question longer than this is refused rather than read: the inline tool sends a selection,
// never a whole book.
inline constexpr std::size_t kMaxMessageChars = 100'000;
inline constexpr std::size_t kMaxFieldChars = 200;

struct BrainRequest {
    std::string message;
    std::string action;  // a canned action id ("summarize", "translate to french") or a typed question
    std::string conversation;
    std::string space_id;
    std::string category;
    std::string item_id;
    bool deep_thinking = false;
    std::string title;          // context.title
    std::string document_text;  // context.blocks as plain text, one block per line
};

// The request, or an error that names the first bad field.
Result<BrainRequest> parse_brain_request(const nlohmann::json& body);

// The text of a block document (the editor's JSON form): each block's inline text on its own
// line, children after their parent. Anything that is not a block list reads as nothing.
std::string blocks_to_text(const nlohmann::json& blocks);

}  // namespace qv::assistant
