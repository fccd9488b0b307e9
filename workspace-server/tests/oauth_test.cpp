// Sign-in through an identity provider: the state's return address, the browser binding of a
// flow, the local stand-in provider end to end, and the phone's one-time hand-over code.
#include <gtest/gtest.h>

#include "accounts/crypto.h"
#include "accounts/oauth_state.h"
#include "support/live_server.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using nlohmann::json;
using qv::testing::Browser;

namespace {

TEST(OAuthState, RedirectAddressesOnlyToOurOriginOrTeamHosts) {
    struct Case {
        const char* uri;
        bool allowed;
    };
    const Case cases[] = {
        {"http://localhost:8080/redirect", true},
        {"http://LOCALHOST:8080/redirect?x=1", true},
        {"https://acme.quorvane.test/redirect", true},
        {"http://acme.quorvane.test/redirect", false},          // a team host only over https
        {"https://quorvane.test.evil.example/redirect", false},
        {"https://evilquorvane.test/redirect", false},
        {"http://localhost:8081/redirect", false},
        {"http://localhost:8080@evil.example/redirect", false},
        {"http://evil.example\\@localhost:8080/", false},
        {"javascript:alert(1)//localhost:8080", false},
        {"//localhost:8080/redirect", false},
        {"http://localhost:8080/re direct", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::accounts::redirect_allowed(c.uri, "http://localhost:8080", "quorvane.test"), c.allowed) << c.uri;
    }
}

TEST(OAuthState, DecodesWhatTheClientEncodes) {
    // btoa of UTF-8 JSON, standard alphabet with padding, as the web client sends it.
    json state{{"authType", "signin"}, {"redirectUri", "http://localhost:8080/redirect"}, {"platform", "ios"},
               {"queryParams", json::object()}, {"project", "p1"}};
    std::string b64 = qv::accounts::base64url_encode(state.dump());
    for (auto& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (b64.size() % 4 != 0) b64 += '=';
    auto decoded = qv::accounts::decode_oauth_state(b64);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->redirect_uri, "http://localhost:8080/redirect");
    EXPECT_EQ(decoded->platform, "ios");
    EXPECT_EQ(decoded->raw["project"], "p1");
    EXPECT_FALSE(qv::accounts::decode_oauth_state("not base64!"));
    EXPECT_FALSE(qv::accounts::decode_oauth_state(qv::accounts::base64url_encode(R"({"redirectUri":5})")));
}

struct Reply {
    unsigned status = 0;
    std::string location;
    std::string body;
    std::vector<std::string> set_cookies;
};

class OAuthFlowTest : public qv::testing::LiveServerTest {
protected:
    void configure(qv::Settings& settings) override { settings.oauth_local_provider = true; }

