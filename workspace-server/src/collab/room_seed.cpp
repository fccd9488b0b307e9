/*
 * Finds the initial content of a room in its task or document row and labels it with the form it
 * is in. A missing row or missing content is a successful empty result, while a failed prepare or
 * an undecodable state is an error, so callers must test both levels of the return value.
 */
#include "collab/room_seed.h"

#include <nlohmann/json.hpp>

#include "graphql/base64.h"

namespace qv::collab {
namespace {

// The task service may keep the state as raw bytes or as the base64 text it received.
Result<std::optional<RoomSeed>> task_seed(storage::Database& db, const std::string& room) {
    auto q = db.prepare("SELECT typeof(yjs_state), yjs_state FROM tasks WHERE id = ?1 AND yjs_state IS NOT NULL");
    if (!q) {
        return Error{q.error()};
    }
    if (!q->bind(1, room).step()) {
        return std::optional<RoomSeed>{};
    }
    std::string type = q->text(0);
    std::string value = q->text(1);
    // SQLite stores a type with each value, so typeof tells the two cases apart row by row. Text
    // is decoded to raw bytes and anything else is passed on unchanged, so the yjs form always
    // carries bytes.
    if (type == "text") {
        auto bytes = graphql::base64_decode(value);
        if (!bytes) {
            return Error{"the task's stored yjs state is not base64"};
        }
        value.assign(bytes->begin(), bytes->end());
    }
    if (value.size() <= 2) {
        return std::optional<RoomSeed>{};  // an empty document seeds nothing
    }
    return std::optional<RoomSeed>{RoomSeed{RoomSeed::Form::yjs, std::move(value)}};
}

Result<std::optional<RoomSeed>> doc_seed(storage::Database& db, const std::string& room) {
    auto q = db.prepare("SELECT description FROM docs WHERE id = ?1 AND description IS NOT NULL AND description <> ''");
    if (!q) {
        return Error{q.error()};
    }
    if (!q->bind(1, room).step()) {
        return std::optional<RoomSeed>{};
    }
    std::string text = q->text(0);
    // An embedded document's description is the address it shows, not a body.
    if (text.rfind("https://", 0) == 0) {
        return std::optional<RoomSeed>{};
    }
    // Parsing with exceptions off only picks the label; the original text is what gets passed on.
    // A description of [] counts as blocks, while 12 or {} is valid JSON but no array and so stays
    // plain text.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    bool blocks = !parsed.is_discarded() && parsed.is_array();
    return std::optional<RoomSeed>{RoomSeed{blocks ? RoomSeed::Form::blocks : RoomSeed::Form::text, std::move(text)}};
}

}  // namespace

Result<std::optional<RoomSeed>> seed_source(storage::Database& db, RoomKind kind, const std::string& room) {
    switch (kind) {
        case RoomKind::task: return task_seed(db, room);
        case RoomKind::doc: return doc_seed(db, room);
        case RoomKind::temp: break;
    }
    return std::optional<RoomSeed>{};
}

}  // namespace qv::collab
