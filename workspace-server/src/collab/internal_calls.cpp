/*
 * Implements the internal collaboration calls: each takes a JSON input and returns a status with a
 * JSON body. Apart from call_authorize, they first go through stored_room, which turns the room
 * name into an existing task or document or fills in the refusal to return. They then check their
 * own fields, hand the work to the room, snapshot or derived-field functions, and map failures
 * there to a logged 500. Binary data is decoded from base64 on the way in and encoded on the way
 * out.
 */
#include "collab/internal_calls.h"

#include <optional>

#include "accounts/access_token.h"
#include "collab/derived_fields.h"
#include "collab/room_access.h"
#include "collab/room_seed.h"
#include "collab/room_store.h"
#include "collab/snapshot_parts.h"
#include "graphql/base64.h"
#include "util/log.h"

namespace qv::collab {
namespace {

using nlohmann::json;

CallAnswer bad_request(const std::string& message) { return {400, json{{"error", message}}}; }
CallAnswer not_found() { return {404, json{{"error", "no such room"}}}; }
// The detailed error goes only to the log; the caller gets a fixed text.
CallAnswer internal_error(std::string_view what, const std::string& error) {
    log::error("collab.internal_failed", {{"call", what}, {"error", error}});
    return {500, json{{"error", "internal error"}}};
}

// A missing field and one of another type both give nullopt, so callers answer them with the same
// 400. An empty string counts as present.
std::optional<std::string> text_field(const json& input, const char* name) {
    auto it = input.find(name);
    if (it == input.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<std::string> bytes_field(const json& input, const char* name) {
    auto text = text_field(input, name);
    if (!text) {
        return std::nullopt;
    }
    auto bytes = graphql::base64_decode(*text);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

// The string holds raw bytes that may include zeros, so its size is passed along with the pointer.
std::string encode(const std::string& bytes) {
    return graphql::base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The task's or document's room named in the input; temp rooms are never stored.
std::optional<RecordRoom> stored_room(storage::Store& store, const json& input, CallAnswer& refusal) {
    // refusal is filled on each path that returns nullopt, and callers return it unchanged. The
    // name is checked before a connection is taken, so a malformed one gets its 400 without
    // touching the database.
    auto room = text_field(input, "room");
    auto name = room ? parse_room_name(*room) : std::nullopt;
    if (!name || name->kind == RoomKind::temp) {
        refusal = bad_request("room must be a task's or a document's");
        return std::nullopt;
    }
    auto db = store.connection();
    if (!db) {
        refusal = internal_error("room", db.error());
        return std::nullopt;
    }
    // The name goes in as received, not as parsed; the result supplies the kind and id that the
    // calls work with.
    auto resolved = resolve_room(**db, *room);
    if (!resolved) {
        refusal = not_found();
        return std::nullopt;
    }
    return resolved;
}

std::optional<std::int64_t> integer_field(const json& input, const char* name) {
    auto it = input.find(name);
    // Accepts JSON integers only: 3 passes, while 3.0 and "3" are refused.
    if (it == input.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return it->get<std::int64_t>();
}

// Only the yjs form is binary and needs base64; blocks and text are passed on as they are. No seed
// becomes JSON null.
json seed_json(const std::optional<RoomSeed>& seed) {
    if (!seed) {
        return nullptr;
    }
    switch (seed->form) {
        case RoomSeed::Form::yjs: return json{{"form", "yjs"}, {"data", encode(seed->data)}};
        case RoomSeed::Form::blocks: return json{{"form", "blocks"}, {"data", seed->data}};
        case RoomSeed::Form::text: return json{{"form", "text"}, {"data", seed->data}};
    }
    return nullptr;
}

}  // namespace

CallAnswer call_authorize(const CallServices& services, const json& input) {
    auto token = text_field(input, "token");
    auto room = text_field(input, "room");
    if (!token || !room) {
        return bad_request("token and room are required");
    }
    auto db = services.store.connection();
    if (!db) {
        return internal_error("authorize", db.error());
    }
    auto recheck = input.find("recheck");
    // The type is tested before get<bool>, which would throw on anything else. Only a JSON true
    // asks for a recheck; 1 or "true" counts as false.
    bool again = recheck != input.end() && recheck->is_boolean() && recheck->get<bool>();
    auto decision = authorize_room(**db, services.session_key, *token, *room, accounts::unix_now(), again);
    json body{{"access", access_name(decision.access)}};
    // A refused caller gets the access word alone, without the room or any user and team ids.
    if (decision.access == Access::granted) {
        body["kind"] = kind_name(decision.kind);
        body["room"] = decision.room;
        body["userId"] = decision.user_id;
        body["teamId"] = decision.team_id;
    }
    return {200, body};
}

CallAnswer call_load(const CallServices& services, const json& input) {
    CallAnswer refusal;
    auto room = stored_room(services.store, input, refusal);
    if (!room) {
        return refusal;
    }
    auto db = services.store.connection();
    if (!db) {
        return internal_error("load", db.error());
    }
    auto stored = load_room(**db, *room);
    if (!stored) {
        return internal_error("load", stored.error());
    }
    json updates = json::array();
    for (const auto& update : stored->updates) {
        updates.push_back(json{{"seq", update.seq}, {"update", encode(update.data)}});
    }
    json seed = nullptr;
    // Stored content takes precedence: a seed is looked up only for an empty room. The answer's
    // seed is therefore null both when the room has content and when there is no source to seed
    // from.
    if (stored->empty()) {
        auto source = seed_source(**db, room->kind, room->id);
        if (!source) {
            return internal_error("load", source.error());
        }
        seed = seed_json(*source);
    }
    // A room without a snapshot answers null, which the reader can tell apart from an empty
    // string.
    return {200, json{{"kind", kind_name(room->kind)},
                      {"room", room_key(*room)},
                      {"snapshot", stored->snapshot ? json(encode(*stored->snapshot)) : json()},
                      {"throughSeq", stored->through_seq},
                      {"updates", std::move(updates)},
                      {"seed", std::move(seed)}}};
}

CallAnswer call_append(const CallServices& services, const json& input) {
    CallAnswer refusal;
    auto room = stored_room(services.store, input, refusal);
    if (!room) {
        return refusal;
    }
    auto list = input.find("updates");
    if (list == input.end() || !list->is_array() || list->empty()) {
        return bad_request("updates must be a non-empty list");
    }
    // The whole list is decoded before anything is stored, so one bad item refuses the batch and
    // none of its updates is written.
    std::vector<std::string> updates;
    for (const auto& item : *list) {
        auto bytes = item.is_string() ? graphql::base64_decode(item.get<std::string>()) : std::nullopt;
        if (!bytes) {
            return bad_request("updates must be base64");
        }
        updates.emplace_back(bytes->begin(), bytes->end());
    }
    auto seq = append_updates(services.store, *room, updates);
    if (!seq) {
        return internal_error("append", seq.error());
    }
    return {200, json{{"seq", *seq}}};
}

// The state comes whole (`state`), or staged beforehand with compact-part under `upload`, in
// `parts` parts.
CallAnswer call_compact(const CallServices& services, const json& input) {
    CallAnswer refusal;
    auto room = stored_room(services.store, input, refusal);
    if (!room) {
        return refusal;
    }
    // throughSeq is needed for both forms. After that the presence of upload decides: if it is
    // given, a state sent along with it is ignored.
    auto through = integer_field(input, "throughSeq");
    auto upload = text_field(input, "upload");
    if (!through) {
        return bad_request("throughSeq is required");
    }
    if (!upload) {
        auto state = bytes_field(input, "state");
        if (!state) {
            return bad_request("state (base64) or upload and parts are required");
        }
        if (auto s = store_snapshot(services.store, *room, *state, *through); !s) {
            return internal_error("compact", s.error());
        }
        return {};
    }
    auto parts = integer_field(input, "parts");
    // parts is a count, so its range is 1 to kMaxSnapshotParts inclusive, while the index in
    // call_compact_part runs from 0 to one less. If the limit were 4, indexes 0 to 3 would go with
    // a count of 4.
    if (!valid_upload_id(*upload) || !parts || *parts < 1 || *parts > kMaxSnapshotParts) {
        return bad_request("upload must be an id and parts a count of staged parts");
    }
    auto stored = store_staged_snapshot(services.store, *room, *upload, *parts, *through);
    if (!stored) {
        return internal_error("compact", stored.error());
    }
    // Three outcomes are kept apart: an error is a 500, false means a part was not staged and is
    // the caller's mistake, and true is success.
    if (!*stored) {
        return bad_request("a part of the upload is missing");
    }
    return {};
}

// Only stages the part; the room's snapshot is replaced by a later call_compact that names the
// same upload.
CallAnswer call_compact_part(const CallServices& services, const json& input) {
    CallAnswer refusal;
    auto room = stored_room(services.store, input, refusal);
    if (!room) {
        return refusal;
    }
    auto upload = text_field(input, "upload");
    auto index = integer_field(input, "index");
    auto data = bytes_field(input, "data");
    // The order matters: each optional is tested before it is dereferenced, and the id is
    // validated before it is used for staging.
    if (!upload || !valid_upload_id(*upload) || !index || *index < 0 || *index >= kMaxSnapshotParts || !data) {
        return bad_request("upload (an id), index and data (base64) are required");
    }
    if (auto s = stage_snapshot_part(services.store, *room, *upload, *index, *data); !s) {
        return internal_error("compact-part", s.error());
    }
    return {};
}

CallAnswer call_seed(const CallServices& services, const json& input) {
    CallAnswer refusal;
    auto room = stored_room(services.store, input, refusal);
    if (!room) {
        return refusal;
    }
    auto state = bytes_field(input, "state");
    if (!state) {
        return bad_request("state (base64) is required");
    }
    // A false result is not a failure: it is answered with 200 and "stored": false, so the caller
    // can tell that its state was not taken.
    auto stored = seed_room(services.store, *room, *state);
    if (!stored) {
        return internal_error("seed", stored.error());
    }
    return {200, json{{"stored", *stored}}};
}

CallAnswer call_derived(const CallServices& services, const json& input) {
    CallAnswer refusal;
    auto room = stored_room(services.store, input, refusal);
    if (!room) {
        return refusal;
    }
    auto description = text_field(input, "description");
    auto preview = text_field(input, "preview");
    // Both fields must be present as strings, but either may be empty, which clears the stored
    // text.
    if (!description || !preview) {
        return bad_request("description and preview are required");
    }
    // The room was looked up before this write's own transaction, so its record may have been
    // deleted in between; that shows as "written": false with status 200, not as a 404.
    auto written = write_derived(services.store, services.bus, room->kind, room->id, {*description, *preview});
    if (!written) {
        return internal_error("derived", written.error());
    }
    return {200, json{{"written", *written}}};
}

}  // namespace qv::collab
