/*
 * Reads an already parsed JSON body into a BrainRequest and returns at the first bad field, so a
 * caller gets either a whole request or an error. Absent and null optional fields become empty
 * values. The editor's nested blocks are flattened by two recursive walks, one over blocks and one
 * over the runs inside a block.
 */
#include "assistant/brain_request.h"

namespace qv::assistant {
namespace {

using nlohmann::json;

// The string at `key`, empty when absent or null; an error for any other kind of value.
Result<std::string> optional_string(const json& body, const char* key, std::size_t max_chars) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::string();
    if (!it->is_string()) return Error{std::string(key) + " must be a string"};
    auto value = it->get<std::string>();
    // size() counts UTF-8 bytes, not letters: a limit of 200 admits 100 two-byte characters.
    if (value.size() > max_chars) return Error{std::string(key) + " is too long"};
    return value;
}

// Adds the text of one block to `out` with no separators. A run's own text wins over nested
// content, and that over a props label: [{"text":"See
// "},{"content":"docs"},{"props":{"label":"Ann"}}] gives "See docsAnn".
void inline_text(const json& content, std::string& out) {
    if (content.is_string()) {
        out += content.get<std::string>();
        return;
    }
    if (!content.is_array()) return;
    for (const auto& run : content) {
        if (!run.is_object()) continue;
        if (auto text = run.find("text"); text != run.end() && text->is_string()) {
            out += text->get<std::string>();
        } else if (auto inner = run.find("content"); inner != run.end()) {
            inline_text(*inner, out);  // links hold their runs one level down
        } else if (auto props = run.find("props"); props != run.end() && props->is_object()) {
            if (auto label = props->find("label"); label != props->end() && label->is_string()) out += label->get<std::string>();
        }
    }
}

void append_blocks(const json& blocks, std::string& out, int depth) {
    // Top-level blocks are depth 0, so 33 levels are read and anything nested deeper is left out
    // without an error.
    if (!blocks.is_array() || depth > 32) return;
    for (const auto& block : blocks) {
        if (!block.is_object()) continue;
        std::string line;
        if (auto content = block.find("content"); content != block.end()) inline_text(*content, line);
        // A block without text adds no blank line, but its children are still visited below.
        if (!line.empty()) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        if (auto children = block.find("children"); children != block.end()) append_blocks(*children, out, depth + 1);
    }
}

}  // namespace

std::string blocks_to_text(const json& blocks) {
    std::string out;
    append_blocks(blocks, out, 0);
    return out;
}

Result<BrainRequest> parse_brain_request(const json& body) {
    if (!body.is_object()) return Error{"the body must be a JSON object"};
    BrainRequest request;
    auto message = body.find("message");
    if (message == body.end() || !message->is_string()) return Error{"message must be a string"};
    request.message = message->get<std::string>();
    if (request.message.size() > kMaxMessageChars) return Error{"message is too long"};
    // Only the check ignores whitespace; the message itself is kept untrimmed.
    if (request.message.find_first_not_of(" \t\r\n") == std::string::npos) return Error{"message is empty"};

    struct Field {
        const char* key;
        std::string* target;
        std::size_t max_chars;
    };
    // The targets point into the local `request`, so the table must not outlive it. The action has
    // a larger limit because it may be a typed question.
    const Field fields[] = {
        {"action", &request.action, 2000},           {"conversation", &request.conversation, kMaxFieldChars},
        {"spaceId", &request.space_id, kMaxFieldChars}, {"category", &request.category, kMaxFieldChars},
        {"itemId", &request.item_id, kMaxFieldChars},
    };
    for (const auto& field : fields) {
        auto value = optional_string(body, field.key, field.max_chars);
        if (!value) return Error{value.error()};
        *field.target = std::move(value.value());
    }
    if (auto deep = body.find("deepThiking"); deep != body.end() && !deep->is_null()) {
        if (!deep->is_boolean()) return Error{"deepThiking must be a boolean"};
        request.deep_thinking = deep->get<bool>();
    }
    if (auto context = body.find("context"); context != body.end() && !context->is_null()) {
        if (!context->is_object()) return Error{"context must be an object"};
        auto title = optional_string(*context, "title", 1000);
        // The prefix names the nested field, as in "context.title is too long".
        if (!title) return Error{"context." + title.error()};
        request.title = std::move(title.value());
        if (auto blocks = context->find("blocks"); blocks != context->end() && !blocks->is_null()) {
            if (!blocks->is_array()) return Error{"context.blocks must be a list of blocks"};
            request.document_text = blocks_to_text(*blocks);
        }
    }
    return request;
}

}  // namespace qv::assistant
