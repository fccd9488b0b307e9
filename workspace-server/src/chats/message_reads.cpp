// Reading messages: one chat's history, newest first, twenty at a time (`getMessages`), and
// the per-viewer filters of "subMessage" and "subReaction" deliveries.
#include <algorithm>

#include "chats/chat_live.h"
#include "chats/chat_place.h"
#include "chats/chat_support.h"
#include "chats/chats.h"
#include "chats/message_record.h"

namespace qv::chats {
namespace {

constexpr std::int64_t kPage = 20;
// Far beyond any history a person scrolls through; keeps the offset a sane number.
constexpr std::int64_t kMaxOffset = 1'000'000;

// Replies are listed too: the client keeps them out of the main list and shows them in
// their thread.
FieldValue get_messages(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    auto named = chat_of_args(p.args);
    if (!named) return failure_answer(named.error());
    auto chat = chat_for_viewer(**db, *named, p.viewer()->user_id);
    if (!chat) return failure_answer(chat.error());
    std::int64_t offset = 0;
    if (sent_value(p, "first") && p.args["first"].is_number_integer()) {
        offset = std::clamp<std::int64_t>(p.args["first"].get<std::int64_t>(), 0, kMaxOffset);
    }
    auto q = (*db)->prepare(
        "SELECT id FROM messages WHERE chat_kind = ?1 AND chat_id = ?2 AND deleted_at IS NULL "
        "ORDER BY created_at DESC, rowid DESC LIMIT ?3 OFFSET ?4");
    if (!q) return accounts::internal_error();
    q->bind(1, chat->kind).bind(2, chat->id).bind(3, kPage).bind(4, offset);
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    std::vector<FieldValue> items;
    for (const auto& id : ids) {
        if (auto record = message_record(**db, id)) items.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(items));
}

FieldValue sub_filtered(const ResolveParams& p) {
    return meant_for_viewer(p) ? FieldValue::borrow(p.parent) : FieldValue::skip();
}

}  // namespace

Status register_message_reads(graphql::Resolvers& r) {
    for (auto s : {r.query("getMessages", get_messages), r.subscription("subMessage", sub_filtered),
                   r.subscription("subReaction", sub_filtered)}) {
        if (!s) return s;
    }
    return ok_status();
}

Status register_chat_resolvers(graphql::Resolvers& r) {
    for (auto s : {register_message_reads(r), register_message_writes(r), register_reactions(r), register_privats(r),
                   register_read_marks(r)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::chats
