// The signed-in user's own record, the team's users, preferences and settings, and the
// per-viewer fields of User.
#include "accounts/account_input.h"
#include "accounts/account_writes.h"
#include "accounts/crypto.h"
#include "accounts/reauthentication.h"
#include "accounts/records.h"
#include "accounts/resolver_support.h"
#include "accounts/session_events.h"
#include "app/secrets.h"
#include "storage/record_ids.h"
#include "util/json_read.h"

namespace qv::accounts {
namespace {
using graphql::FieldValue;
using graphql::ResolveParams;

// SQL expression for the current UTC time with fractional seconds, such as
// 2024-05-01T09:30:00.123Z. It is concatenated into a statement as SQL text; bound as a parameter
// it would be stored as the literal words.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// The viewer's current team as the store knows it now (a switch elsewhere may be newer than
// the token), or empty when the viewer is no longer an active member of it.
std::string current_team(storage::Database& db, const std::string& user_id) {
    // The team id comes from the user's row, not from the viewer. An unknown user, a deleted one
    // and one without active membership all yield the same empty string, so callers test only for
    // that.
    auto user = find_user(db, user_id);
    if (!user || user->deleted || !is_active_member(db, user->team_id, user_id)) return {};
    return user->team_id;
}

// Returns the viewer's own record with the current team nested under `team`. A missing or deleted
// record is answered like a missing session. A viewer without a team still gets the record, with
// `team` null.
FieldValue get_user(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    const std::string& id = p.viewer()->user_id;
    std::string team = current_team(**db, id);
    auto record = user_record(**db, id, team);
    if (!record || !(*record)["deletedAt"].is_null()) return no_session(p);
    (*record)["team"] = team.empty() ? nlohmann::json() : team_record(**db, team).value_or(nlohmann::json());
    // `logged` tells the client about the first visit once; from then on it is true.
    if (auto mark = (*db)->prepare("UPDATE users SET logged = 1 WHERE id = ?1 AND logged = 0")) (void)mark->bind(1, id).run();
    // The record was read before the update above, so the first visit still returns the old
    // `logged` value and the next call returns the new one. A failed update is ignored and does
    // not cost the client its answer.
    return FieldValue::own(std::move(*record));
}

// Lists the users of the viewer's current team. A viewer without one gets an empty list, not an
// error.
FieldValue get_users(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    std::string team = current_team(**db, p.viewer()->user_id);
    std::vector<FieldValue> users;
    bool only_auth = has_arg(p, "auth") && p.args["auth"].get<bool>();
    for (const auto& id : team.empty() ? std::vector<std::string>{} : member_ids(**db, team)) {
        auto record = user_record(**db, id, team);
        // An id whose record is gone, deleted or no longer a member is skipped, so one stale entry
        // does not fail the whole list.
        if (!record || !(*record)["deletedAt"].is_null() || !is_member(**db, team, id)) continue;
        if (only_auth && !(*record)["isAuth"].get<bool>()) continue;
        users.push_back(FieldValue::own(std::move(*record)));
    }
    return FieldValue::list(std::move(users));
}

// Only the user themself may change their record.
bool is_self(const ResolveParams& p) { return arg_text(p, "id") == p.viewer()->user_id; }

// Changes only the arguments that were sent. Validation and password hashing come first, then one
// transaction does the writes, and events go out after it succeeds.
FieldValue edi_user(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    // is_self dereferences the viewer, so the check for a session has to stay ahead of it.
    if (!is_self(p)) return not_allowed();
    const std::string& id = p.viewer()->user_id;
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    auto me = find_user(**db, id);
    if (!me) return internal_error();
    // A form may send the address back unchanged: it is compared in normalized form, and only a
    // different one is refused.
    if (has_arg(p, "email") && normalize_email(arg_text(p, "email")) != me->email) {
        return FieldValue::error("The email address cannot be changed");
    }
    // Stays empty unless a password change passed its checks, and the transaction uses that as its
    // signal. The hash is made out here so that this slow work does not hold the transaction open.
    std::string new_hash;
    if (has_arg(p, "password")) {
        // The length is counted in bytes, so a UTF-8 letter such as é counts as two.
        if (arg_text(p, "password").size() < kMinPasswordLength) return FieldValue::error(kPasswordTooShort);
        if (auto refused = check_current_password(p, *me, arg_text(p, "currentPassword"))) return std::move(*refused);
        auto hash = service(p).passwords().hash(arg_text(p, "password"));
        // Busy hashing is a temporary condition and gets the retryable answer; other hashing
        // failures are internal errors.
        if (!hash) return hash.error() == kPasswordWorkBusy ? too_many_attempts(p, 1) : internal_error();
        new_hash = *hash;
    }
    // Column names come from this table only; values are bound.
    static constexpr std::pair<const char*, const char*> kTextColumns[] = {
        {"firstname", "firstname"}, {"lastname", "lastname"}, {"description", "description"},
        {"profileImg", "profile_img"}, {"currency", "currency"}, {"theme", "theme"}, {"role", "role"}};
    // Filled inside the transaction but published only after it, so no client hears of a session
    // ending that was not committed.
    std::vector<std::string> ended;
    auto status = service(p).store().transaction([&](storage::Database& tx) -> Status {
        for (auto [argument, column] : kTextColumns) {
            if (!has_arg(p, argument)) continue;
            auto update = tx.prepare(std::string("UPDATE users SET ") + column + " = ?2 WHERE id = ?1");
            if (!update) return Error{update.error()};
            if (auto s = update->bind(1, id).bind(2, arg_text(p, argument)).run(); !s) return s;
        }
        // Handled apart from the text table because it is bound as an integer.
        if (has_arg(p, "rate")) {
            auto update = tx.prepare("UPDATE users SET rate = ?2 WHERE id = ?1");
            if (!update) return Error{update.error()};
            if (auto s = update->bind(1, id).bind(2, p.args["rate"].get<std::int64_t>()).run(); !s) return s;
        }
        // The checklist is merged key by key, not replaced. With {"a":true} stored, sending
        // {"a":null,"b":true} gives {"a":true,"b":true}: a null leaves the stored key as it was.
        if (has_arg(p, "onboardingChecklist")) {
            auto current = tx.prepare("SELECT COALESCE(onboarding_checklist, '{}') FROM users WHERE id = ?1");
            if (!current) return Error{current.error()};
            // Parsing runs with exceptions off, so malformed stored text gives a discarded value.
            // That is not an object, and the check below then starts again from an empty one.
            nlohmann::json merged = current->bind(1, id).step() ? nlohmann::json::parse(current->text(0), nullptr, false)
                                                                 : nlohmann::json::object();
            if (!merged.is_object()) merged = nlohmann::json::object();
            for (const auto& [key, value] : p.args["onboardingChecklist"].items()) {
                if (!value.is_null()) merged[key] = value;
            }
            auto update = tx.prepare("UPDATE users SET onboarding_checklist = ?2 WHERE id = ?1");
            if (!update) return Error{update.error()};
            if (auto s = update->bind(1, id).bind(2, merged.dump()).run(); !s) return s;
        }
        // The new hash and the ending of the other sessions share the transaction: if revoking
        // fails, the error leaves through the same path as a failed update.
        if (!new_hash.empty()) {
            auto update = tx.prepare("UPDATE users SET password_hash = ?2 WHERE id = ?1");
            if (!update) return Error{update.error()};
            if (auto s = update->bind(1, id).bind(2, new_hash).run(); !s) return s;
            // Every other sign-in was made with the old password; the one changing it stays.
            auto revoked = service(p).end_all_sessions(tx, id, p.viewer()->session_id);
            if (!revoked) return Error{revoked.error()};
            ended = std::move(*revoked);
        }
        // Runs even when no column argument was sent, so each successful call moves `updated_at`.
        auto touch = tx.prepare(std::string("UPDATE users SET updated_at = ") + kNow + " WHERE id = ?1");
        if (!touch) return Error{touch.error()};
        return touch->bind(1, id).run();
    });
    if (!status) return internal_error();
    publish_sessions_ended(service(p).bus(), id, ended);
    publish_user(service(p).bus(), **db, id);
    // Read again after the writes, so the answer shows what is stored, including the merged
    // checklist, and the team as it is now.
    auto record = user_record(**db, id, current_team(**db, id));
    return record ? FieldValue::own(std::move(*record)) : internal_error();
}

// Stores the viewer's language and publishes the changed user. Unlike edi_user it leaves
// `updated_at` alone.
FieldValue edi_user_language(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    if (!is_self(p)) return not_allowed();
    static constexpr std::string_view kLanguages[] = {"en", "es", "fr", "it", "pt", "de", "vi", "ja", "ko", "cs"};
    std::string language = arg_text(p, "language");
    // The match is exact and case-sensitive: "en" passes, while "EN" or "en-US" is refused before
    // the database is opened.
    if (std::find(std::begin(kLanguages), std::end(kLanguages), language) == std::end(kLanguages)) {
        return FieldValue::error("Unknown language");
    }
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    const std::string& id = p.viewer()->user_id;
    auto update = (*db)->prepare("UPDATE users SET language = ?2 WHERE id = ?1");
    if (!update || !update->bind(1, id).bind(2, language).run()) return internal_error();
    publish_user(service(p).bus(), **db, id);
    auto record = user_record(**db, id, current_team(**db, id));
    return record ? FieldValue::own(std::move(*record)) : internal_error();
}

// Creates or updates one of the viewer's settings. Most of the work is choosing the row id: from
// the id the client sent, from a setting that already has the name, or newly generated.
FieldValue set_setting(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    const std::string& user = p.viewer()->user_id;
    std::string name = arg_text(p, "name");
    std::int64_t active = bool_member(p.args, "active", false) ? 1 : 0;
    std::string id;
    // True only when the sent id names a row of this viewer. The name check further down needs it
    // to tell a rename from a fresh id.
    bool owned_id = false;
    if (has_arg(p, "id")) {
        auto owned = (*db)->prepare("SELECT id FROM user_settings WHERE id = ?1 AND user_id = ?2");
        if (!owned) return internal_error();
        if (owned->bind(1, arg_text(p, "id")).bind(2, user).step()) {
            id = owned->text(0);
            owned_id = true;
        } else {
            // The id is not one of the viewer's settings. If another user has it the call is
            // refused, which keeps the upsert below from overwriting that user's row.
            auto anyone = (*db)->prepare("SELECT 1 FROM user_settings WHERE id = ?1");
            if (!anyone || anyone->bind(1, arg_text(p, "id")).step()) return not_allowed();
            // Ids are one namespace across kinds: one another kind of record holds is refused.
            auto taken = storage::record_id_taken(**db, arg_text(p, "id"));
            if (!taken) return internal_error();
            if (*taken) return FieldValue::error(std::string(storage::kIdInUse));
            id = arg_text(p, "id");  // a new setting under the id the client chose
        }
    }
    // Suppose "theme" is stored under id A. A fresh id B sent with that name is dropped and A is
    // updated. If B is already another setting of the viewer, this would be a rename onto a taken
    // name, so it is refused.
    auto existing = (*db)->prepare("SELECT id FROM user_settings WHERE user_id = ?1 AND name = ?2");
    if (!existing) return internal_error();
    if (existing->bind(1, user).bind(2, name).step()) {
        // A setting is one per name: a fresh id for a name already set (a second device, a
        // cleared cache) updates that setting under the id it already has.
        if (!owned_id) {
            id = existing->text(0);
        } else if (id != existing->text(0)) {
            return FieldValue::error("A setting with this name already exists");
        }
    }
    // Still empty here means that no id was sent and the name is new for this user.
    if (id.empty()) id = app::new_server_id();
    // On a conflict only `name` and `active` change. `type` is written when the row is inserted
    // and keeps its first value on later calls, even if another is sent.
    auto upsert = (*db)->prepare(
        "INSERT INTO user_settings (id, user_id, name, active, type) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (id) DO UPDATE SET name = excluded.name, active = excluded.active");
    if (!upsert) return internal_error();
    upsert->bind(1, id).bind(2, user).bind(3, name).bind(4, active);
    if (has_arg(p, "type")) upsert->bind(5, arg_text(p, "type")); else upsert->bind_null(5);
    if (!upsert->run()) return FieldValue::error("Setting not saved");
    return FieldValue::own({{"id", id}, {"name", name}, {"active", active != 0}});
}

// Delivers a user event only if it belongs to the team the client subscribed to and lists the
// viewer in its `_audience`. Everything else is skipped without an error, including events with no
// audience array.
FieldValue sub_user(const ResolveParams& p) {
    if (!p.viewer()) return FieldValue::skip();
    std::string team = arg_text(p, "team");
    if (p.parent.value("_teamId", "") != team) return FieldValue::skip();
    auto audience = p.parent.find("_audience");
    if (audience == p.parent.end() || !audience->is_array()) return FieldValue::skip();
    for (const auto& id : *audience) {
        if (id == p.viewer()->user_id) return FieldValue::borrow(p.parent);
    }
    return FieldValue::skip();
}

// Fields of User that only the user themself may read.
FieldValue own_field(const ResolveParams& p, const char* field) {
    // Another user's record gives null, not an error, so a query over the whole team can ask for
    // these fields and still get the rest of each user.
    if (!p.viewer() || p.parent.value("id", "") != p.viewer()->user_id) return FieldValue::null();
    auto it = p.parent.find(field);
    return it == p.parent.end() ? FieldValue::null() : FieldValue::borrow(*it);
}

}  // namespace

// The braced list is evaluated in full before the loop starts, so all registrations are attempted
// and the first failure among them is returned.
Status register_user_resolvers(graphql::Resolvers& r) {
    for (auto s : {r.query("getUser", get_user), r.query("getUsers", get_users), r.mutation("ediUser", edi_user),
                   r.mutation("ediUserLanguage", edi_user_language), r.mutation("setSetting", set_setting),
                   r.subscription("subUser", sub_user),
                   r.field("User", "deviceId", [](const ResolveParams& p) { return own_field(p, "deviceId"); }),
                   r.field("User", "settings", [](const ResolveParams& p) { return own_field(p, "settings"); })}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::accounts
