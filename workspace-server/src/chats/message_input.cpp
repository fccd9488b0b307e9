/*
 * Checks the body, type, mentions and emoji a client sends, and hands back either the value to
 * store or an Error whose text says why it was refused. The checks share no state and do not call
 * one another, so a caller may run them in whatever order it likes. Size limits on text count
 * bytes, so letters that take several bytes in UTF-8 reach them sooner.
 */
#include "chats/message_input.h"

#include <algorithm>
#include <cstdint>

#include "app/secrets.h"
#include "tasks/task_support.h"
#include "util/json_read.h"

namespace qv::chats {
namespace {

// Empty text counts as blank too, because all_of holds for an empty range.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
}

bool has_control(const std::string& text) {
    // Without the cast, a signed char would make the UTF-8 bytes from 0x80 up negative, and
    // accented letters would pass for control characters.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool word(const std::string& text) {
    return !text.empty() && text.size() <= 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

}  // namespace

Result<std::string> checked_body(const std::string& body) {
    if (blank(body)) return Error{"A message needs some text"};
    if (body.size() > kMaxBody) return Error{"The message is too long"};
    return body;
}

Result<std::string> checked_type(const std::string& type) {
    if (type.empty() || type == "text") return std::string("text");
    if (type == "file" || type == "recording") return type;
    return Error{"Unknown message type"};
}

Result<nlohmann::json> checked_entities(const nlohmann::json& entities) {
    nlohmann::json out = nlohmann::json::array();
    if (entities.is_null()) return out;
    if (!entities.is_array() || entities.size() > kMaxEntities) return Error{"Too many mentions"};
    for (const auto& e : entities) {
        if (!e.is_object()) return Error{"Invalid mention"};
        std::string type = text_member(e, "type");
        std::string id = e.contains("idMention") && e["idMention"].is_string() ? e["idMention"].get<std::string>() : "";
        std::string label = e.contains("label") && e["label"].is_string() ? e["label"].get<std::string>() : "";
        // A missing or non-integer position becomes -1, which the range test below refuses.
        auto number = [&](const char* name) -> std::int64_t {
            return e.contains(name) && e[name].is_number_integer() ? e[name].get<std::int64_t>() : -1;
        };
        std::int64_t start = number("start");
        std::int64_t end = number("end");
        // An empty range such as 3 to 3 passes, while 5 to 4 does not. One bad mention refuses the
        // whole list.
        if (!word(type) || !tasks::valid_id(id) || label.size() > kMaxLabel || has_control(label) || start < 0 ||
            end < start || end > static_cast<std::int64_t>(kMaxBody)) {
            return Error{"Invalid mention"};
        }
        // Only these members are copied, so anything else the client put in a mention is dropped,
        // including an id of its own.
        out.push_back({{"id", app::new_server_id()}, {"type", type}, {"idMention", id}, {"label", label},
                       {"start", start}, {"end", end}});
    }
    return out;
}

Result<std::string> checked_emoji(const std::string& emoji) {
    if (emoji.empty() || blank(emoji) || emoji.size() > kMaxEmoji || has_control(emoji)) return Error{"Invalid emoji"};
    return emoji;
}

}  // namespace qv::chats
