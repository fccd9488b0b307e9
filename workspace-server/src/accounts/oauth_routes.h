#pragma once
// Sign-in through Google or Apple: GET /api/oauth/<provider>/start?state=… begins a flow bound
// to the browser by a nonce cookie and ends by returning the browser to the state's redirectUri
// with the session cookies set. Without provider credentials, a local stand-in for the provider
// (a development setting) asks for the identity on a page of this server, so the whole redirect
// flow runs offline. With a provider's client id and secret configured, the provider's own
// authorization-code flow runs instead: the browser goes to its authorize address with the flow
// as `state` and a nonce signed from it, comes back to /api/oauth/<provider>/callback, the code
// is exchanged at the token endpoint, and the ID token must hold and carry that nonce. A phone gets a one-time hand-over code in its return address instead of a
// session token; the app trades it once at POST /api/oauth/handover.
//
// Ownership: borrows the account service, which outlives the routes.
// Threading: thread-safe; every call works on the store's per-thread connection.

#include <string>

#include "accounts/accounts.h"
#include "http/http_types.h"

namespace qv::accounts {

struct OAuthConfig {
    std::string web_origin;        // where redirectUri may point …
    std::string workspace_domain;  // … or an https sub-domain of this
    bool local_provider = false;   // the offline stand-in for the identity providers
    std::string api_url{};         // this server as browsers reach it; providers return there
};

// A sign-in begun at a start route, as stored until its single use.
struct OAuthFlow {
    std::string provider;
    std::string nonce_hash;  // of the browser's nonce cookie
    std::string state;       // the state JSON the web client sent
};

class OAuthRoutes final : public http::Handler {
public:
    OAuthRoutes(OAuthConfig config, const Accounts* accounts);
    http::Response handle(http::Request& request) override;

private:
    http::Response start(const http::Request& request, const std::string& provider) const;
    http::Response local_page(const http::Request& request) const;
    http::Response local_callback(const http::Request& request) const;
    http::Response provider_callback(const http::Request& request, const std::string& provider) const;
    // Signs in `identity` for the claimed flow and returns the browser to the flow's address.
    http::Response finish(const http::Request& request, const OAuthFlow& flow, const ProviderIdentity& identity) const;
    [[nodiscard]] std::string callback_url(const std::string& provider) const;
    http::Response handover(const http::Request& request) const;
    [[nodiscard]] std::string form_targets() const;

    OAuthConfig config_;
    const Accounts* accounts_;
};

}  // namespace qv::accounts
