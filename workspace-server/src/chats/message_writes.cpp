// Writing messages: sending (`setMessage`, insert-only under the client's id, author from the
// session), editing and deleting one's own (`ediMessage`, `delMessage`). Every change is
// published on "subMessage" after it has committed.
#include "accounts/crypto.h"
#include "accounts/names.h"
#include "app/secrets.h"
#include "chats/chat_live.h"
#include "chats/chat_place.h"
#include "chats/chat_support.h"
#include "chats/chats.h"
#include "chats/message_input.h"
#include "chats/message_record.h"
#include "files/file_access.h"
#include "storage/record_ids.h"

namespace qv::chats {
namespace {

// The message `me` may change: their own, alive, in a chat they can still reach.
Result<MessageRow> own_message(storage::Database& db, const std::string& id, const std::string& me) {
    auto row = find_message(db, id);
    if (!row || row->deleted) return refusal(kMessageNotFound);
    auto chat = chat_for_viewer(db, ChatPlace{row->chat_kind, row->chat_id, {}}, me);
    if (!chat) return refusal(kMessageNotFound);
    if (row->author_id != me) return refusal(accounts::kNotAllowed);
    return *row;
}

// A reply goes to a live message of the same chat that is not itself a reply: threads are
// one level deep.
Status check_parent(storage::Database& db, const std::string& parent_id, const ChatPlace& chat) {
    auto parent = find_message(db, parent_id);
    if (!parent || parent->deleted || parent->chat_kind != chat.kind || parent->chat_id != chat.id) {
        return refusal(kMessageNotFound);
    }
    if (!parent->parent_id.empty()) return refusal("A reply cannot be answered in its own thread");
    return ok_status();
}

FieldValue set_message(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    std::string id = sent_value(p, "id") ? text_arg(p, "id") : app::new_server_id();
    if (!valid_id(id)) return FieldValue::error("Invalid message id");
    auto body = checked_body(text_arg(p, "body"));
    if (!body) return FieldValue::error(body.error());
    auto type = checked_type(text_arg(p, "type"));
    if (!type) return FieldValue::error(type.error());
    auto entities = checked_entities(p.args.contains("entities") ? p.args["entities"] : json());
    if (!entities) return FieldValue::error(entities.error());
    std::string file = text_arg(p, "file");
    if (sent_value(p, "file") && !valid_id(file)) return FieldValue::error("Invalid file id");
    std::string parent = text_arg(p, "parentId");
    if (sent_value(p, "parentId") && !valid_id(parent)) return FieldValue::error(kMessageNotFound);
    auto named = chat_of_args(p.args);
    if (!named) return failure_answer(named.error());

    std::string digest = accounts::digest(me + "\n" + p.args.dump());
    bool replay = false;
    json record;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto chat = chat_for_viewer(tx, *named, me);
        if (!chat) return Error{chat.error()};
        if (auto existing = find_message(tx, id)) {
            // Sending again what was already stored (a retry after a lost answer) is fine;
            // anything else under a taken id is refused, never overwritten.
            replay = existing->author_id == me && existing->create_digest == digest;
            return replay ? ok_status() : refusal("A message with this id already exists");
        }
        // Ids are one namespace across kinds: an id another kind of record holds is refused too.
        auto taken = storage::record_id_taken(tx, id);
        if (!taken) return Error{taken.error()};
        if (*taken) return refusal(std::string(storage::kIdInUse));
        if (!parent.empty()) {
            if (auto s = check_parent(tx, parent, *chat); !s) return s;
        }
        // An attachment is a file the sender may open, of the chat's team: a message never
        // hands others a file they could not reach otherwise.
        if (!file.empty()) {
            auto attached = files::file_for_viewer(tx, file, me);
            if (!attached || attached->team_id != chat->team_id) return refusal("File not found");
        }
        auto insert = tx.prepare(
            "INSERT INTO messages (id, team_id, chat_kind, chat_id, author_id, type, body, entities, file_id, parent_id, "
            "create_digest, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULLIF(?9, ''), NULLIF(?10, ''), ?11, ?12)");
        if (!insert) return Error{insert.error()};
        const std::string sent_at = now_iso();
        auto s = insert->bind(1, id).bind(2, chat->team_id).bind(3, chat->kind).bind(4, chat->id).bind(5, me)
                     .bind(6, *type).bind(7, *body).bind(8, entities->dump()).bind(9, file).bind(10, parent)
                     .bind(11, digest).bind(12, sent_at).run();
        if (!s) return s;
        if (chat->kind == "privat") {
            auto touch = tx.prepare("UPDATE privats SET updated_at = ?2 WHERE id = ?1");
            if (!touch) return Error{touch.error()};
            if (auto t = touch->bind(1, chat->id).bind(2, sent_at).run(); !t) return t;
        }
        // The record and its audience as of this transaction: answering and publishing need
        // no read after the commit.
        record = new_message_record(tx, MessageColumns{id, chat->team_id, chat->kind, chat->id, me, *type, *body,
                                                       std::move(*entities), file, parent, sent_at, {}});
        attach_audience(tx, record);
        return ok_status();
    });
    if (!status) return failure_answer(status.error());
    if (replay) {
        auto stored = message_record(**db, id);
        return stored ? FieldValue::own(std::move(*stored)) : accounts::internal_error();
    }
    return FieldValue::own(publish_prepared_message(bus_of(p), std::move(record)));
}

// Only written messages can be edited; files and recordings keep their caption. The mentions
// sent with the edit replace the stored ones (they are the new text's); an edit without any
// keeps the stored ones, as before mentions could be edited.
FieldValue edi_message(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "id");
    auto body = checked_body(text_arg(p, "body"));
    if (!body) return FieldValue::error(body.error());
    std::optional<json> entities;
    if (p.args.contains("entities") && !p.args["entities"].is_null()) {
        auto checked = checked_entities(p.args["entities"]);
        if (!checked) return FieldValue::error(checked.error());
        entities = std::move(*checked);
    }
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = own_message(tx, id, me);
        if (!row) return Error{row.error()};
        if (row->type != "text") return refusal("Only written messages can be edited");
        auto update = tx.prepare("UPDATE messages SET body = ?2, edited_at = ?3, entities = COALESCE(?4, entities) WHERE id = ?1");
        if (!update) return Error{update.error()};
        update->bind(1, id).bind(2, *body).bind(3, now_iso());
        if (entities) update->bind(4, entities->dump()); else update->bind_null(4);
        return update->run();
    });
    if (!status) return failure_answer(status.error());
    auto record = publish_message(bus_of(p), **db, id);
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

// Soft deletion: the row stays (with its replies) and subscribers receive it with deletedAt.
FieldValue del_message(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    const std::string id = text_arg(p, "id");
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = own_message(tx, id, me);
        if (!row) return Error{row.error()};
        auto update = tx.prepare("UPDATE messages SET deleted_at = ?2 WHERE id = ?1");
        if (!update) return Error{update.error()};
        return update->bind(1, id).bind(2, now_iso()).run();
    });
    if (!status) return failure_answer(status.error());
    auto record = publish_message(bus_of(p), **db, id);
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

}  // namespace

Status register_message_writes(graphql::Resolvers& r) {
    for (auto s : {r.mutation("setMessage", set_message), r.mutation("ediMessage", edi_message),
                   r.mutation("delMessage", del_message)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::chats
