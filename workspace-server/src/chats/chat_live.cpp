/*
 * Builds live chat events and decides who receives them. Before an event goes to the bus it is
 * given the chat's team and the user ids that chat_audience lists at that moment; meant_for_viewer
 * later checks a subscriber against both. A message can be published in one call, or prepared with
 * attach_audience inside the writer's transaction and published after it.
 */
#include "chats/chat_live.h"

#include "chats/chat_place.h"
#include "chats/message_record.h"
#include "storage/store.h"
#include "tasks/space_access.h"

namespace qv::chats {

// The record must already hold _kind, _chat and _team as strings.
void attach_audience(storage::Database& tx, nlohmann::json& record) {
    ChatPlace chat{record["_kind"], record["_chat"], record["_team"]};
    record["_audience"] = chat_audience(tx, chat);
}

// The audience is erased only after publishing, because meant_for_viewer turns away a record
// without one.
nlohmann::json publish_prepared_message(live::Bus& bus, nlohmann::json record) {
    bus.publish("subMessage", record);
    record.erase("_audience");
    return record;
}

std::optional<nlohmann::json> publish_message(live::Bus& bus, storage::Database& db, const std::string& message_id) {
    auto record = message_record(db, message_id);
    if (!record) return record;
    attach_audience(db, *record);
    return publish_prepared_message(bus, std::move(*record));
}

void publish_reaction(live::Bus& bus, storage::Database& db, nlohmann::json reaction, const std::string& message_id) {
    auto row = find_message(db, message_id);
    if (!row) return;
    reaction["_team"] = row->team_id;
    reaction["_audience"] = chat_audience(db, ChatPlace{row->chat_kind, row->chat_id, row->team_id});
    bus.publish("subReaction", reaction);
}

void publish_privat(live::Bus& bus, storage::Database& db, const std::string& privat_id) {
    auto q = db.prepare("SELECT team_id FROM privats WHERE id = ?1");
    if (!q || !q->bind(1, privat_id).step()) return;
    ChatPlace chat{"privat", privat_id, q->text(0)};
    nlohmann::json event{{"id", privat_id}, {"_team", chat.team_id}, {"_audience", chat_audience(db, chat)}};
    bus.publish("subPrivat", event);
}

// The team is read from the store rather than the socket's token: someone who switched
// teams or left one since connecting must not go on receiving its chats.
bool meant_for_viewer(const graphql::ResolveParams& p) {
    // The answer is false whenever something is absent: the viewer, a field, the store or its
    // connection. The audience is checked before the store is asked, so users outside it cost no
    // query.
    if (!p.viewer()) return false;
    auto team = p.parent.find("_team");
    auto audience = p.parent.find("_audience");
    if (team == p.parent.end() || audience == p.parent.end()) return false;
    bool listed = false;
    for (const auto& id : *audience) listed = listed || id == p.viewer()->user_id;
    if (!listed) return false;
    auto* store = p.service<storage::Store>();
    auto db = store != nullptr ? store->connection() : Result<storage::Database*>{Error{"no store"}};
    return db && *team == tasks::current_team(**db, p.viewer()->user_id);
}

}  // namespace qv::chats
