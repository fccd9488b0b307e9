#include "accounts/oauth_routes.h"

#include <chrono>
#include <map>

#include "accounts/account_input.h"
#include "accounts/account_writes.h"
#include "accounts/cookies.h"
#include "accounts/crypto.h"
#include "accounts/key_fetch.h"
#include "accounts/oauth_state.h"
#include "accounts/provider_sign_in.h"
#include "accounts/records.h"
#include "spaces/publish.h"
#include "util/json_read.h"
#include "util/log.h"

namespace qv::accounts {
namespace {
namespace bhttp = http::bhttp;

// One name for all flows: starting a second sign-in in the same browser replaces the cookie, and
// the first flow can then no longer be claimed.
constexpr const char* kNonceCookie = "qv-oauth-nonce";
// 600 seconds, used both for the stored flow and for the nonce cookie, so the two run out
// together.
constexpr std::int64_t kFlowSeconds = 10 * 60;
constexpr std::int64_t kHandoverSeconds = 2 * 60;
constexpr std::int64_t kIdTokenSeconds = 60;

// Wall-clock time, because the result is stored as an expiry and compared by later requests,
// possibly after a restart.
std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A view into the request, valid only as long as the request is.
std::string_view target_of(const http::Request& request) { return {request.target().data(), request.target().size()}; }

// application/x-www-form-urlencoded pairs, as query strings and HTML forms send them.
std::map<std::string, std::string> form_pairs(std::string_view text) {
    // A repeated key keeps its first value, because emplace() does not overwrite. A key without
    // '=' gets an empty value.
    std::map<std::string, std::string> out;
    while (!text.empty()) {
        auto amp = text.find('&');
        auto pair = text.substr(0, amp);
        auto eq = pair.find('=');
        std::string key(pair.substr(0, eq));
        std::string value(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        for (auto* part : {&key, &value}) {
            // '+' has to become a space before decoding, or an encoded plus would be lost too:
            // "a%2Bb+c" must give "a+b c".
            for (auto& c : *part) if (c == '+') c = ' ';
            *part = uri_decode(*part);
        }
        out.emplace(std::move(key), std::move(value));
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return out;
}

std::map<std::string, std::string> query_of(const http::Request& request) {
    auto target = target_of(request);
    auto q = target.find('?');
    return q == std::string_view::npos ? std::map<std::string, std::string>() : form_pairs(target.substr(q + 1));
}

std::string html_escape(std::string_view text) {
    // Works in one pass, so the '&' of an entity just written is not escaped again. Both quote
    // characters are covered, which lets the result stand inside an attribute.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// `form_targets`: where a form on the page may lead, redirects included (browsers hold those to
// form-action as well, so the stand-in's form must be allowed to end on the web client).
http::Response page(const http::Request& request, bhttp::status status, const std::string& title, const std::string& body,
                    const std::string& form_targets = "'self'") {
    // The title is escaped here, but `body` is inserted as it stands, so callers must escape any
    // request data they put into it.
    auto response = http::make_response(
        request, status, "text/html; charset=utf-8",
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + html_escape(title) +
            "</title><meta name=\"viewport\" content=\"width=device-width\"><style>body{font-family:sans-serif;max-width:28rem;"
            "margin:4rem auto;padding:0 1rem}label{display:block;margin:.75rem 0}input{width:100%;padding:.4rem}"
            "button{margin-top:1rem;padding:.5rem 1rem}</style></head><body><h1>" + html_escape(title) + "</h1>" + body +
            "</body></html>");
    // The page is ours alone: no scripts, no framing, forms post only back here.
    response.set("Content-Security-Policy",
                 "default-src 'none'; style-src 'unsafe-inline'; form-action " + form_targets + "; frame-ancestors 'none'");
    response.set(bhttp::field::cache_control, "no-store");
    return response;
}

// Not to be cached: the location can carry a one-time code, and the response may set cookies.
http::Response redirect(const http::Request& request, const std::string& location) {
    auto response = http::make_response(request, bhttp::status::found, "text/plain", "");
    response.set(bhttp::field::location, location);
    response.set(bhttp::field::cache_control, "no-store");
    return response;
}

std::string provider_title(const std::string& provider) { return provider == "apple" ? "Apple" : "Google"; }

// Only looks; claim_flow() is what uses a flow up. A flow started at 1000 expires at 1600 and is
// live through 1599. Unknown, used and expired ids all give the same empty result.
std::optional<OAuthFlow> live_flow(storage::Database& db, const std::string& id) {
    auto q = db.prepare("SELECT provider, nonce_hash, state FROM oauth_flows WHERE id = ?1 AND used_at IS NULL AND expires_at > ?2");
    if (!q) return std::nullopt;
    q->bind(1, id).bind(2, now_seconds());
    if (!q->step()) return std::nullopt;
    return OAuthFlow{q->text(0), q->text(1), q->text(2)};
}

void copy_cookies(const HttpExchange& exchange, http::Response& response) {
    // insert() adds a header line for each cookie, where set() would leave only the last one.
    for (const auto& cookie : exchange.set_cookies) response.insert(bhttp::field::set_cookie, cookie);
}

// The nonce an ID token of flow `flow` must carry: signed from the flow's id, so it lives and dies
// with the flow (single use, expiring) and nobody without the server's key can make one.
std::string id_token_nonce(const std::string& session_key, const std::string& flow) {
    // Nothing is stored for this: start() and the callbacks compute the same value from the flow's
    // id. The prefix keeps it distinct from a signature over the bare id made with the same key.
    return sign(session_key, "oauth-id-token-nonce|" + flow);
}

// Marks the flow `id` used by this browser, once: it must be live, for `provider` (any when
// empty), and started in the browser presenting the nonce cookie.
Result<OAuthFlow> claim_flow(storage::Store& store, const std::string& id, const std::string& provider, const http::Request& request) {
    auto cookies = parse_cookie_header(std::string_view(request[bhttp::field::cookie].data(), request[bhttp::field::cookie].size()));
    auto nonce = cookies.find(kNonceCookie);
    OAuthFlow claimed;
    // The text shown to the person. It is kept outside the transaction so that a storage error is
    // answered with this sentence and not with its own message.
    std::string failure = "This sign-in has expired. Start it again.";
    auto status = store.transaction([&](storage::Database& db) -> Status {
        // The checks run in the same transaction as the update, and before it, so a request from
        // the wrong browser or for the wrong provider does not use up the flow.
        auto flow = live_flow(db, id);
        if (!flow || (!provider.empty() && flow->provider != provider)) return Error{failure};
        // The nonce cookie proves this browser started the flow, so a link to the callback cannot
        // sign someone else's browser into an account of the sender's choosing.
        if (nonce == cookies.end() || digest(nonce->second) != flow->nonce_hash) {
            return Error{failure = "This sign-in was started in another browser."};
        }
        // RETURNING yields a row only if this statement changed one. Of two requests with the same
        // flow, the second finds used_at set, gets no row and fails.
        auto used = db.prepare("UPDATE oauth_flows SET used_at = ?2 WHERE id = ?1 AND used_at IS NULL RETURNING id");
        if (!used || !used->bind(1, id).bind(2, std::to_string(now_seconds())).step()) return Error{failure};
        claimed = std::move(*flow);
        return ok_status();
    });
    if (!status) return Error{failure};
    return claimed;
}

http::Response failed(const http::Request& request, const std::string& why) {
    return page(request, bhttp::status::bad_request, "Sign-in failed", "<p>" + html_escape(why) + "</p>");
}

}  // namespace

// `accounts` is borrowed and used without a null check, so it must be valid and outlive this
// object.
OAuthRoutes::OAuthRoutes(OAuthConfig config, const Accounts* accounts) : config_(std::move(config)), accounts_(accounts) {}

// Paths are compared whole, with the query cut off. A known path with the wrong method falls
// through to the 404 at the end.
http::Response OAuthRoutes::handle(http::Request& request) {
    auto target = target_of(request);
    auto path = target.substr(0, target.find('?'));
    bool get = request.method() == bhttp::verb::get;
    bool post = request.method() == bhttp::verb::post;
    for (const std::string provider : {"google", "apple"}) {
        if (get && path == "/api/oauth/" + provider + "/start") return start(request, provider);
        if (get && path == "/api/oauth/" + provider + "/callback") return provider_callback(request, provider);
        if (post && path == "/api/oauth/" + provider + "/callback") {
            // Apple posts its answer from its own site, so the SameSite=Lax nonce cookie is not
            // sent with it; the same answer as a top-level GET is, and is checked there.
            auto form = form_pairs(request.body());
            // Only these three fields are carried over. form_pairs() has decoded them, so they are
            // encoded again; otherwise an '&' inside a value would split it.
            std::string query;
            for (const char* key : {"code", "state", "error"}) {
                if (!form[key].empty()) query += (query.empty() ? "" : "&") + std::string(key) + "=" + uri_encode(form[key]);
            }
            auto response = redirect(request, "/api/oauth/" + provider + "/callback?" + query);
            // 303 tells the browser to follow with GET whatever the first method was, which the
            // 302 from redirect() does not guarantee after a POST.
            response.result(bhttp::status::see_other);
            return response;
        }
    }
    if (get && path == "/api/oauth/local/authorize") return local_page(request);
    if (post && path == "/api/oauth/local/callback") return local_callback(request);
    if (post && path == "/api/oauth/handover") return handover(request);
    return http::make_error(request, bhttp::status::not_found, "not found");
}

std::string OAuthRoutes::callback_url(const std::string& provider) const {
    std::string base = config_.api_url;
    while (base.ends_with('/')) base.pop_back();
    return base + "/api/oauth/" + provider + "/callback";
}

// Every refusal comes before the flow is written, so a row exists only for a sign-in that can go
// ahead. finish() redirects to the stored address without checking it again and relies on the
// check made here.
http::Response OAuthRoutes::start(const http::Request& request, const std::string& provider) const {
    auto query = query_of(request);
    auto state = decode_oauth_state(query["state"]);
    if (!state) return page(request, bhttp::status::bad_request, "Sign-in failed", "<p>The sign-in request is not valid.</p>");
    if (!redirect_allowed(state->redirect_uri, config_.web_origin, config_.workspace_domain)) {
        return page(request, bhttp::status::bad_request, "Sign-in failed", "<p>The return address is not allowed.</p>");
    }
    if (state->auth_type != "signin") {
        return page(request, bhttp::status::not_implemented, "Not available",
                    "<p>Connecting a calendar is not available on this server.</p>");
    }
    // The provider's own flow when its credentials are configured; the offline stand-in otherwise.
    const JwksIdentityProvider* real = accounts_->configured_provider(provider);
    // Being configured is not enough: without a client secret the provider can check tokens sent
    // by apps, but the browser cannot use its pages.
    bool code_flow = real != nullptr && real->runs_code_flow();
    if (!code_flow && (!config_.local_provider || accounts_->local_provider(provider) == nullptr)) {
        return page(request, bhttp::status::service_unavailable, "Not available",
                    "<p>Sign-in with " + provider_title(provider) + " is not configured on this server.</p>");
    }
    // Two separate secrets: the flow id travels in addresses, while the nonce goes only into this
    // browser's cookie. The row keeps just a digest of the nonce, so reading the table does not
    // yield a usable cookie.
    std::string flow = random_token(16);
    std::string nonce = random_token();
    auto db = accounts_->store().connection();
    if (!db) return http::make_error(request, bhttp::status::internal_server_error, "storage unavailable");
    // The row must exist before the browser is sent away, as the callback has nothing else to
    // recognise the sign-in by.
    auto insert = (*db)->prepare("INSERT INTO oauth_flows (id, provider, nonce_hash, state, expires_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert || !insert->bind(1, flow).bind(2, provider).bind(3, digest(nonce)).bind(4, state->raw.dump())
                        .bind(5, now_seconds() + kFlowSeconds).run()) {
        return http::make_error(request, bhttp::status::internal_server_error, "could not start the sign-in");
    }
    std::string location = "/api/oauth/local/authorize?flow=" + flow;
    if (code_flow) {
        const auto& c = real->config();
        // The flow id goes out as `state`, which the provider hands back unchanged, and
        // claim_flow() looks it up by that. audiences.front() exists because runs_code_flow()
        // requires a client id. With form_post, Apple's answer arrives at the POST branch of
        // handle().
        location = with_query(c.authorize_url, "response_type=code&client_id=" + uri_encode(c.audiences.front()) +
                                                   "&redirect_uri=" + uri_encode(callback_url(provider)) + "&scope=" +
                                                   uri_encode(provider == "apple" ? "openid name email" : "openid email profile") +
                                                   "&state=" + uri_encode(flow) +
                                                   "&nonce=" + uri_encode(id_token_nonce(accounts_->config().session_key, flow)) +
                                                   (provider == "apple" ? "&response_mode=form_post" : ""));
    }
    auto response = redirect(request, location);
    response.insert(bhttp::field::set_cookie,
                    set_cookie(kNonceCookie, nonce, {.http_only = true, .secure = accounts_->secure(), .max_age_seconds = kFlowSeconds}));
    return response;
}

std::string OAuthRoutes::form_targets() const {
    // Exactly the places redirect_allowed() lets a sign-in return to.
    std::string targets = "'self' " + config_.web_origin;
    if (!config_.workspace_domain.empty()) targets += " https://*." + config_.workspace_domain;
    return targets;
}

http::Response OAuthRoutes::local_page(const http::Request& request) const {
    auto query = query_of(request);
    auto db = accounts_->store().connection();
    // The flow is only looked up here, so the page can be reloaded. A missing database connection
    // shows the same page as an expired flow.
    auto flow = db ? live_flow(**db, query["flow"]) : std::nullopt;
    if (!flow) return page(request, bhttp::status::bad_request, "Sign-in expired", "<p>Start the sign-in again.</p>");
    std::string who = provider_title(flow->provider);
    return page(request, bhttp::status::ok, "Sign in with " + who,
                "<p>Local stand-in for " + who + ": this server signs you in with the address you enter.</p>"
                "<form method=\"post\" action=\"/api/oauth/local/callback\">"
                "<input type=\"hidden\" name=\"flow\" value=\"" + html_escape(query["flow"]) + "\">"
                "<label>Email <input name=\"email\" type=\"email\" required autocomplete=\"email\"></label>"
                "<label>First name <input name=\"firstname\" autocomplete=\"given-name\"></label>"
                "<label>Last name <input name=\"lastname\" autocomplete=\"family-name\"></label>"
                "<button type=\"submit\">Continue</button></form>",
                form_targets());
}

http::Response OAuthRoutes::local_callback(const http::Request& request) const {
    auto form = form_pairs(request.body());
    std::string email = normalize_email(form["email"]);
    if (!valid_email(email)) return failed(request, "Enter a valid email address.");
    // The limit counts bytes, not characters: 200 pass and 201 do not, so a name written in
    // two-byte letters may have up to 100 of them.
    if (!valid_utf8(form["firstname"]) || !valid_utf8(form["lastname"]) || form["firstname"].size() > 200 ||
        form["lastname"].size() > 200) {
        return failed(request, "Enter your name as plain text.");
    }
    // The form does not say which provider it stands for, so any is accepted here and the name is
    // taken from the stored flow.
    auto flow = claim_flow(accounts_->store(), form["flow"], "", request);
    if (!flow) return failed(request, flow.error());
    // The stand-in answers as a provider would: with an ID token, checked like any other.
    const LocalIdentityProvider* provider = accounts_->local_provider(flow->provider);
    // A flow started for the provider's own pages must end there: the stand-in's form would
    // otherwise vouch for any address in it.
    const JwksIdentityProvider* real = accounts_->configured_provider(flow->provider);
    if (provider == nullptr || !config_.local_provider || (real != nullptr && real->runs_code_flow())) {
        return failed(request, "This sign-in is not available on this server.");
    }
    std::string nonce = id_token_nonce(accounts_->config().session_key, form["flow"]);
    // The address serves as subject too, so entering the same address again names the same person.
    // The nonce goes into the token and into the check, as it would with a real provider.
    auto identity = provider->verify(
        provider->issue({flow->provider, email, email, form["firstname"], form["lastname"]}, now_seconds(), kIdTokenSeconds, nonce), nonce);
    if (!identity) return failed(request, identity.error());
    return finish(request, *flow, *identity);
}

// Takes the provider's answer to the browser: claim the flow, trade the code for an ID token,
// verify that token, then finish.
http::Response OAuthRoutes::provider_callback(const http::Request& request, const std::string& provider) const {
    auto query = query_of(request);
    // Answered before the flow is claimed, so a cancelled attempt does not use it up.
    if (!query["error"].empty()) return failed(request, "The sign-in was cancelled at " + provider_title(provider) + ".");
    const JwksIdentityProvider* real = accounts_->configured_provider(provider);
    if (real == nullptr || !real->runs_code_flow()) return failed(request, "This sign-in is not available on this server.");
    // Claimed before the code is exchanged, so repeating the callback address stops here and
    // causes no second request to the provider. If a later step fails, the person has to start
    // again.
    auto flow = claim_flow(accounts_->store(), query["state"], provider, request);
    if (!flow) return failed(request, flow.error());
    // The code is worth an ID token only together with this server's secret, at the provider's
    // token endpoint; the token must then carry the nonce this flow sent out.
    const auto& c = real->config();
    // The values are encoded one by one, since a code or secret may contain characters that have a
    // meaning in a form.
    std::string form = "grant_type=authorization_code&code=" + uri_encode(query["code"]) + "&redirect_uri=" +
                       uri_encode(callback_url(provider)) + "&client_id=" + uri_encode(c.audiences.front()) +
                       "&client_secret=" + uri_encode(c.client_secret);
    FetchOptions options;
    options.ca_file = c.ca_file;
    // Blocks this thread for up to the default five seconds. It runs between the two transactions,
    // so neither is held open while the provider is slow.
    auto answer = post_form(c.token_url, form, options);
    if (!answer) {
        // Only the provider and the error text are logged; the form holds the client secret and
        // the code and must stay out.
        log::warn("accounts.oauth_code_exchange_failed", {{"provider", provider}, {"error", answer.error()}});
        return failed(request, provider_title(provider) + " did not confirm the sign-in.");
    }
    auto tokens = nlohmann::json::parse(*answer, nullptr, false);
    // A body that is not JSON parses to a discarded value, which is not an object, so it is
    // refused here before anything is indexed.
    if (!tokens.is_object() || !tokens["id_token"].is_string()) {
        return failed(request, provider_title(provider) + " did not confirm the sign-in.");
    }
    // query["state"] is the flow id just claimed, so the expected nonce comes out the same as the
    // one start() sent.
    auto identity = real->verify(tokens["id_token"].get<std::string>(), id_token_nonce(accounts_->config().session_key, query["state"]));
    if (!identity) return failed(request, identity.error());
    return finish(request, *flow, *identity);
}

// Shared end of both callbacks, called with a claimed flow and a verified identity. The database
// work happens in one transaction, and the response is built only after it has succeeded.
http::Response OAuthRoutes::finish(const http::Request& request, const OAuthFlow& flow, const ProviderIdentity& identity) const {
    HttpExchange exchange;
    std::string location;
    std::string failure;
    std::string joined;
    auto status = accounts_->store().transaction([&](storage::Database& db) -> Status {
        // The state that start() stored, not anything from the current request, so the return
        // address and the platform cannot be changed on the way back.
        auto raw = nlohmann::json::parse(flow.state, nullptr, false);
        auto signed_in = provider_sign_in(db, identity, invitation_from(raw));
        if (!signed_in) {
            // Only these two refusals are shown in their own words; any other error leaves
            // `failure` empty and gets the general sentence below.
            failure = signed_in.error() == kInvitationMismatch || signed_in.error() == kStandInRefused ? signed_in.error()
                                                                                                          : std::string();
            return Error{signed_in.error()};
        }
        joined = signed_in->joined_space;
        auto user = find_user(db, signed_in->user_id);
        if (!user) return Error{failure = "The account could not be read."};
        std::string redirect_uri = text_member(raw, "redirectUri");
        // Without a stored platform the sign-in counts as "desktop" and ends with cookies.
        std::string platform = text_member(raw, "platform", "desktop");
        if (platform == "ios" || platform == "android") {
            // The phone's page opens the app with this code; it is worth one session, once, briefly.
            std::string code = random_token(24);
            // No session is started on this path. The app sends the code to handover() within 120
            // seconds, and the session begins there, in the app's own request.
            if (auto s = issue_account_token(db, user->id, "handover", code, kHandoverSeconds); !s) return s;
            location = with_query(redirect_uri, "token=" + uri_encode(code) + "&email=" + uri_encode(user->email));
            return ok_status();
        }
        auto tokens = accounts_->start_session(db, user->id, user->team_id);
        if (!tokens) return Error{tokens.error()};
        // The cookies are collected in `exchange` and reach the response only after the
        // transaction has succeeded, so a failed sign-in sends none.
        accounts_->write_session_cookies(&exchange, *tokens, cookie_user(*user));
        location = redirect_uri;
        return ok_status();
    });
    if (!status) return failed(request, failure.empty() ? "The sign-in could not be completed." : failure);
    // Published after the transaction, so a sign-in that failed announces nothing. If no
    // connection can be had, the sign-in still completes without the announcement.
    if (!joined.empty()) {
        if (auto db = accounts_->store().connection()) spaces::publish_space(accounts_->bus(), **db, joined);
    }
    auto response = redirect(request, location);
    copy_cookies(exchange, response);
    // A maximum age of 0 makes the browser drop the nonce cookie, which is useless once its flow
    // is used. insert() leaves the session cookies added above in place.
    response.insert(bhttp::field::set_cookie, set_cookie(kNonceCookie, "", {.http_only = true, .secure = accounts_->secure(), .max_age_seconds = 0}));
    return response;
}

// Trades the one-time code from finish() for a session. Looking up the code, using it and starting
// the session share one transaction.
http::Response OAuthRoutes::handover(const http::Request& request) const {
    auto body = nlohmann::json::parse(request.body(), nullptr, false);
    std::string code = text_member(body, "code");
    HttpExchange exchange;
    nlohmann::json answer;
    auto status = accounts_->store().transaction([&](storage::Database& db) -> Status {
        // The app sends only the code, so the account is found from it first; use_account_token()
        // then needs both.
        std::string owner = token_owner(db, "handover", code);
        if (owner.empty() || use_account_token(db, owner, "handover", code) != TokenUse::accepted) {
            return Error{"Invalid or expired code"};
        }
        auto user = find_user(db, owner);
        // An unknown code, a used one and a deleted account give the same text, so the caller
        // cannot tell which it was.
        if (!user || user->deleted) return Error{"Invalid or expired code"};
        auto tokens = accounts_->start_session(db, user->id, user->team_id);
        if (!tokens) return Error{tokens.error()};
        accounts_->write_session_cookies(&exchange, *tokens, cookie_user(*user));
        answer = {{"user", cookie_user(*user)}};
        return ok_status();
    });
    // Failures inside the transaction, including one from starting the session, are answered with
    // 401 and the error's own text.
    if (!status) return http::make_error(request, bhttp::status::unauthorized, status.error());
    auto response = http::make_response(request, bhttp::status::ok, "application/json", answer.dump());
    response.set(bhttp::field::cache_control, "no-store");
    copy_cookies(exchange, response);
    return response;
}

}  // namespace qv::accounts
