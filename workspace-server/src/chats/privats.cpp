// Private conversations between two members of a team: listing the viewer's own
// (`getPrivats`), opening or reusing one with a first message (`setPrivat`), and "subPrivat".
// A conversation is shown to each participant under the other person's name and picture,
// with that participant's own unread count and read mark.
#include <algorithm>

#include "accounts/account_input.h"
#include "accounts/names.h"
#include "accounts/records.h"
#include "app/secrets.h"
#include "chats/chat_live.h"
#include "chats/chat_support.h"
#include "chats/chats.h"
#include "chats/message_input.h"
#include "chats/read_marks.h"
#include "tasks/space_access.h"

namespace qv::chats {
namespace {

// Walks the participants once, listing them all as users and taking name and picture from the one
// who is not the viewer. The same walk is the access check: a viewer who is not among them gets
// nullopt, as does an id without participants.
std::optional<json> privat_for(storage::Database& db, const std::string& privat_id, const std::string& viewer) {
    auto q = db.prepare(
        "SELECT u.id, u.firstname, u.lastname, u.email, u.profile_img FROM privat_members m JOIN users u ON u.id = m.user_id "
        "WHERE m.privat_id = ?1 ORDER BY u.id");
    if (!q) return std::nullopt;
    q->bind(1, privat_id);
    json users = json::array();
    std::string name;
    json logo;
    bool mine = false;
    while (q->step()) {
        users.push_back({{"__typename", "User"}, {"id", q->text(0)}});
        if (q->text(0) == viewer) {
            mine = true;
            continue;
        }
        // The space goes in only between two non-empty parts: "Ana" and "Lee" give "Ana Lee",
        // "Ana" and "" give "Ana". With both empty, the e-mail address is the name.
        std::string full = q->text(1) + (q->text(1).empty() || q->text(2).empty() ? "" : " ") + q->text(2);
        name = full.empty() ? q->text(3) : full;
        logo = q->is_null(4) ? json() : json(q->text(4));
    }
    if (!mine) return std::nullopt;
    std::string seen = seen_at(db, "privat", privat_id, viewer);
    // The unread count and `updated` belong to the viewer, while lastMessage is the same for both.
    // `updated` holds the viewer's read mark, not the updated_at column, and is null when there is
    // no mark.
    return json{{"__typename", "Privat"},
                {"id", privat_id},
                {"name", name},
                {"logo", logo},
                {"users", std::move(users)},
                {"unread", unread_count(db, "privat", privat_id, viewer)},
                {"lastMessage", last_message_at(db, "privat", privat_id)},
                {"updated", seen.empty() ? json() : json(seen)}};
}

FieldValue get_privats(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string& me = p.viewer()->user_id;
    // Only conversations of the viewer's current team are listed, so switching teams changes the
    // answer.
    std::string team = tasks::current_team(**db, me);
    if (team.empty()) return accounts::not_allowed();
    // Latest activity first, since setMessage and setPrivat move updated_at when they store a
    // message; the id keeps the order fixed when times are equal.
    auto q = (*db)->prepare(
        "SELECT p.id FROM privats p JOIN privat_members m ON m.privat_id = p.id AND m.user_id = ?1 "
        "WHERE p.team_id = ?2 ORDER BY p.updated_at DESC, p.id");
    if (!q) return accounts::internal_error();
    q->bind(1, me).bind(2, team);
    // The ids are collected before the records are built, because privat_for runs several queries
    // of its own for each one.
    std::vector<std::string> ids;
    while (q->step()) ids.push_back(q->text(0));
    std::vector<FieldValue> items;
    for (const auto& id : ids) {
        // A conversation that can no longer be read is left out and the rest of the list is still
        // answered.
        if (auto record = privat_for(**db, id, me)) items.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(items));
}

// The other person: an active member of the caller's team, named by id or by e-mail.
Result<std::string> other_person(storage::Database& db, const ResolveParams& p, const std::string& team) {
    std::optional<accounts::UserRow> user;
    // When both are sent, the id wins and the e-mail is not looked at.
    if (sent_value(p, "id")) {
        user = accounts::find_user(db, text_arg(p, "id"));
    } else if (sent_value(p, "email")) {
        user = accounts::find_user_by_email(db, accounts::normalize_email(text_arg(p, "email")));
        // Inviting someone new to the team is the team's invitation, not a conversation.
        if (!user) return refusal("Invite this person to the team first");
    } else {
        return refusal("Choose who to write to");
    }
    // An unknown id, a deleted user and someone outside the team get the same refusal, so the
    // answer does not tell them apart.
    if (!user || user->deleted || !accounts::is_active_member(db, team, user->id)) return refusal(accounts::kNoSuchUser);
    return user->id;
}

// Opens the conversation with the other person or finds the existing one, and stores a first
// message if there is text. The transaction fills `privat` and `message`, which the code after it
// uses to publish and to answer.
FieldValue set_privat(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string me = p.viewer()->user_id;
    std::string text = text_arg(p, "text");
    // Text of only whitespace counts as none: the conversation opens without a message and no
    // error is given. These are the characters checked_body treats as blank, so below it can only
    // refuse for length.
    bool with_text = text.find_first_not_of(" \n\r\t") != std::string::npos;
    if (with_text) {
        if (auto body = checked_body(text); !body) return FieldValue::error(body.error());
    }
    std::string privat;
    // Stays empty unless a message is written, which later decides whether one is published.
    std::string message;
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        std::string team = tasks::current_team(tx, me);
        if (team.empty()) return refusal(accounts::kNotAllowed);
        auto other = other_person(tx, p, team);
        if (!other) return Error{other.error()};
        // Checked before the key is built, since a pair of one person would add the same
        // participant twice.
        if (*other == me) return refusal("Choose someone else to write to");
        // Putting the smaller id first gives one key whoever writes first: "u2" to "u7" and "u7"
        // to "u2" both give "u2:u7". The lookup below relies on this to find the existing
        // conversation.
        std::string pair = std::min(me, *other) + ":" + std::max(me, *other);
        // One time serves the conversation and its first message, so their stamps agree exactly.
        std::string now = now_iso();
        auto found = tx.prepare("SELECT id FROM privats WHERE team_id = ?1 AND pair_key = ?2");
        if (!found) return Error{found.error()};
        if (found->bind(1, team).bind(2, pair).step()) {
            privat = found->text(0);
        } else {
            privat = app::new_server_id();
            auto insert = tx.prepare("INSERT INTO privats (id, team_id, pair_key, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?4)");
            if (!insert) return Error{insert.error()};
            if (auto s = insert->bind(1, privat).bind(2, team).bind(3, pair).bind(4, now).run(); !s) return s;
            // Both rows are needed: privat_for finds the viewer through one and the name to show
            // through the other, and getPrivats lists by them.
            for (const auto& user : {me, *other}) {
                auto member = tx.prepare("INSERT INTO privat_members (privat_id, user_id) VALUES (?1, ?2)");
                if (!member) return Error{member.error()};
                if (auto s = member->bind(1, privat).bind(2, user).run(); !s) return s;
            }
        }
        // Reopening an existing conversation without text changes nothing in the store, so it
        // keeps its place in the list.
        if (!with_text) return ok_status();
        message = app::new_server_id();
        // The text is stored as sent, with any spaces around it. The server picks the id and
        // leaves create_digest unset, so sending the same request again adds another message,
        // unlike setMessage.
        auto insert = tx.prepare(
            "INSERT INTO messages (id, team_id, chat_kind, chat_id, author_id, type, body, created_at) "
            "VALUES (?1, ?2, 'privat', ?3, ?4, 'text', ?5, ?6)");
        if (!insert) return Error{insert.error()};
        if (auto s = insert->bind(1, message).bind(2, team).bind(3, privat).bind(4, me).bind(5, text).bind(6, now).run(); !s) {
            return s;
        }
        // Needed for a reused conversation, which moves up the list; a new one already has this
        // time.
        auto touch = tx.prepare("UPDATE privats SET updated_at = ?2 WHERE id = ?1");
        if (!touch) return Error{touch.error()};
        return touch->bind(1, privat).bind(2, now).run();
    });
    if (!status) return failure_answer(status.error());
    // Publishing waits until the transaction has succeeded, and the conversation goes out ahead of
    // its first message.
    publish_privat(bus_of(p), **db, privat);
    if (!message.empty()) publish_message(bus_of(p), **db, message);
    // Built for the caller, so the answer carries the other person's name and the caller's own
    // unread count.
    auto record = privat_for(**db, privat, me);
    return record ? FieldValue::own(std::move(*record)) : accounts::internal_error();
}

// The published event supplies only the conversation's id. The record is built anew for each
// subscriber, because name, picture, unread count and read mark differ between the two
// participants. A viewer who is not a participant gets nothing, as privat_for returns nullopt.
FieldValue sub_privat(const ResolveParams& p) {
    if (!meant_for_viewer(p)) return FieldValue::skip();
    auto db = store_of(p).connection();
    if (!db) return FieldValue::skip();
    auto record = privat_for(**db, p.parent.value("id", std::string()), p.viewer()->user_id);
    return record ? FieldValue::own(std::move(*record)) : FieldValue::skip();
}

}  // namespace

Status register_privats(graphql::Resolvers& r) {
    // All three registrations run while the list is being built; the loop then returns the first
    // failure.
    for (auto s : {r.query("getPrivats", get_privats), r.mutation("setPrivat", set_privat), r.subscription("subPrivat", sub_privat)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::chats
