// Sign-up, verification, sign-in, password recovery, session renewal and sign-out.
#include "accounts/account_input.h"
#include "accounts/account_writes.h"
#include "accounts/cookies.h"
#include "accounts/crypto.h"
#include "accounts/outbox.h"
#include "accounts/provider_sign_in.h"
#include "accounts/reauthentication.h"
#include "accounts/records.h"
#include "accounts/resolver_support.h"
#include "accounts/session_events.h"
#include "app/secrets.h"
#include "spaces/publish.h"

namespace qv::accounts {
namespace {
using graphql::FieldValue;
using graphql::ResolveParams;

// These lifetimes are also written out in the mails ("15 minutes", "one hour"), so the texts must
// change with them.
constexpr std::int64_t kCodeSeconds = 15 * 60;
constexpr std::int64_t kLinkSeconds = 24 * 3600;
constexpr std::int64_t kRecoverSeconds = 3600;
// An SQL expression pasted into statements, not a value: SQLite evaluates it to UTC text with
// milliseconds, whose plain text order is also time order.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";
constexpr const char* kInvalidLink = "Invalid or expired link";
constexpr const char* kInvalidCode = "Invalid or expired code";

std::string web_base(const ResolveParams& p) {
    // The links append a path that starts with a slash, so a base that ends in one would give a
    // double slash.
    std::string url = service(p).config().web_url;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// Starts a session for the user: a new family, the cookies, and the sign-in answer.
FieldValue signed_in(const ResolveParams& p, storage::Database& db, const std::string& user_id, bool is_new = false) {
    // Read again through the caller's connection, so it sees what the same transaction has just
    // changed, such as the user's current team. That team goes into the tokens, the cookie and the
    // record alike.
    auto user = find_user(db, user_id);
    if (!user) return internal_error();
    auto tokens = service(p).start_session(db, user->id, user->team_id);
    if (!tokens) return internal_error();
    service(p).write_session_cookies(exchange(p), *tokens, cookie_user(*user));
    auto record = user_record(db, user->id, user->team_id);
    if (!record) return internal_error();
    (*record)["team"] = team_record(db, user->team_id).value_or(nlohmann::json());
    return FieldValue::own({{"token", tokens->access}, {"user", std::move(*record)}, {"isNew", is_new}});
}

// Issues two independent proofs of the address, a link and a code, either of which verifies the
// account. The purposes "verify" and "code" must match those passed to verify_account at
// registration, or the tokens would not be found.
Status send_verification(const ResolveParams& p, storage::Database& db, const UserRow& user) {
    std::string link_token = random_token();
    std::string code = random_code();
    if (auto s = issue_account_token(db, user.id, "verify", link_token, kLinkSeconds); !s) return s;
    if (auto s = issue_account_token(db, user.id, "code", code, kCodeSeconds); !s) return s;
    // The address is encoded because characters such as '+' or '&' would otherwise change the
    // meaning of the query string.
    std::string link = web_base(p) + "/signup/verify?email=" + uri_encode(user.email) + "&token=" + link_token;
    return send_mail(db, service(p).config().data_dir,
                     {user.email, "Your Quorvane verification code: " + code,
                      "Welcome to Quorvane!\n\nYour verification code is " + code + " (valid for 15 minutes).\n\n"
                      "Or confirm your address with this link:\n" + link + "\n"});
}

// Runs `work` in a write transaction; its FieldValue is the answer, an error rolls back.
FieldValue in_transaction(const ResolveParams& p, const std::function<FieldValue(storage::Database&)>& work) {
    FieldValue answer;
    // `work` reports failure through its answer; this turns that error into a failed Status, which
    // is what makes the store roll back. The answer is kept outside the lambda, so the client
    // still gets the original message.
    auto status = service(p).store().transaction([&](storage::Database& db) -> Status {
        answer = work(db);
        if (const auto* e = answer.error_value()) return Error{e->message};
        return ok_status();
    });
    // Reached when `work` succeeded but the transaction itself failed, for instance at commit: the
    // prepared success answer must not go out, since nothing was stored.
    if (!status && answer.error_value() == nullptr) return internal_error();
    return answer;
}

// A space joined on the way in is announced to its members once the sign-in has committed.
void announce_join(const ResolveParams& p, const std::string& space_id) {
    // Empty means that no space was joined, which is the usual case of a sign-in without an
    // invitation.
    if (space_id.empty()) return;
    if (auto db = service(p).store().connection()) spaces::publish_space(service(p).bus(), **db, space_id);
}

// The password workers were all taken: the client may try again in a moment.
FieldValue password_failure(const ResolveParams& p, const std::string& error) {
    return error == kPasswordWorkBusy ? too_many_attempts(p, 1) : internal_error();
}

// Works in three stages: count the attempt, check the password outside a transaction, then open
// the session in a short write transaction. A wrong password or an unknown address keeps the
// attempt counted, while a right password or a check that could not run gives it back.
FieldValue login(const ResolveParams& p) {
    std::string email = normalize_email(arg_text(p, "email"));
    std::string password = arg_text(p, "password");
    std::string client = client_of(p);
    auto& throttle = service(p).throttle();
    // Counted before the check rather than after it, so attempts sent in parallel are already
    // counted while their slow checks still run.
    auto admission = throttle.admit(AuthThrottle::Kind::sign_in, email, client);
    if (!admission.admitted) return too_many_attempts(p, admission.retry_after_seconds);
    // The password is checked before any transaction, on the password workers: a check takes a
    // good fraction of a second, and inside a write transaction it would hold up every writer.
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    auto user = find_user_by_email(**db, email);
    // An account without a password, such as one that signs in through a provider, gets the same
    // answer as an unknown address.
    if (!user || user->password_hash.empty()) return FieldValue::error(kNoSuchUser);
    auto matches = service(p).passwords().verify(user->password_hash, password);
    if (!matches) {
        throttle.refund(AuthThrottle::Kind::sign_in, email, client);
        return password_failure(p, matches.error());
    }
    if (!*matches) return FieldValue::error(kInvalidPassword);
    // Refunded before the verified test: the password was right, so this was no guess even if the
    // account may not sign in yet.
    throttle.refund(AuthThrottle::Kind::sign_in, email, client);
    if (!user->verified) return FieldValue::error("Account not verified");
    const std::string checked_hash = user->password_hash;
    const std::string user_id = user->id;
    std::string joined;
    auto answer = in_transaction(p, [&](storage::Database& tx) -> FieldValue {
        // The password may have changed (or the account gone) while it was being checked.
        auto current = find_user(tx, user_id);
        // One comparison covers both a changed password and a removed account: removal sets the
        // hash to NULL, which reads as empty, while checked_hash is known not to be empty.
        // find_user alone would not do, as it returns removed accounts too.
        if (!current || current->password_hash != checked_hash) return FieldValue::error(kInvalidPassword);
        if (auto s = activate_account(tx, user_id); !s) return internal_error();
        auto space = honour_invitation(tx, user_id, Invitation{arg_text(p, "project"), {}, {}});
        if (!space) return internal_error();
        // Carried out of the transaction so that the announcement can wait until the change is
        // stored.
        joined = *space;
        return signed_in(p, tx, user_id);
    });
    // Members who reload on the announcement would read the old state if it were sent before the
    // commit, and a rolled-back join must not be announced at all.
    if (answer.error_value() == nullptr) announce_join(p, joined);
    return answer;
}

// loginGoogle / loginApple: an app signed the person in with the provider and sends its ID token.
FieldValue login_with_provider(const ResolveParams& p, const char* provider) {
    const IdentityProvider* verifier = service(p).identity_provider(provider);
    if (verifier == nullptr) return FieldValue::error("This sign-in is not available on this server");
    // The ID token is verified before the transaction opens, so a refused token never takes the
    // write lock.
    auto identity = verifier->verify(arg_text(p, "token"));
    if (!identity) return FieldValue::error(identity.error());
    auto invitation = invitation_from(p.args);
    std::string joined;
    auto answer = in_transaction(p, [&](storage::Database& db) -> FieldValue {
        auto done = provider_sign_in(db, *identity, invitation);
        if (!done) {
            // These two refusals are meant for the person signing in and are passed on as they
            // are; other errors are hidden behind "Internal error".
            if (done.error() == kInvitationMismatch || done.error() == kStandInRefused) return FieldValue::error(done.error());
            return internal_error();
        }
        joined = done->joined_space;
        return signed_in(p, db, done->user_id, done->is_new);
    });
    if (answer.error_value() == nullptr) announce_join(p, joined);
    return answer;
}

// Registers an address with a password, without signing it in. A new address gets a row of its
// own, and a row that exists without a password and unverified is completed instead. The session
// waits for verify_account.
FieldValue set_user_basic(const ResolveParams& p) {
    std::string email = normalize_email(arg_text(p, "email"));
    std::string password = arg_text(p, "password");
    if (!valid_email(email)) return FieldValue::error("Email invalid");
    if (password.size() < kMinPasswordLength) return FieldValue::error(kPasswordTooShort);
    // Hashed before the transaction for the same reason login checks there: the work is slow and
    // would hold up other writers.
    auto hash = service(p).passwords().hash(password);
    if (!hash) return password_failure(p, hash.error());
    return in_transaction(p, [&](storage::Database& db) -> FieldValue {
        auto existing = find_user_by_email(db, email);
        // A verified account without a password signs in through a provider; setting one here
        // would hand it to whoever asked.
        if (existing && (!existing->password_hash.empty() || existing->verified)) return FieldValue::error("Email already in use");
        // Keeping the existing id preserves the memberships that already refer to it.
        std::string id = existing ? existing->id : app::new_server_id();
        if (!existing) {
            // Stores only the id, address and creation time; the UPDATE below fills in the rest
            // for new and existing rows alike.
            auto insert = db.prepare(std::string("INSERT INTO users (id, email, created_at) VALUES (?1, ?2, ") + kNow + ")");
            if (!insert || !insert->bind(1, id).bind(2, email).run()) return internal_error();
        }
        // An account created in advance (an invitation) gets its password here too; the mailed
        // code then proves that the person owns the address before any session starts.
        // The invitation the person signed up from waits for the mailed code: it is honoured
        // only once the address is proven, and only where that address was invited.
        auto invitation = invitation_from(p.args);
        // Kept as JSON under the argument names, because honour_signup_invitation later reads it
        // with the same invitation_from that reads the arguments here.
        nlohmann::json carried{{"project", invitation.project}, {"invited", invitation.invited}};
        bool carries = !invitation.project.empty() || !invitation.invited.empty();
        // An omitted picture keeps the stored one through COALESCE. signup_invitation has no such
        // fallback, so signing up without an invitation clears any kept earlier.
        auto update = db.prepare(std::string("UPDATE users SET firstname = ?2, lastname = ?3, password_hash = ?4, "
                                             "profile_img = COALESCE(?5, profile_img), signup_invitation = ?6, updated_at = ") +
                                 kNow + " WHERE id = ?1");
        if (!update) return internal_error();
        update->bind(1, id).bind(2, arg_text(p, "firstname")).bind(3, arg_text(p, "lastname")).bind(4, *hash);
        if (has_arg(p, "profileImg")) update->bind(5, arg_text(p, "profileImg")); else update->bind_null(5);
        if (carries) update->bind(6, carried.dump()); else update->bind_null(6);
        if (!update->run()) return internal_error();
        auto user = find_user(db, id);
        // Part of the transaction: if the mail cannot be handed over, the new password is rolled
        // back too and the person can sign up again. Otherwise the address would be taken by an
        // account whose code was never sent.
        if (!user || !send_verification(p, db, *user)) return internal_error();
        auto record = user_record(db, id, user->team_id);
        // The token is null on purpose, since no session exists before the address is proven.
        return FieldValue::own({{"token", nullptr}, {"user", record.value_or(nlohmann::json())}, {"isNew", true}});
    });
}

// Looks up the account behind a completion token so that the form can show its address. An unknown
// token, a removed account and one that already has a password all give null, without saying
// which.
FieldValue get_user_basic(const ResolveParams& p) {
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    std::string token = arg_text(p, "id");
    std::string owner = token_owner(**db, "complete", token);
    if (owner.empty()) return FieldValue::null();
    auto user = find_user(**db, owner);
    if (!user || user->deleted || !user->password_hash.empty()) return FieldValue::null();
    // The id returned is the token itself, not the user's id; ediUserBasic expects it back as its
    // own `id`.
    return FieldValue::own({{"id", token}, {"email", user->email}});
}

// Completes an account created in advance, using the token that get_user_basic looked up. No
// verification mail follows: the accepted token activates the account and starts a session right
// away.
FieldValue edi_user_basic(const ResolveParams& p) {
    std::string token = arg_text(p, "id");
    std::string password = arg_text(p, "password");
    if (password.size() < kMinPasswordLength) return FieldValue::error(kPasswordTooShort);
    auto hash = service(p).passwords().hash(password);
    if (!hash) return password_failure(p, hash.error());
    return in_transaction(p, [&](storage::Database& db) -> FieldValue {
        std::string owner = token_owner(db, "complete", token);
        // The owner may be empty for an unknown token, in which case no lookup is made and the
        // link is refused as invalid.
        auto user = owner.empty() ? std::nullopt : find_user(db, owner);
        if (!user || user->deleted) return FieldValue::error(kInvalidLink);
        if (!user->password_hash.empty()) return FieldValue::error("Account already completed");
        // The stored address is the one that counts; the argument must agree with it after
        // normalizing, so a token cannot be used to complete the account under another address.
        if (normalize_email(arg_text(p, "email")) != user->email) return FieldValue::error("Email does not match the invitation");
        // Used in the same transaction that sets the password, so if a later step fails the
        // rollback leaves the link usable.
        if (use_account_token(db, owner, "complete", token) != TokenUse::accepted) return FieldValue::error(kInvalidLink);
        auto update = db.prepare(std::string("UPDATE users SET firstname = ?2, lastname = ?3, password_hash = ?4, "
                                             "profile_img = COALESCE(?5, profile_img), updated_at = ") + kNow + " WHERE id = ?1");
        if (!update) return internal_error();
        update->bind(1, owner).bind(2, arg_text(p, "firstname")).bind(3, arg_text(p, "lastname")).bind(4, *hash);
        if (has_arg(p, "profileImg")) update->bind(5, arg_text(p, "profileImg")); else update->bind_null(5);
        if (!update->run() || !activate_account(db, owner)) return internal_error();
        return signed_in(p, db, owner, true);
    });
}

// Honours, once, the invitation kept from the sign-up; returns the space joined (or empty).
Result<std::string> honour_signup_invitation(storage::Database& db, const std::string& user_id) {
    auto read = db.prepare("SELECT signup_invitation FROM users WHERE id = ?1 AND signup_invitation IS NOT NULL");
    if (!read) return Error{read.error()};
    // No row means that no invitation was kept, which is a success with no space joined.
    if (!read->bind(1, user_id).step()) return std::string();
    auto kept = nlohmann::json::parse(read->text(0), nullptr, false);
    // Cleared before it is honoured, so it cannot take effect twice. Both steps run in the
    // caller's transaction: if honouring fails, the rollback restores the invitation.
    auto clear = db.prepare("UPDATE users SET signup_invitation = NULL WHERE id = ?1");
    if (!clear) return Error{clear.error()};
    if (auto s = clear->bind(1, user_id).run(); !s) return Error{s.error()};
    return honour_invitation(db, user_id, invitation_from(kept));
}

// Serves both the link and the code. `purpose` picks the kind of token, `argument` names the field
// that carries it, and `refusal` is the error for a token that is not accepted.
FieldValue verify_account(const ResolveParams& p, const char* purpose, const char* argument, const char* refusal) {
    std::string email = normalize_email(arg_text(p, "email"));
    std::string token = arg_text(p, argument);
    std::string client = client_of(p);
    auto& throttle = service(p).throttle();
    auto admission = throttle.admit(AuthThrottle::Kind::code, email, client);
    if (!admission.admitted) return too_many_attempts(p, admission.retry_after_seconds);
    std::string joined;
    FieldValue answer;
    // Not in_transaction: a refused code still counts its attempt, so the count must commit.
    auto status = service(p).store().transaction([&](storage::Database& db) -> Status {
        // Two kinds of failure are kept apart here. Setting `answer` and returning ok commits,
        // which is what a refused code needs; returning an Error rolls everything back and is
        // answered as an internal error.
        auto user = find_user_by_email(db, email);
        if (!user || user->password_hash.empty()) {
            answer = FieldValue::error(kNoSuchUser);
        } else if (user->verified) {
            // An account that is already verified is turned away before its token is looked at, so
            // an old link cannot open a second session.
            answer = FieldValue::error("Link used");
        } else if (use_account_token(db, user->id, purpose, token) != TokenUse::accepted) {
            answer = FieldValue::error(refusal);
        } else if (!activate_account(db, user->id)) {
            return Error{"cannot activate"};
        } else {
            auto space = honour_signup_invitation(db, user->id);
            if (!space) return Error{space.error()};
            joined = *space;
            answer = signed_in(p, db, user->id, true);
        }
        return ok_status();
    });
    if (!status) return internal_error();
    // Refunded on success only, so wrong codes add up against the limit for this address and
    // client.
    if (answer.error_value() == nullptr) {
        throttle.refund(AuthThrottle::Kind::code, email, client);
        announce_join(p, joined);
    }
    return answer;
}

// Each mail replaces the code before it (issue_account_token retires it), and mails are
// throttled per address and per client: a new code must not become a way around the limit on
// guesses at the old one.
FieldValue resend_email(const ResolveParams& p) {
    std::string email = normalize_email(arg_text(p, "email"));
    // Not refunded afterwards, unlike a sign-in: each request counts, whether or not a mail goes
    // out.
    auto admission = service(p).throttle().admit(AuthThrottle::Kind::mail, email, client_of(p));
    if (!admission.admitted) return too_many_attempts(p, admission.retry_after_seconds);
    return in_transaction(p, [&](storage::Database& db) -> FieldValue {
        auto user = find_user_by_email(db, email);
        // Mail goes only to an account that has a password and is not yet verified. In the other
        // cases the answer is still true, so it does not tell whether the address is registered.
        if (user && !user->password_hash.empty() && !user->verified && !send_verification(p, db, *user)) return internal_error();
        return FieldValue::own(true);
    });
}

FieldValue forgot_password(const ResolveParams& p) {
    std::string email = normalize_email(arg_text(p, "email"));
    // Checked before the throttle, so a mistyped address does not use up a mail attempt.
    if (!valid_email(email)) return FieldValue::error("Email invalid");
    auto admission = service(p).throttle().admit(AuthThrottle::Kind::mail, email, client_of(p));
    if (!admission.admitted) return too_many_attempts(p, admission.retry_after_seconds);
    // The answer is the same whether or not the address has an account.
    return in_transaction(p, [&](storage::Database& db) -> FieldValue {
        auto user = find_user_by_email(db, email);
        // An account without a password has nothing to recover, and it gets the same answer as an
        // unknown address.
        if (!user || user->password_hash.empty()) return FieldValue::own(true);
        std::string token = random_token();
        if (!issue_account_token(db, user->id, "recover", token, kRecoverSeconds)) return internal_error();
        std::string link = web_base(p) + "/signup/recover?email=" + uri_encode(user->email) + "&token=" + token;
        if (!send_mail(db, service(p).config().data_dir,
                       {user->email, "Reset your Quorvane password",
                        "Someone asked to reset the password of this Quorvane account.\n\n"
                        "Choose a new password with this link (valid for one hour, once):\n" + link +
                        "\n\nIf it was not you, ignore this mail.\n"})) {
            return internal_error();
        }
        return FieldValue::own(true);
    });
}

// Sets a new password with the token from the recovery mail, ends the sessions opened before, and
// signs the person in. All of it is one transaction, so a failure leaves the old password, the old
// sessions and the token as they were.
FieldValue update_password(const ResolveParams& p) {
    std::string email = normalize_email(arg_text(p, "email"));
    std::string password = arg_text(p, "password");
    if (password.size() < kMinPasswordLength) return FieldValue::error(kPasswordTooShort);
    auto hash = service(p).passwords().hash(password);
    if (!hash) return password_failure(p, hash.error());
    std::string user_id;
    std::vector<std::string> ended;
    auto answer = in_transaction(p, [&](storage::Database& db) -> FieldValue {
        auto user = find_user_by_email(db, email);
        if (!user || use_account_token(db, user->id, "recover", arg_text(p, "token")) != TokenUse::accepted) {
            return FieldValue::error(kInvalidLink);
        }
        auto update = db.prepare(std::string("UPDATE users SET password_hash = ?2, updated_at = ") + kNow + " WHERE id = ?1");
        if (!update || !update->bind(1, user->id).bind(2, *hash).run()) return internal_error();
        // Whoever knew the old password loses their sessions; the mail proved the address.
        auto revoked = service(p).end_all_sessions(db, user->id);
        if (!revoked || !activate_account(db, user->id)) return internal_error();
        user_id = user->id;
        // The ended session ids are kept for the announcement after the commit, which closes the
        // connections opened under them.
        ended = std::move(*revoked);
        return signed_in(p, db, user->id);
    });
    if (answer.error_value() == nullptr) publish_sessions_ended(service(p).bus(), user_id, ended);
    return answer;
}

FieldValue check_email(const ResolveParams& p) {
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    auto user = find_user_by_email(**db, normalize_email(arg_text(p, "email")));
    if (!user) return FieldValue::own("No Registered");
    // Without a password and unverified, the account was created in advance and waits to be
    // completed. With a password but unverified, it waits for the mailed code. A verified account
    // counts as registered even without a password, as with provider sign-in.
    if (user->password_hash.empty() && !user->verified) return FieldValue::own("Pending Registration");
    if (!user->verified) return FieldValue::own("Pending Authentication");
    // The invitation dialog shows who an address belongs to; strangers learn only the status.
    if (!p.viewer()) return FieldValue::own("Registered");
    // The team is left empty because only names and the picture are used, not isAuth, the one
    // field that depends on it.
    auto record = user_record(**db, user->id, "");
    if (!record) return internal_error();
    nlohmann::json details{{"id", (*record)["id"]}, {"email", (*record)["email"]}, {"firstname", (*record)["firstname"]},
                           {"lastname", (*record)["lastname"]}, {"profileImg", (*record)["profileImg"]}};
    // The details travel as JSON text in the same string field that otherwise holds a status, so
    // the client has to tell the two apart.
    return FieldValue::own(details.dump());
}

// Trades the refresh cookie for new tokens. A missing cookie or a failed renewal also clears the
// session cookies, so the browser does not keep presenting a session that cannot be renewed.
FieldValue refresh_token(const ResolveParams& p) {
    auto* ex = exchange(p);
    const std::string* refresh = ex ? ex->cookie(kRefreshCookie) : nullptr;
    if (refresh == nullptr || refresh->empty()) {
        service(p).clear_session_cookies(ex);
        return FieldValue::error(kInvalidRefresh);
    }
    auto renewed = service(p).renew(*refresh);
    if (!renewed) {
        service(p).clear_session_cookies(ex);
        // Only the invalid-refresh message is passed on; other errors are reported without their
        // detail.
        return FieldValue::error(renewed.error() == kInvalidRefresh ? kInvalidRefresh : "Internal error");
    }
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    // `renewed` holds the user's id and the new tokens. The user is read afresh, so the cookie
    // names the current team rather than the one from the last sign-in.
    auto user = find_user(**db, renewed->first);
    if (!user) return internal_error();
    service(p).write_session_cookies(ex, renewed->second, cookie_user(*user));
    return FieldValue::own({{"token", renewed->second.access}, {"user", user_record(**db, user->id, user->team_id).value_or(nullptr)}});
}

// Needs no valid viewer, so signing out works after the access token has expired. Without a
// refresh cookie there is no session to end, but the cookies are cleared and the answer is still
// true.
FieldValue logout(const ResolveParams& p) {
    auto* ex = exchange(p);
    if (const std::string* refresh = ex ? ex->cookie(kRefreshCookie) : nullptr) service(p).end_session(*refresh);
    service(p).clear_session_cookies(ex);
    return FieldValue::own(true);
}

FieldValue set_idbrowser(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    auto db = service(p).store().connection();
    if (!db) return internal_error();
    auto update = (*db)->prepare("UPDATE users SET device_id = ?2 WHERE id = ?1");
    if (!update) return internal_error();
    update->bind(1, p.viewer()->user_id);
    // Leaving the token out, or sending null, clears the stored device id; an omitted profile
    // picture, by contrast, keeps the old one.
    if (has_arg(p, "token")) update->bind(2, arg_text(p, "token")); else update->bind_null(2);
    return update->run() ? FieldValue::own(true) : internal_error();
}

// Asks for the password first, then marks the account as deleted, deactivates its memberships and
// ends its sessions in one transaction. Announcements and cookies follow once that is stored.
FieldValue remove_account(const ResolveParams& p) {
    if (!p.viewer()) return no_session(p);
    std::string id = p.viewer()->user_id;
    {
        // Done in a scope of its own before the write transaction, because the password check is
        // slow and would block other writers.
        auto db = service(p).store().connection();
        if (!db) return internal_error();
        auto me = find_user(**db, id);
        if (!me) return internal_error();
        if (auto refused = check_current_password(p, *me, arg_text(p, "password"))) return std::move(*refused);
    }
    std::vector<std::string> ended;
    auto answer = in_transaction(p, [&](storage::Database& db) -> FieldValue {
        // The address is freed for a new account; the record stays for what it authored.
        auto remove = db.prepare(std::string("UPDATE users SET deleted_at = ") + kNow +
                                 ", email = id || '@deleted.invalid', password_hash = NULL, device_id = NULL WHERE id = ?1");
        // The memberships are switched off, not deleted. They then look like pending invitations,
        // which is why the pending queries also test whether the user is deleted.
        auto leave = db.prepare("UPDATE team_members SET active = 0 WHERE user_id = ?1");
        if (!remove || !leave || !remove->bind(1, id).run() || !leave->bind(1, id).run()) return internal_error();
        auto revoked = service(p).end_all_sessions(db, id);
        if (!revoked) return internal_error();
        ended = std::move(*revoked);
        return FieldValue::own(true);
    });
    if (answer.error_value() == nullptr) {
        // After the commit, so that a connection re-checking its session on this event finds it
        // ended in the store.
        publish_sessions_ended(service(p).bus(), id, ended);
        if (auto db = service(p).store().connection()) publish_user(service(p).bus(), **db, id);
        service(p).clear_session_cookies(exchange(p));
    }
    return answer;
}

}  // namespace

Status register_session_resolvers(graphql::Resolvers& r) {
    // The whole list is built before the loop starts, so every registration is attempted and the
    // loop merely returns the first failure. The purposes given to verify_account here must match
    // those under which send_verification issues its tokens.
    for (auto s : {r.mutation("login", login), r.mutation("setUserBasic", set_user_basic),
                   r.mutation("ediUserBasic", edi_user_basic), r.mutation("updatePassword", update_password),
                   r.mutation("forgotPassword", forgot_password), r.mutation("resendEmail", resend_email),
                   r.mutation("loginGoogle", [](const ResolveParams& p) { return login_with_provider(p, "google"); }),
                   r.mutation("loginApple", [](const ResolveParams& p) { return login_with_provider(p, "apple"); }),
                   r.mutation("refreshToken", refresh_token), r.mutation("logout", logout),
                   r.mutation("setIdbrowser", set_idbrowser), r.mutation("removeAccount", remove_account),
                   r.query("checkEmail", check_email), r.query("getUserBasic", get_user_basic),
                   r.query("verifyAccount", [](const ResolveParams& p) { return verify_account(p, "verify", "token", kInvalidLink); }),
                   r.query("verifyAccountCode", [](const ResolveParams& p) { return verify_account(p, "code", "code", kInvalidCode); })}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::accounts
