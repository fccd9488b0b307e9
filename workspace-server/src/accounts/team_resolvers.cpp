// Teams: reading the viewer's teams, creating, changing, switching, leaving, inviting and
// removing members, and the team's live updates. Every change is checked against the store's
// memberships: members change a team's name and logo; its author alone removes members and
// changes its address and assistant switches. `role` is free text and grants nothing.
// Adding an existing account opens an invitation (an inactive membership) that its owner accepts
// (updateTeam with type "accept") or declines (leaveTeam, or updateTeam with type "decline");
// until then the team shows them nothing but its name and logo.
#include "accounts/account_input.h"
#include "accounts/account_writes.h"
#include "accounts/cookies.h"
#include "accounts/crypto.h"
#include "accounts/outbox.h"
#include "accounts/records.h"
#include "accounts/resolver_support.h"
#include "accounts/session_events.h"
#include "app/secrets.h"

namespace qv::accounts {
namespace {
using graphql::FieldValue;
using graphql::ResolveParams;

// 14 * 24 * 3600 is 1,209,600 seconds, the life of the "complete" token that addUserTeam issues
// for an address without an account. The resolvers here write no expiry for an invitation to an
// existing account.
constexpr std::int64_t kInvitationSeconds = 14L * 24 * 3600;
// An SQL expression, not a value: it is joined into statement text, because a bound string would
// be stored literally instead of evaluated. SQLite yields UTC with milliseconds, in the form
// 2024-05-01T09:30:00.123Z, so these stamps sort by time as plain text.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// The stored team_id counts only while the membership behind it is active. A missing or deleted
// user, or a pointer to a team they are no longer active in, gives an empty string, which callers
// must read as "no team" before using it as an id.
std::string current_team(storage::Database& db, const std::string& user_id) {
    auto user = find_user(db, user_id);
    if (!user || user->deleted || !is_active_member(db, user->team_id, user_id)) return {};
    return user->team_id;
}

// Reads the record afresh, so a mutation that calls this after its transaction answers with what
// was committed. A missing record is an internal error here, not null; get_team handles "no team"
// itself before calling.
FieldValue team_answer(storage::Database& db, const std::string& team) {
    auto record = team_record(db, team);
    return record ? FieldValue::own(std::move(*record)) : internal_error();
}

// Moves the user's current team to `team` (or their first remaining team when empty).
Status switch_team(storage::Database& db, const std::string& user_id, std::string team) {
    // With no team left the string stays empty, and the update below stores that as NULL.
    if (team.empty()) {
        auto teams = teams_of(db, user_id);
        if (!teams.empty()) team = teams.front();
    }
    // NULLIF turns '' into NULL, so "no current team" has a single stored form. Nothing here
    // checks that the user belongs to `team`; callers have to settle that first.
    auto update = db.prepare("UPDATE users SET team_id = NULLIF(?2, '') WHERE id = ?1");
    if (!update) return Error{update.error()};
    return update->bind(1, user_id).bind(2, team).run();
}

// Deletes the membership, then repairs the user's current team if it pointed here. The delete must
// come first, or the fallback in switch_team could pick the very team being left. These are two
// writes, so callers run it inside a transaction.
Status remove_member(storage::Database& db, const std::string& team, const std::string& user_id) {
    auto remove = db.prepare("DELETE FROM team_members WHERE team_id = ?1 AND user_id = ?2");
    if (!remove) return Error{remove.error()};
    if (auto s = remove->bind(1, team).bind(2, user_id).run(); !s) return s;
    auto user = find_user(db, user_id);
    // Someone in teams A and B with A current moves to B when removed from A; with B current,
    // removal from A leaves their current team alone.
    return user && user->team_id == team ? switch_team(db, user_id, "") : ok_status();
}

// New cookies naming the viewer's new current team, in the same session (HTTP only; a socket
// keeps its identity).
void reissue_cookies(const ResolveParams& p, storage::Database& db, const std::string& user_id) {
    // The user is read again so that the token names the team just stored. Call this after the
    // transaction has committed; earlier, it could sign the old team into the new token.
    auto user = find_user(db, user_id);
    if (!user) return;
    // The session id is carried over, so the new token belongs to the same sign-in. This matters
    // most after leaving a team: a token still naming it makes session_standing report
    // lost_access.
    service(p).write_access_cookies(exchange(p), service(p).access_token(p.viewer()->session_id, user->id, user->team_id),
                                    cookie_user(*user));
}

// The team comes from the store, not from the token. A viewer without an active current team gets
// null, which is a normal answer and not an error.
FieldValue get_team(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    std::string team = current_team(**db, p.viewer()->user_id);
    return team.empty() ? FieldValue::null() : team_answer(**db, team);
}

// Lists joined teams first and open invitations after them. A team whose record cannot be read is
// left out instead of failing the whole list.
FieldValue get_teams(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    const std::string& me = p.viewer()->user_id;
    std::vector<FieldValue> teams;
    for (const auto& id : teams_of(**db, me)) {
        if (auto record = team_record(**db, id)) teams.push_back(FieldValue::own(std::move(*record)));
    }
    // Invitations pass through outsider_view because the viewer has not accepted yet; sending the
    // plain record would show them the team's contents.
    for (const auto& id : pending_teams_of(**db, me)) {
        if (auto record = team_record(**db, id)) teams.push_back(FieldValue::own(outsider_view(*record, **db, me)));
    }
    return FieldValue::list(std::move(teams));
}

FieldValue get_stats(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    std::string team = current_team(**db, p.viewer()->user_id);
    // The empty check keeps team_record from being asked about an empty id; both "no team" and "no
    // record" end as null below.
    auto record = team.empty() ? std::nullopt : team_record(**db, team);
    if (!record) return FieldValue::null();
    // `active` is the length of the record's user list, so three listed users give 3 whether or
    // not they are online. `duration` and `away` are fixed at zero.
    return FieldValue::own({{"storage", (*record)["storage"]}, {"duration", 0.0},
                            {"active", (*record)["users"].size()}, {"away", 0}});
}

// A name of nothing but spaces shows as an empty team in every switcher.
bool blank_name(const std::string& name) { return name.find_first_not_of(" \t\r\n") == std::string::npos; }

// Creating the team, making it current and storing the logo share one transaction, so an error in
// any of these steps fails the whole creation.
FieldValue set_team(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    std::string name = arg_text(p, "name");
    // Refused before anything is written, so a name such as " \t" leaves no team behind.
    if (blank_name(name)) return FieldValue::error("Team name cannot be empty");
    std::string team;
    auto status = service(p).store().transaction([&](storage::Database& db) -> Status {
        auto created = create_team(db, p.viewer()->user_id, name);
        if (!created) return Error{created.error()};
        team = *created;
        // The creator lands in the new team: the client shows it as the current team as soon as
        // the answer arrives, so every later call must be made in it too.
        if (auto s = switch_team(db, p.viewer()->user_id, team); !s) return s;
        // Without a logo argument the column keeps whatever create_team gave it.
        if (!has_arg(p, "logo")) return ok_status();
        auto logo = db.prepare("UPDATE teams SET logo = ?2 WHERE id = ?1");
        if (!logo) return Error{logo.error()};
        return logo->bind(1, team).bind(2, arg_text(p, "logo")).run();
    });
    auto db = service(p).store().connection();
    if (!status || !db) return internal_error();
    // Cookies are written only after the status check above, since they must name a team that is
    // really stored. The events follow so that other open clients learn of the new team.
    reissue_cookies(p, **db, p.viewer()->user_id);
    publish_user(service(p).bus(), **db, p.viewer()->user_id);
    publish_team(service(p).bus(), **db, team);
    return team_answer(**db, team);
}

// Accepting makes the invitation an active membership and the team current (the page then
// loads in it); declining removes it. Only the invited person answers, only their own.
FieldValue answer_invitation(const ResolveParams& p, storage::Database& db, const std::string& team, bool accept) {
    // `user` is optional here, but if given it must be the viewer, so nobody can answer on another
    // person's behalf.
    const std::string& me = p.viewer()->user_id;
    if (has_arg(p, "user") && arg_text(p, "user") != me) return not_allowed();
    // The outcome depends on two facts. Accepting works from a pending or an already active
    // membership; declining works only from a pending one. An active member who sends "decline" is
    // therefore refused and cannot use it to bypass the last-team rule in leave_team.
    bool pending = is_pending_member(db, team, me);
    // Accepting twice (a second click, a second tab) lands in the team like the first time.
    if (!pending && !(accept && is_active_member(db, team, me))) return not_allowed();
    // For accepting, activation precedes the switch, and both are in one transaction, so the
    // current team never points at a membership that is still inactive.
    auto status = service(p).store().transaction([&](storage::Database& tx) -> Status {
        if (!accept) return remove_member(tx, team, me);
        if (auto s = add_member(tx, team, me, true); !s) return s;
        return switch_team(tx, me, team);
    });
    if (!status) return internal_error();
    // Only accepting moves the current team here on purpose, so declining keeps the cookies as
    // they are.
    if (accept) reissue_cookies(p, db, me);
    if (!accept) publish_team_left(service(p).bus(), me, team);
    publish_user(service(p).bus(), db, me);
    publish_team(service(p).bus(), db, team, me);
    // The record is read after the commit. Someone who declined gets the outsider view, as they
    // never became a member.
    auto record = team_record(db, team);
    if (!record) return internal_error();
    return FieldValue::own(accept ? std::move(*record) : outsider_view(*record, db, me));
}

// One mutation serves several jobs: answering an invitation, editing the team, removing a member
// and switching to the team. All checks that need no transaction run first, so a refused request
// writes nothing.
FieldValue update_team(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    const std::string& me = p.viewer()->user_id;
    std::string team = arg_text(p, "team");
    std::string type = arg_text(p, "type");
    // Must stay ahead of the active-member check below, which would turn away the invited person,
    // whose membership is still inactive.
    if (type == "accept" || type == "decline") return answer_invitation(p, **db, team, type == "accept");
    if (!is_active_member(**db, team, me)) return not_allowed();
    bool author = team_author(**db, team) == me;
    // Presence decides, not value: sending ambientAnswers as false, or an address equal to the
    // present one, still requires the author.
    bool author_only = has_arg(p, "kick") || has_arg(p, "url");
    for (const char* flag : {"ambientAnswers", "brainMention", "reportsAi", "meetingAssistant"}) {
        author_only = author_only || has_arg(p, flag);
    }
    if (author_only && !author) return not_allowed();
    // Here `user` means "make this team my current one", so it can name only the viewer.
    if (has_arg(p, "user") && arg_text(p, "user") != me) return not_allowed();
    std::string kick = arg_text(p, "kick");
    // Since kicking requires the author, this keeps the author from dropping out of their own team
    // through this path.
    if (!kick.empty() && kick == me) return FieldValue::error("You cannot remove yourself");
    std::string url = arg_text(p, "url");
    // Checked only when given, because an absent address means "leave it unchanged", not "set it
    // to nothing".
    if (has_arg(p, "url") && !valid_dns_label(url)) return FieldValue::error("Invalid url");
    if (has_arg(p, "name") && blank_name(arg_text(p, "name"))) return FieldValue::error("Team name cannot be empty");

    // Carries a message meant for the client out of the transaction. If it is still empty when the
    // transaction fails, the cause was the store and the client gets a general internal error.
    std::string failure;
    auto status = service(p).store().transaction([&](storage::Database& tx) -> Status {
        if (has_arg(p, "url")) {
            // Excluding the team's own id lets it save its present address again: a team holding
            // "acme" may resend "acme", while another team asking for it is refused. The check
            // shares the transaction with the update that follows.
            auto taken = tx.prepare("SELECT 1 FROM teams WHERE url = ?1 AND id <> ?2");
            if (!taken) return Error{taken.error()};
            if (taken->bind(1, url).bind(2, team).step()) {
                failure = "Url already taken";
                return Error{failure};
            }
        }
        // Pairs of argument and column. Column names cannot be bound in SQL and are joined into
        // the statement, so they must come from this fixed table; the client's values are always
        // bound.
        static constexpr std::pair<const char*, const char*> kText[] = {{"name", "name"}, {"logo", "logo"}, {"url", "url"}};
        for (auto [argument, column] : kText) {
            if (!has_arg(p, argument)) continue;
            auto update = tx.prepare(std::string("UPDATE teams SET ") + column + " = ?2 WHERE id = ?1");
            if (!update) return Error{update.error()};
            if (auto s = update->bind(1, team).bind(2, arg_text(p, argument)).run(); !s) return s;
        }
        static constexpr std::pair<const char*, const char*> kFlags[] = {{"ambientAnswers", "ambient_answers"},
                                                                         {"brainMention", "brain_mention"},
                                                                         {"reportsAi", "reports_ai"},
                                                                         {"meetingAssistant", "meeting_assistant"}};
        for (auto [argument, column] : kFlags) {
            if (!has_arg(p, argument)) continue;
            auto update = tx.prepare(std::string("UPDATE teams SET ") + column + " = ?2 WHERE id = ?1");
            if (!update) return Error{update.error()};
            // get<bool> needs a real JSON boolean. The braces make the value a 64-bit integer, so
            // the flag is stored as 1 or 0.
            if (auto s = update->bind(1, team).bind(2, std::int64_t{p.args[argument].get<bool>() ? 1 : 0}).run(); !s) return s;
        }
        if (!kick.empty()) {
            // remove_member also moves the removed person to another of their teams if this one
            // was current for them.
            if (auto s = remove_member(tx, team, kick); !s) return s;
        }
        // The viewer's active membership was confirmed above, which switch_team itself does not
        // do.
        if (has_arg(p, "user")) {
            if (auto s = switch_team(tx, me, team); !s) return s;
        }
        return ok_status();
    });
    if (!status) return failure.empty() ? internal_error() : FieldValue::error(failure);
    // The cookies change only when the current team did; a plain edit of name or logo leaves them
    // alone.
    if (has_arg(p, "user")) reissue_cookies(p, **db, me);
    if (!kick.empty()) publish_team_left(service(p).bus(), kick, team);
    publish_team(service(p).bus(), **db, team, kick);
    return team_answer(**db, team);
}

FieldValue leave_team(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    const std::string& me = p.viewer()->user_id;
    std::string team = arg_text(p, "team");
    // Leaving a team one was only invited to declines the invitation.
    if (is_pending_member(**db, team, me)) return answer_invitation(p, **db, team, false);
    if (!is_active_member(**db, team, me)) return not_allowed();
    // With two teams one may be left, with one it may not. This also guarantees that remove_member
    // has another team to make current.
    if (teams_of(**db, me).size() <= 1) return FieldValue::error("You cannot leave your last team");
    auto status = service(p).store().transaction([&](storage::Database& tx) { return remove_member(tx, team, me); });
    if (!status) return internal_error();
    // Needed when the team left was the current one, as the old token still names it. Otherwise
    // the new token names the same team as before.
    reissue_cookies(p, **db, me);
    publish_team_left(service(p).bus(), me, team);
    publish_team(service(p).bus(), **db, team, me);
    return team_answer(**db, team);
}

FieldValue add_user_team(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    const std::string& me = p.viewer()->user_id;
    // The invitation is always for the caller's current team; there is no argument for choosing
    // another.
    std::string team = current_team(**db, me);
    if (team.empty()) return not_allowed();
    // Both strings are filled inside the transaction: `added` is needed afterwards to notify the
    // person, and `failure` separates a refusal with its own message from a store error.
    std::string added;
    std::string failure;
    auto status = service(p).store().transaction([&](storage::Database& tx) -> Status {
        if (has_arg(p, "id")) {
            // Only people the caller already shares a team with can be added by id.
            std::string id = arg_text(p, "id");
            bool shared = false;
            // Looks through the caller's teams for one that also holds this id; once found, the
            // remaining lookups are skipped.
            for (const auto& t : teams_of(tx, me)) shared = shared || is_member(tx, t, id);
            if (!shared) {
                failure = kNotAllowed;
                return Error{failure};
            }
            added = id;
            // Adding by id ends here: the membership is inactive and no mail is sent, so the
            // person learns of it through the events published below.
            return add_member(tx, team, id, false);
        }
        // `email` takes precedence over `text`. Normalizing comes before both the validity check
        // and the lookup, so that differently typed forms of an address are compared in the same
        // form.
        std::string email = normalize_email(has_arg(p, "email") ? arg_text(p, "email") : arg_text(p, "text"));
        if (!valid_email(email)) {
            failure = "Email invalid";
            return Error{failure};
        }
        auto existing = find_user_by_email(tx, email);
        std::string link;
        bool active = true;
        if (existing) {
            // Someone with an account of their own decides whether to join.
            added = existing->id;
            link = service(p).config().web_url;
            active = !existing->verified;
        } else {
            added = app::new_server_id();
            // The new account starts with just an id, an address and a creation time; the person
            // supplies the rest through the link.
            auto insert = tx.prepare(std::string("INSERT INTO users (id, email, created_at) VALUES (?1, ?2, ") + kNow + ")");
            if (!insert) return Error{insert.error()};
            if (auto s = insert->bind(1, added).bind(2, email).run(); !s) return s;
            // The link carries a single-use token, so only the mailbox's owner can complete it.
            std::string token = random_token();
            // The token is stored in the same transaction as the account, so the mailed link
            // cannot refer to an account that was rolled back.
            if (auto s = issue_account_token(tx, added, "complete", token, kInvitationSeconds); !s) return s;
            // Trailing slashes are cut from the configured address so that the path joined below
            // starts with exactly one.
            std::string base = service(p).config().web_url;
            while (!base.empty() && base.back() == '/') base.pop_back();
            link = base + "/signup/user/u/" + token;
        }
        if (auto s = add_member(tx, team, added, active); !s) return s;
        auto team_row = team_record(tx, team);
        std::string team_name = team_row ? (*team_row)["name"].get<std::string>() : std::string("a team");
        std::string how = active ? "Join here:\n" : "Sign in to accept or decline the invitation:\n";
        // Comes last and its status is the transaction's result, so if the mail cannot be handed
        // over, the membership and any new account fail with it.
        return send_mail(tx, service(p).config().data_dir,
                         {email, "You are invited to " + team_name + " on Quorvane",
                          "You were invited to join the team " + team_name + " on Quorvane.\n\n" + how + link + "\n"});
    });
    if (!status) return failure.empty() ? internal_error() : FieldValue::error(failure);
    // Tells the added person's own clients, whichever way they were added; the next line reports
    // to the team.
    publish_user(service(p).bus(), **db, added);
    publish_team(service(p).bus(), **db, team);
    return team_answer(**db, team);
}

FieldValue remove_user_team(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    const std::string& me = p.viewer()->user_id;
    std::string team = arg_text(p, "team");
    std::string user = arg_text(p, "user");
    // Being the author is not enough: the author must also still be an active member of this team.
    if (!is_active_member(**db, team, me) || team_author(**db, team) != me) return not_allowed();
    if (user == me) return FieldValue::error("You cannot remove yourself");
    // Without this check, naming someone outside the team would delete nothing and still be
    // reported to clients as a removal.
    if (!is_member(**db, team, user)) return not_allowed();
    auto status = service(p).store().transaction([&](storage::Database& tx) { return remove_member(tx, team, user); });
    if (!status) return internal_error();
    publish_team_left(service(p).bus(), user, team);
    publish_team(service(p).bus(), **db, team, user);
    return team_answer(**db, team);
}

// Merges the sent onboarding answers into the stored ones. Any active member may do so, not just
// the author. Reading, merging and writing share a transaction, so the merge rests on the state it
// replaces.
FieldValue configure_workspace(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    std::string team = arg_text(p, "team");
    if (!is_active_member(**db, team, p.viewer()->user_id)) return not_allowed();
    auto status = service(p).store().transaction([&](storage::Database& tx) -> Status {
        // The time is fetched along with the JSON so that one stamp serves both dates; on the
        // first save createdAt and updatedAt are equal unless the client sent its own createdAt.
        auto current = tx.prepare(std::string("SELECT COALESCE(onboarding, '{}'), ") + kNow + " FROM teams WHERE id = ?1");
        if (!current) return Error{current.error()};
        if (!current->bind(1, team).step()) return Error{"no such team"};
        // Parsing with exceptions off gives a discarded value for bad text. That is no object, so
        // the merge then starts from an empty one instead of failing.
        auto merged = nlohmann::json::parse(current->text(0), nullptr, false);
        if (!merged.is_object()) merged = nlohmann::json::object();
        // A null leaves the stored answer in place: {"a":1,"b":2} merged with {"b":3,"c":null}
        // gives a 1 and b 3, without c. The merge covers the top level only, so a nested object
        // replaces the stored one whole.
        for (const auto& [key, value] : p.args["onboarding"].items()) {
            if (!value.is_null()) merged[key] = value;
        }
        if (!merged.contains("createdAt")) merged["createdAt"] = current->text(1);
        // Set after the merge, so an updatedAt sent by the client is overwritten.
        merged["updatedAt"] = current->text(1);
        auto update = tx.prepare("UPDATE teams SET onboarding = ?2 WHERE id = ?1");
        if (!update) return Error{update.error()};
        return update->bind(1, team).bind(2, merged.dump()).run();
    });
    if (!status) return internal_error();
    publish_team(service(p).bus(), **db, team);
    return team_answer(**db, team);
}

// Decides for one subscriber what a team event shows. With _audience [A, B, C], _active [A] and
// _pending holding B, A gets the full record, B the view stored under B, C a bare stub, and D
// nothing.
FieldValue sub_team(const ResolveParams& p) {
    if (!p.viewer() || arg_text(p, "user") != p.viewer()->user_id) return FieldValue::skip();
    // An event without a proper audience list is dropped, so a malformed event reaches nobody.
    auto audience = p.parent.find("_audience");
    if (audience == p.parent.end() || !audience->is_array()) return FieldValue::skip();
    const std::string& me = p.viewer()->user_id;
    bool addressed = false;
    for (const auto& id : *audience) addressed = addressed || id == me;
    if (!addressed) return FieldValue::skip();
    auto active = p.parent.find("_active");
    if (active != p.parent.end() && active->is_array()) {
        for (const auto& id : *active) {
            // Borrowed, not copied: the event must outlive the answer built from it.
            if (id == me) return FieldValue::borrow(p.parent);
        }
    }
    // Invited members see their invitation; former members only that the team is gone for them.
    auto pending = p.parent.find("_pending");
    // _pending maps user ids to the view prepared for each. The contains check must come first,
    // since [] on a const JSON object requires that the key exists.
    if (pending != p.parent.end() && pending->contains(me)) return FieldValue::borrow((*pending)[me]);
    // The lists are empty and most fields null, so a former member's client can match the team by
    // id without receiving its present contents.
    return FieldValue::own({{"__typename", "Team"}, {"id", p.parent.value("id", "")}, {"name", p.parent.value("name", nlohmann::json())},
                            {"logo", nullptr}, {"url", "app"}, {"storage", 0.0}, {"users", nlohmann::json::array()},
                            {"invited", nlohmann::json::array()}, {"author", nullptr}, {"onboarding", nullptr},
                            {"createdAt", nullptr}});
}

}  // namespace

Status register_team_resolvers(graphql::Resolvers& r) {
    // The braced list is built before the loop starts, so all registrations are attempted even if
    // an early one fails; the loop then returns the first error in list order.
    for (auto s : {r.query("getTeam", get_team), r.query("getTeams", get_teams), r.query("getStats", get_stats),
                   // Shared items are not served yet, so no team stands behind any of them.
                   r.query("getTeamData", [](const ResolveParams&) { return FieldValue::null(); }),
                   r.mutation("setTeam", set_team), r.mutation("updateTeam", update_team),
                   r.mutation("leaveTeam", leave_team), r.mutation("addUserTeam", add_user_team),
                   r.mutation("removeUserTeam", remove_user_team), r.mutation("configureWorkspace", configure_workspace),
                   r.subscription("subTeam", sub_team)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::accounts
