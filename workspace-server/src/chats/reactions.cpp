// Reactions to messages: anyone who can read the chat may react; each person has at most one
// reaction of each emoji on a message, and removes only their own.
#include "accounts/names.h"
#include "app/secrets.h"
#include "chats/chat_live.h"
#include "chats/chat_place.h"
#include "chats/chat_support.h"
#include "chats/chats.h"
#include "chats/message_input.h"
#include "chats/message_record.h"

namespace qv::chats {
namespace {

// A missing message, a deleted one and one in a chat the viewer cannot open all give
// kMessageNotFound, so the answer does not tell an outsider which case it was. Both mutations call
// this inside their transaction, next to the write it guards.
Status readable_message(storage::Database& db, const std::string& message_id, const std::string& me) {
    auto row = find_message(db, message_id);
    if (!row || row->deleted) return refusal(kMessageNotFound);
    auto chat = chat_for_viewer(db, ChatPlace{row->chat_kind, row->chat_id, {}}, me);
    return chat ? ok_status() : refusal(kMessageNotFound);
}

FieldValue set_reaction(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string message = text_arg(p, "messageId");
    auto emoji = checked_emoji(text_arg(p, "emoji"));
    if (!emoji) return FieldValue::error(emoji.error());
    std::string id;
    bool added = false;
    // The lookup and the insert share one transaction; id and added are captured by reference
    // because they are needed after it has ended.
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        if (auto s = readable_message(tx, message, me); !s) return s;
        auto existing = tx.prepare("SELECT id FROM reactions WHERE message_id = ?1 AND user_id = ?2 AND emoji = ?3");
        if (!existing) return Error{existing.error()};
        // Setting the same emoji twice finds the first row: its id is returned, added stays false,
        // and nothing is inserted or published again.
        if (existing->bind(1, message).bind(2, me).bind(3, *emoji).step()) {
            id = existing->text(0);
            return ok_status();
        }
        id = app::new_server_id();
        added = true;
        auto insert = tx.prepare(
            "INSERT INTO reactions (id, message_id, user_id, emoji, created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
        if (!insert) return Error{insert.error()};
        return insert->bind(1, id).bind(2, message).bind(3, me).bind(4, *emoji).bind(5, now_iso()).run();
    });
    if (!status) return failure_answer(status.error());
    auto record = reaction_record(**db, id);
    if (!record) return accounts::internal_error();
    if (added) publish_reaction(bus_of(p), **db, *record, message);
    return FieldValue::own(std::move(*record));
}

FieldValue del_reaction(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "id");
    std::optional<json> record;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        // The record is read before the delete, since the event and the answer are both built from
        // it once the row is gone.
        record = reaction_record(tx, id);
        if (!record) return refusal("Reaction not found");
        // A reader check that fails is reported like an unknown id, so only people who can read
        // the chat ever get as far as the kNotAllowed answer below.
        if (auto s = readable_message(tx, (*record)["message"]["id"], me); !s) return refusal("Reaction not found");
        if ((*record)["user"]["id"] != me) return refusal(accounts::kNotAllowed);
        auto del = tx.prepare("DELETE FROM reactions WHERE id = ?1");
        if (!del) return Error{del.error()};
        return del->bind(1, id).run();
    });
    if (!status) return failure_answer(status.error());
    (*record)["deletedAt"] = now_iso();
    // The row itself is removed; deletedAt exists only in this copy, which goes to the subscribers
    // and to the caller.
    publish_reaction(bus_of(p), **db, *record, (*record)["message"]["id"]);
    return FieldValue::own(std::move(*record));
}

}  // namespace

Status register_reactions(graphql::Resolvers& r) {
    // Both registrations run while the list is built, before the loop looks at the first result;
    // the first failure is then returned.
    for (auto s : {r.mutation("setReaction", set_reaction), r.mutation("delReaction", del_reaction)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::chats
