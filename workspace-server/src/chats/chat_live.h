#pragma once
// Live updates of chats: messages on "subMessage", reactions on "subReaction" and private
// conversations on "subPrivat". Each published record carries its audience (who may read
// the chat now) and its team, which the subscriptions check per viewer; neither reaches
// clients, as no selection names them.
// Threading: publish after the write has committed, on the writer's thread; the filter runs
// on the delivering thread.

#include <optional>
#include <string>

#include "graphql/resolvers.h"
#include "live/bus.h"
#include "storage/database.h"

namespace qv::chats {

// Publishes the message as stored now (a deletion has deletedAt set) and returns that record,
// so the writer can answer with it without reading the message again; nullopt when no such
// message.
std::optional<nlohmann::json> publish_message(live::Bus& bus, storage::Database& db, const std::string& message_id);
// For a writer that builds the record inside its own transaction: the audience is read there
// too, so nothing is read again once it has committed.
void attach_audience(storage::Database& tx, nlohmann::json& record);
// Publishes a record given its audience by attach_audience, after its transaction committed;
// returns it as clients receive it.
nlohmann::json publish_prepared_message(live::Bus& bus, nlohmann::json record);
// Publishes a reaction to the readers of its message's chat; `removed_at` marks a removal.
void publish_reaction(live::Bus& bus, storage::Database& db, nlohmann::json reaction, const std::string& message_id);
// Publishes that the conversation changed; each participant receives it as they see it.
void publish_privat(live::Bus& bus, storage::Database& db, const std::string& privat_id);

// Whether the viewer of a subscription may receive the published record: they are in its
// audience and its team is their current team.
bool meant_for_viewer(const graphql::ResolveParams& p);

}  // namespace qv::chats
