#include "collab/internal_calls.h"

#include <optional>

#include "accounts/access_token.h"
#include "collab/derived_fields.h"
#include "collab/room_access.h"
#include "collab/room_seed.h"
#include "collab/room_store.h"
#include "graphql/base64.h"
#include "util/log.h"

namespace qv::collab {
namespace {

using nlohmann::json;

CallAnswer bad_request(const std::string& message) { return {400, json{{"error", message}}}; }
CallAnswer not_found() { return {404, json{{"error", "no such room"}}}; }
CallAnswer internal_error(std::string_view what, const std::string& error) {
    log::error("collab.internal_failed", {{"call", what}, {"error", error}});
    return {500, json{{"error", "internal error"}}};
}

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

std::string encode(const std::string& bytes) {
    return graphql::base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The room named in the input, when it is a task's or a document's; temp rooms are never stored.
struct StoredRoomName {
    std::string room;
    RoomKind kind;
};
std::optional<StoredRoomName> stored_room(storage::Store& store, const json& input, CallAnswer& refusal) {
    auto room = text_field(input, "room");
    if (!room || !valid_room_name(*room) || *room == kTempRoom) {
        refusal = bad_request("room must be a task or document id");
        return std::nullopt;
    }
    auto db = store.connection();
    if (!db) {
        refusal = internal_error("room", db.error());
        return std::nullopt;
    }
    auto kind = record_kind(**db, *room);
    if (!kind) {
        refusal = not_found();
        return std::nullopt;
    }
    return StoredRoomName{*room, *kind};
}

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
    auto decision = authorize_room(**db, services.session_key, *token, *room, accounts::unix_now());
    json body{{"access", access_name(decision.access)}};
    if (decision.access == Access::granted) {
        body["kind"] = kind_name(decision.kind);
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
    auto stored = load_room(**db, room->room);
    if (!stored) {
        return internal_error("load", stored.error());
    }
    json updates = json::array();
    for (const auto& update : stored->updates) {
        updates.push_back(json{{"seq", update.seq}, {"update", encode(update.data)}});
    }
    json seed = nullptr;
    if (stored->empty()) {
        auto source = seed_source(**db, room->kind, room->room);
        if (!source) {
            return internal_error("load", source.error());
        }
        seed = seed_json(*source);
    }
    return {200, json{{"kind", kind_name(room->kind)},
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
    std::vector<std::string> updates;
    for (const auto& item : *list) {
        auto bytes = item.is_string() ? graphql::base64_decode(item.get<std::string>()) : std::nullopt;
        if (!bytes) {
            return bad_request("updates must be base64");
        }
        updates.emplace_back(bytes->begin(), bytes->end());
    }
    auto seq = append_updates(services.store, room->room, updates);
    if (!seq) {
        return internal_error("append", seq.error());
    }
    return {200, json{{"seq", *seq}}};
}

CallAnswer call_compact(const CallServices& services, const json& input) {
    CallAnswer refusal;
    auto room = stored_room(services.store, input, refusal);
    if (!room) {
        return refusal;
    }
    auto state = bytes_field(input, "state");
    auto through = input.find("throughSeq");
    if (!state || through == input.end() || !through->is_number_integer()) {
        return bad_request("state (base64) and throughSeq are required");
    }
    if (auto s = store_snapshot(services.store, room->room, *state, through->get<std::int64_t>()); !s) {
        return internal_error("compact", s.error());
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
    auto stored = seed_room(services.store, room->room, *state);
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
    if (!description || !preview) {
        return bad_request("description and preview are required");
    }
    auto written = write_derived(services.store, services.bus, room->kind, room->room, {*description, *preview});
    if (!written) {
        return internal_error("derived", written.error());
    }
    return {200, json{{"written", *written}}};
}

}  // namespace qv::collab
