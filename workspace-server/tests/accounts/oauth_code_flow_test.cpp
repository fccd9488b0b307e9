// Sign-in in the browser through a provider's own pages (the authorization-code flow), against
// a fake provider on loopback that serves the authorize page, the token endpoint and its keys.
// The server must send the browser there with a state and a nonce, exchange the code with its
// secret, and sign in only when the ID token holds and carries the flow's nonce.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "accounts/access_token.h"
#include "accounts/cookies.h"
#include "accounts/crypto.h"
#include "accounts/provider_fakes.h"
#include "support/live_server.h"

using nlohmann::json;
using qv::testing::Browser;
namespace fakes = qv::testing::fakes;

namespace {

constexpr const char* kClientId = "web-client";
constexpr const char* kSecret = "s3cret-of-the-server";
constexpr const char* kApiUrl = "http://localhost:4000";
constexpr const char* kReturn = "http://localhost:8080/dashboard";

struct Reply {
    unsigned status = 0;
    std::string location;
    std::string body;
};

std::string path_of(const std::string& url) {
    auto scheme = url.find("://");
    auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

// The provider: an authorize page that hands out codes, a token endpoint that trades a code once
// for an ID token (signed as `sign_with` says, with the claims patched as a case asks), and keys.
class FakeProvider {
public:
    FakeProvider() : server_([this](const fakes::Request& r) { return answer(r); }) {}

    [[nodiscard]] std::string url(const std::string& path) const { return server_.url(path); }
    [[nodiscard]] std::uint16_t port() const { return server_.port(); }

    json patch = json::object();  // changes to the ID token's claims
    bool forge = false;           // sign with a key that is not published
    std::atomic<int> token_requests{0};
    std::map<std::string, std::string> last_authorize;

private:
    fakes::Response answer(const fakes::Request& request) {
        std::lock_guard lock(mutex_);
        std::string target(request.target());
        std::string path = target.substr(0, target.find('?'));
        if (path == "/keys") return fakes::json_answer({{"keys", {key_.jwk()}}});
        if (path == "/authorize") {
            auto q = fakes::query_of(target);
            last_authorize = q;
            if (q["response_type"] != "code" || q["client_id"] != kClientId) return fakes::json_answer({{"error", "invalid_request"}}, boost::beast::http::status::bad_request);
            std::string code = "code-" + std::to_string(++issued_codes_);
            codes_[code] = q;
            return fakes::redirect_to(q["redirect_uri"] + "?code=" + code + "&state=" + qv::accounts::uri_encode(q["state"]));
        }
        if (path == "/token" && request.method() == boost::beast::http::verb::post) {
            ++token_requests;
            auto form = fakes::pairs_of(request.body());
            auto issued = codes_.find(form["code"]);
            if (form["client_secret"] != kSecret || form["client_id"] != kClientId || form["grant_type"] != "authorization_code" ||
                issued == codes_.end() || issued->second["redirect_uri"] != form["redirect_uri"]) {
                return fakes::json_answer({{"error", "invalid_grant"}}, boost::beast::http::status::bad_request);
            }
            const std::int64_t now = qv::accounts::unix_now();
            json claims{{"iss", "https://accounts.google.com"}, {"aud", kClientId}, {"sub", "g-77"}, {"email", "lin@example.com"},
                        {"email_verified", true}, {"given_name", "Lin"}, {"iat", now}, {"exp", now + 300},
                        {"nonce", issued->second["nonce"]}};
            claims.merge_patch(patch);
            codes_.erase(issued);
            return fakes::json_answer({{"id_token", (forge ? impostor_ : key_).token(claims)}, {"token_type", "Bearer"}});
        }
        return fakes::json_answer({{"error", "not found"}}, boost::beast::http::status::not_found);
    }

    std::mutex mutex_;
    fakes::TestKey key_{"g1"};
    fakes::TestKey impostor_{"g1"};  // same key id, not the published key
    std::map<std::string, std::map<std::string, std::string>> codes_;
    int issued_codes_ = 0;
    fakes::LoopbackServer server_;
};

class ProviderCodeFlowTest : public qv::testing::LiveServerTest {
protected:
    void configure(qv::Settings& settings) override {
        settings.google_client_id = kClientId;
        settings.google_client_secret = kSecret;
        settings.google_jwks_url = provider_.url("/keys");
        settings.google_authorize_url = provider_.url("/authorize");
        settings.google_token_url = provider_.url("/token");
        settings.public_api_url = kApiUrl;
        // The stand-in is on as well: configured credentials must take precedence over it.
        settings.oauth_local_provider = true;
    }

    Reply get(std::uint16_t port, const std::string& target, Browser* browser) {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        bhttp::request<bhttp::string_body> req{bhttp::verb::get, target, 11};
        req.set(bhttp::field::host, "localhost");
        if (browser && !browser->cookies.empty()) req.set(bhttp::field::cookie, browser->header());
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        auto range = res.equal_range(bhttp::field::set_cookie);
        for (auto it = range.first; it != range.second; ++it) {
            if (browser) browser->take(std::string(it->value()));
        }
        return {res.result_int(), std::string(res[bhttp::field::location]), res.body()};
    }

    // The browser starts the sign-in and is sent to the provider, which sends it back with a code:
    // the address it returns to on this server.
    std::string to_provider_and_back(Browser* browser) {
        std::string state = qv::accounts::base64url_encode(json{{"redirectUri", kReturn}, {"authType", "signin"}}.dump());
        auto start = get(port_, "/api/oauth/google/start?state=" + qv::accounts::uri_encode(state), browser);
        EXPECT_EQ(start.status, 302u);
        EXPECT_TRUE(start.location.starts_with(provider_.url("/authorize?"))) << start.location;
        auto back = get(provider_.port(), path_of(start.location), nullptr);
        EXPECT_EQ(back.status, 302u) << back.body;
        EXPECT_TRUE(back.location.starts_with(std::string(kApiUrl) + "/api/oauth/google/callback?")) << back.location;
        return path_of(back.location);
    }

    FakeProvider provider_;
};

TEST_F(ProviderCodeFlowTest, TheProvidersCodeSignsInWithTheFlowsNonce) {
    Browser lin;
    std::string callback = to_provider_and_back(&lin);
    // The provider was asked for a code with a state and a nonce of their own.
    auto asked = provider_.last_authorize;
    EXPECT_EQ(asked["redirect_uri"], std::string(kApiUrl) + "/api/oauth/google/callback");
    EXPECT_GE(asked["state"].size(), 16u);
    EXPECT_GE(asked["nonce"].size(), 32u);
    EXPECT_NE(asked["nonce"], asked["state"]);
    EXPECT_EQ(asked.count("client_secret"), 0u);

    auto done = get(port_, callback, &lin);
    ASSERT_EQ(done.status, 302u) << done.body;
    EXPECT_EQ(done.location, kReturn);
    EXPECT_EQ(lin.user()["email"], "lin@example.com");
    EXPECT_TRUE(lin.cookies.contains("ws-access-token"));
    EXPECT_EQ(provider_.token_requests.load(), 1);
}

TEST_F(ProviderCodeFlowTest, RefusesWhatDoesNotBelongToTheFlow) {
    enum class Twist { none, wrong_state, other_browser, replay };
    struct Case {
        const char* what;
        Twist twist;
        json patch;
        bool forge;
        const char* message;
    };
    const std::int64_t now = qv::accounts::unix_now();
    const Case cases[] = {
        {"wrong state", Twist::wrong_state, json::object(), false, "This sign-in has expired"},
        {"replayed state", Twist::replay, json::object(), false, "This sign-in has expired"},
        {"callback in another browser", Twist::other_browser, json::object(), false, "started in another browser"},
        {"wrong nonce", Twist::none, {{"nonce", "not-the-flows-nonce"}}, false, "Invalid sign-in token"},
        {"no nonce", Twist::none, {{"nonce", nullptr}}, false, "Invalid sign-in token"},
        {"wrong audience", Twist::none, {{"aud", "another-app"}}, false, "Invalid sign-in token"},
        {"expired token", Twist::none, {{"iat", now - 600}, {"exp", now - 300}}, false, "Sign-in token expired"},
        {"bad signature", Twist::none, json::object(), true, "Invalid sign-in token"},
    };
    for (const auto& c : cases) {
        provider_.patch = c.patch;
        provider_.forge = c.forge;
        Browser browser;
        std::string callback = to_provider_and_back(&browser);
        if (c.twist == Twist::replay) {
            Browser copy = browser;
            ASSERT_EQ(get(port_, callback, &copy).status, 302u) << c.what;
        }
        if (c.twist == Twist::wrong_state) {
            auto at = callback.find("state=");
            callback = callback.substr(0, at) + "state=" + qv::accounts::random_token(16);
        }
        Browser other;
        Browser* who = c.twist == Twist::other_browser ? &other : &browser;
        int exchanges = provider_.token_requests;
        auto reply = get(port_, callback, who);
        EXPECT_EQ(reply.status, 400u) << c.what;
        EXPECT_NE(reply.body.find(c.message), std::string::npos) << c.what << ": " << reply.body;
        EXPECT_FALSE(who->cookies.contains("user")) << c.what;
        EXPECT_FALSE(who->cookies.contains("ws-access-token")) << c.what;
        // A flow refused before the exchange never spends the code with the server's secret.
        if (c.twist != Twist::none) {
            EXPECT_EQ(provider_.token_requests.load(), exchanges) << c.what;
        }
    }
}

// Apple answers by posting a form from its own site; the server turns it into a GET of the same
// callback (so the browser's SameSite=Lax nonce cookie comes along) carrying only code and state.
TEST_F(ProviderCodeFlowTest, APostedAnswerIsReadAgainAsAGetWithOnlyItsFields) {
    beast::tcp_stream stream(ioc_);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/api/oauth/apple/callback", 11};
    req.set(bhttp::field::host, "localhost");
    req.set(bhttp::field::content_type, "application/x-www-form-urlencoded");
    req.body() = "code=c%201&state=s1&user=%7B%22name%22%3A1%7D&x=%0d%0aSet-Cookie:%20a=b";
    req.prepare_payload();
    bhttp::write(stream, req);
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> res;
    bhttp::read(stream, buffer, res);
    EXPECT_EQ(res.result_int(), 303u);
    EXPECT_EQ(res[bhttp::field::location], "/api/oauth/apple/callback?code=c%201&state=s1");
}

// Without a client secret the provider's flow cannot run: the local stand-in answers as before.
class StandInFlowTest : public qv::testing::LiveServerTest {
protected:
    void configure(qv::Settings& settings) override {
        settings.google_client_id = kClientId;
        settings.oauth_local_provider = true;
    }
};

TEST_F(StandInFlowTest, WithoutASecretTheLocalStandInAnswers) {
    std::string state = qv::accounts::base64url_encode(json{{"redirectUri", kReturn}}.dump());
    beast::tcp_stream stream(ioc_);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    bhttp::request<bhttp::string_body> req{bhttp::verb::get, "/api/oauth/google/start?state=" + qv::accounts::uri_encode(state), 11};
    req.set(bhttp::field::host, "localhost");
    bhttp::write(stream, req);
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> res;
    bhttp::read(stream, buffer, res);
    EXPECT_EQ(res.result_int(), 302u);
    EXPECT_TRUE(std::string(res[bhttp::field::location]).starts_with("/api/oauth/local/authorize?flow=")) << res[bhttp::field::location];
}

}  // namespace
