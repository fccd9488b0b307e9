#include "chats/chat_live.h"

#include "chats/chat_place.h"
#include "chats/message_record.h"

namespace qv::chats {

void publish_message(live::Bus& bus, storage::Database& db, const std::string& message_id) {
    auto record = message_record(db, message_id);
    if (!record) return;
    ChatPlace chat{(*record)["_kind"], (*record)["_chat"], (*record)["_team"]};
    (*record)["_audience"] = chat_audience(db, chat);
    bus.publish("subMessage", *record);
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

bool meant_for_viewer(const graphql::ResolveParams& p) {
    if (!p.viewer()) return false;
    auto team = p.parent.find("_team");
    auto audience = p.parent.find("_audience");
    if (team == p.parent.end() || *team != p.viewer()->team_id || audience == p.parent.end()) return false;
    for (const auto& id : *audience) {
        if (id == p.viewer()->user_id) return true;
    }
    return false;
}

}  // namespace qv::chats