    Reply request(Browser& browser, bhttp::verb verb, const std::string& target, const std::string& body = {},
                  const std::string& type = "application/x-www-form-urlencoded", const std::string& origin = {}) {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{verb, target, 11};
        req.set(bhttp::field::host, "localhost");
        if (!browser.cookies.empty()) req.set(bhttp::field::cookie, browser.header());
        if (!origin.empty()) req.set(bhttp::field::origin, origin);
        if (verb == bhttp::verb::post) {
            req.set(bhttp::field::content_type, type);
            req.body() = body;
            req.prepare_payload();
        }
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        auto range = res.equal_range(bhttp::field::set_cookie);
        std::vector<std::string> set_cookies;
        for (auto it = range.first; it != range.second; ++it) {
            browser.take(std::string(it->value()));
            set_cookies.emplace_back(it->value());
        }
        return {res.result_int(), std::string(res[bhttp::field::location]), res.body(), std::move(set_cookies)};
    }
    static std::string state(const std::string& platform, const std::string& redirect = "http://localhost:8080/redirect") {
        return qv::accounts::base64url_encode(json{{"authType", "signin"}, {"redirectUri", redirect}, {"platform", platform}}.dump());
    }
    // Starts a flow and returns its id, read from the stand-in page's address.
    std::string begin(Browser& browser, const std::string& platform = "desktop") {
        auto started = request(browser, bhttp::verb::get, "/api/oauth/google/start?state=" + state(platform));
        EXPECT_EQ(started.status, 302U);
        auto at = started.location.find("flow=");
        return at == std::string::npos ? std::string() : started.location.substr(at + 5);
    }
};

TEST_F(OAuthFlowTest, LocalProviderSignsInAndReturnsToTheClient) {
    Browser browser;
    auto flow = begin(browser);
    ASSERT_FALSE(flow.empty());
    auto shown = request(browser, bhttp::verb::get, "/api/oauth/local/authorize?flow=" + flow);
    EXPECT_EQ(shown.status, 200U);
    EXPECT_NE(shown.body.find("name=\"email\""), std::string::npos);

    auto done = request(browser, bhttp::verb::post, "/api/oauth/local/callback",
                        "flow=" + flow + "&email=Grace%40Example.com&firstname=Grace&lastname=Hopper");
    EXPECT_EQ(done.status, 302U) << done.body;
    EXPECT_EQ(done.location, "http://localhost:8080/redirect");
    EXPECT_EQ(browser.user()["email"], "grace@example.com");
    EXPECT_FALSE(browser.user()["teamId"].get<std::string>().empty()) << "a new account gets a team";
    auto me = gql(&browser, "{getUser{email firstname login}}");
    EXPECT_EQ(me.body["data"]["getUser"]["firstname"], "Grace");
    EXPECT_EQ(me.body["data"]["getUser"]["login"], "google");

    // The flow is spent: replaying the form signs nobody in again.
    Browser replay = browser;
    replay.cookies.erase("ws-access-token");
    auto again = request(replay, bhttp::verb::post, "/api/oauth/local/callback", "flow=" + flow + "&email=grace%40example.com");
    EXPECT_EQ(again.status, 400U);
}

TEST_F(OAuthFlowTest, FlowIsBoundToTheBrowserThatStartedIt) {
    Browser starter;
    auto flow = begin(starter);
    Browser victim;  // lured to the page without the starter's nonce cookie
    auto done = request(victim, bhttp::verb::post, "/api/oauth/local/callback", "flow=" + flow + "&email=eve%40example.com");
    EXPECT_EQ(done.status, 400U);
    EXPECT_EQ(victim.cookies.count("user"), 0U);
}

TEST_F(OAuthFlowTest, ForeignReturnAddressIsRefusedBeforeAnything) {
    Browser browser;
    auto started = request(browser, bhttp::verb::get,
                           "/api/oauth/google/start?state=" + state("desktop", "https://evil.example/redirect"));
    EXPECT_EQ(started.status, 400U);
    EXPECT_TRUE(started.location.empty());
    EXPECT_EQ(request(browser, bhttp::verb::get, "/api/oauth/google/start?state=%%%").status, 400U);
}

TEST_F(OAuthFlowTest, PhoneGetsAOneTimeCodeNotASession) {
    Browser phone;
    auto flow = begin(phone, "ios");
    auto done = request(phone, bhttp::verb::post, "/api/oauth/local/callback", "flow=" + flow + "&email=ada%40example.com");
    ASSERT_EQ(done.status, 302U);
    EXPECT_EQ(phone.cookies.count("ws-access-token"), 0U) << "the phone's browser holds no session";
    auto at = done.location.find("token=");
    ASSERT_NE(at, std::string::npos) << done.location;
    std::string code = done.location.substr(at + 6, done.location.find('&', at) - at - 6);
    EXPECT_NE(done.location.find("email=ada%40example.com"), std::string::npos);

    Browser app;
    auto traded = request(app, bhttp::verb::post, "/api/oauth/handover", json{{"code", code}}.dump(), "application/json");
    EXPECT_EQ(traded.status, 200U) << traded.body;
    EXPECT_EQ(app.user()["email"], "ada@example.com");
    Browser thief;
    EXPECT_EQ(request(thief, bhttp::verb::post, "/api/oauth/handover", json{{"code", code}}.dump(), "application/json").status, 401U);
}

TEST_F(OAuthFlowTest, InvitationInTheStateAdmitsOnlyTheInvitedAddress) {
    Browser ann = person("ann@example.com");
    std::string space = gql(&ann, "mutation{setProject(name:\"Launch\",users:[]){id}}").body["data"]["setProject"]["id"];
    ASSERT_EQ(gql(&ann, "mutation M($e:String){addUserTeam(email:$e){id}}", {{"e", "bob@example.com"}}).error(), "");
    for (std::string email : {"bob@example.com", "eve@example.com"}) {
        Browser browser;
        json invitation{{"authType", "signin"}, {"redirectUri", "http://localhost:8080/redirect"}, {"platform", "desktop"},
                        {"project", space}, {"invited", id_of(ann)}};
        auto started = request(browser, bhttp::verb::get, "/api/oauth/google/start?state=" + qv::accounts::base64url_encode(invitation.dump()));
        auto flow = started.location.substr(started.location.find("flow=") + 5);
        auto at = email.find('@');
        auto done = request(browser, bhttp::verb::post, "/api/oauth/local/callback",
                            "flow=" + flow + "&email=" + email.substr(0, at) + "%40" + email.substr(at + 1));
        ASSERT_EQ(done.status, 302U) << done.body;
        bool invited = email == "bob@example.com";
        EXPECT_EQ(team_of(browser) == team_of(ann), invited) << email;
        auto spaces = gql(&browser, "{getProjects{id}}").body["data"]["getProjects"];
        bool joined = false;
        for (const auto& s : spaces) joined = joined || s["id"] == space;
        EXPECT_EQ(joined, invited) << email;
    }
}

TEST_F(OAuthFlowTest, RequestsOfTheWrongShapeAreRefusedAndTheServerKeepsServing) {
    // Each of these once threw out of its handler and ended the whole process.
    auto state_with = [](json extra) {
        extra["redirectUri"] = "http://localhost:8080/redirect";
        return qv::accounts::base64url_encode(extra.dump());
    };
    Browser starter;
    auto flow = begin(starter);
    ASSERT_FALSE(flow.empty());
    struct Case {
        const char* what;
        bhttp::verb verb;
        std::string target;
        std::string body;
        std::string type;
        unsigned status;
    };
    const Case cases[] = {
        {"hand-over code of another type", bhttp::verb::post, "/api/oauth/handover", R"({"code":1})", "application/json", 401},
        {"hand-over body not an object", bhttp::verb::post, "/api/oauth/handover", R"([1,2])", "application/json", 401},
        {"authType of another type", bhttp::verb::get, "/api/oauth/google/start?state=" + state_with({{"authType", 5}}), "", "", 400},
        {"platform of another type", bhttp::verb::get, "/api/oauth/google/start?state=" + state_with({{"platform", json::array()}}),
         "", "", 400},
        {"a name that is not UTF-8", bhttp::verb::post, "/api/oauth/local/callback",
         "flow=" + flow + "&email=ann%40example.com&firstname=%FF", "application/x-www-form-urlencoded", 400},
        {"an address that is not UTF-8", bhttp::verb::post, "/api/oauth/local/callback",
         "flow=" + flow + "&email=%C0%80ann%40example.com", "application/x-www-form-urlencoded", 400},
    };
    for (const auto& c : cases) {
        Browser fresh;
        Browser& browser = c.target.find("local/callback") != std::string::npos ? starter : fresh;
        EXPECT_EQ(request(browser, c.verb, c.target, c.body, c.type).status, c.status) << c.what;
        Browser anyone;
        EXPECT_EQ(request(anyone, bhttp::verb::get, "/healthz").status, 200U) << "after " << c.what;
    }
    // The refused names did not spend the flow: the same browser can still finish it.
    auto done = request(starter, bhttp::verb::post, "/api/oauth/local/callback", "flow=" + flow + "&email=ann%40example.com&firstname=Ann");
    EXPECT_EQ(done.status, 302U) << done.body;
}

TEST_F(OAuthFlowTest, TheStandInOpensOnlyAccountsNothingElseProtects) {
    // Through the browser's flow: an address with a password is refused, a new one is made.
    person("pat@example.com");
    Browser attacker;
    auto flow = begin(attacker);
    auto refused = request(attacker, bhttp::verb::post, "/api/oauth/local/callback", "flow=" + flow + "&email=pat%40example.com");
    EXPECT_EQ(refused.status, 400U);
    EXPECT_NE(refused.body.find("cannot open it"), std::string::npos) << refused.body;
    EXPECT_EQ(attacker.cookies.count("ws-access-token"), 0U);
}

TEST_F(OAuthFlowTest, SessionPostsTakeJsonFromOurOriginOnly) {
    // A cross-site form can send text/plain with the cookies and no preflight; it must not
    // reach a handler that acts on the session.
    const std::string body = R"({"code":"no-such-code"})";
    struct Case {
        const char* what;
        std::string target;
        std::string type;
        std::string origin;
        unsigned status;
    };
    const Case cases[] = {
        {"hand-over as text/plain", "/api/oauth/handover", "text/plain", "", 415},
        {"hand-over from another site", "/api/oauth/handover", "application/json", "http://evil.example", 403},
        {"hand-over, media type in capitals", "/api/oauth/handover", "Application/JSON; charset=utf-8", "http://localhost:8080", 401},
        {"assistant as text/plain", "/api/brain", "text/plain", "http://localhost:8080", 415},
        {"assistant from another site", "/api/brain", "application/json", "http://evil.example", 403},
        {"assistant, JSON from our page", "/api/brain", "application/json", "http://localhost:8080", 401},
    };
    for (const auto& c : cases) {
        Browser browser;
        EXPECT_EQ(request(browser, bhttp::verb::post, c.target, body, c.type, c.origin).status, c.status) << c.what;
    }
    // GraphQL reads its media type without regard to case as well.
    Browser browser;
    EXPECT_EQ(request(browser, bhttp::verb::post, "/", R"({"query":"{__typename}"})", "Application/JSON").status, 200U);
}

class SecureOAuthTest : public OAuthFlowTest {
protected:
    void configure(qv::Settings& settings) override {
        settings.oauth_local_provider = true;
        settings.public_web_url = "https://localhost:8080";
    }
};

TEST_F(SecureOAuthTest, TheNonceCookieIsSecureWhereTheSessionIs) {
    Browser browser;
    auto started = request(browser, bhttp::verb::get, "/api/oauth/google/start?state=" + state("desktop", "https://localhost:8080/redirect"));
    ASSERT_EQ(started.status, 302U) << started.body;
    ASSERT_EQ(started.set_cookies.size(), 1U);
    EXPECT_NE(started.set_cookies[0].find("; Secure"), std::string::npos) << started.set_cookies[0];
}

class OAuthOffTest : public OAuthFlowTest {
protected:
    void configure(qv::Settings& /*settings*/) override {}
};

TEST_F(OAuthOffTest, StartsAreRefusedWithoutAProvider) {
    Browser browser;
    auto started = request(browser, bhttp::verb::get, "/api/oauth/apple/start?state=" + state("desktop"));
    EXPECT_EQ(started.status, 503U);
    EXPECT_TRUE(started.location.empty());
}

}  // namespace
