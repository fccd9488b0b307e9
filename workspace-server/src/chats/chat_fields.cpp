// Marking a chat read (`lastViewed`) and the per-viewer chat fields of spaces and tasks:
// `unread` and `lastMessage` of a space, `unread`, `lastMessage` and `updated` of a task.
// They are computed per viewer wherever a space or task is answered or delivered, so one
// record published to many members still shows each member their own count.
#include "chats/chat_place.h"
#include "chats/chat_support.h"
#include "chats/chats.h"
#include "chats/read_marks.h"

namespace qv::chats {
namespace {

// Exactly one of project, task, privat (a meeting room has no chat here).
FieldValue last_viewed(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    auto named = chat_of_args(p.args);
    if (!named) return failure_answer(named.error());
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto chat = chat_for_viewer(tx, *named, me);
        if (!chat) return Error{chat.error()};
        return mark_seen(tx, chat->kind, chat->id, me, now_iso());
    });
    if (!status) return failure_answer(status.error());
    return FieldValue::own(true);
}

// The parent is a record the viewer was already allowed to receive; counting needs no
// further check, and without a viewer (never for these types) nothing is unread.
FieldValue unread_of(const ResolveParams& p, const char* kind) {
    // Counted already for the viewer with the rest of their page.
    if (auto counted = p.parent.find("_unread"); counted != p.parent.end()) return FieldValue::borrow(*counted);
    auto id = p.parent.find("id");
    if (!p.viewer() || id == p.parent.end() || !id->is_string()) return FieldValue::own(0);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    return FieldValue::own(unread_count(**db, kind, id->get<std::string>(), p.viewer()->user_id));
}

FieldValue last_message_of(const ResolveParams& p, const char* kind) {
    auto id = p.parent.find("id");
    if (id == p.parent.end() || !id->is_string()) return FieldValue::null();
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    return FieldValue::own(last_message_at(**db, kind, id->get<std::string>()));
}

FieldValue task_seen(const ResolveParams& p) {
    auto id = p.parent.find("id");
    if (!p.viewer() || id == p.parent.end() || !id->is_string()) return FieldValue::null();
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    auto seen = seen_at(**db, "task", id->get<std::string>(), p.viewer()->user_id);
    return seen.empty() ? FieldValue::null() : FieldValue::own(seen);
}

}  // namespace

Status register_read_marks(graphql::Resolvers& r) {
    for (auto s : {r.mutation("lastViewed", last_viewed),
                   r.field("Project", "unread", [](const ResolveParams& p) { return unread_of(p, "project"); }),
                   r.field("Project", "lastMessage", [](const ResolveParams& p) { return last_message_of(p, "project"); }),
                   r.field("Task", "unread", [](const ResolveParams& p) { return unread_of(p, "task"); }),
                   r.field("Task", "lastMessage", [](const ResolveParams& p) { return last_message_of(p, "task"); }),
                   r.field("Task", "updated", task_seen)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::chats
