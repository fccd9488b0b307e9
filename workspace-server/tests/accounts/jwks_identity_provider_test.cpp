// Provider ID tokens (Google, Apple) checked against the provider's published keys, here a key
// document served on loopback and tokens signed with a key made for the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "accounts/access_token.h"
#include "accounts/crypto.h"
#include "accounts/jwks_identity_provider.h"
#include "accounts/key_fetch.h"
#include "accounts/provider_fakes.h"
#include "support/live_server.h"

using nlohmann::json;
using qv::accounts::JwksIdentityProvider;
using qv::testing::fakes::LoopbackServer;
using qv::testing::fakes::TestKey;

namespace {

// A key document served over HTTP on a loopback port, counting how often it was read.
class KeyServer {
public:
    explicit KeyServer(std::string body)
        : server_([body = std::move(body)](const qv::testing::fakes::Request&) { return qv::testing::fakes::json_answer(json::parse(body)); }) {}
    [[nodiscard]] std::string url() const { return server_.url("/keys"); }
    [[nodiscard]] int reads() const { return server_.requests(); }

private:
    LoopbackServer server_;
};

// Applies a JSON merge patch to a copy, so the base claims stay intact from case to case. A null
// in the patch removes the member: {"aud": null} gives claims with no aud at all, not a null one.
// Arrays are replaced whole, not merged.
json patched(json base, const json& patch) {
    base.merge_patch(patch);
    return base;
}

TEST(JwksIdentityProvider, AcceptsOnlyTokensSignedByAPublishedKeyForThisServer) {
    TestKey published("k1");
    TestKey rotated_out("k2");  // signs, but is not in the document
    KeyServer keys(json{{"keys", {published.jwk()}}}.dump());
    JwksIdentityProvider google(qv::accounts::google_provider_config({"client-1", "client-2"}, keys.url()));
    const std::int64_t now = qv::accounts::unix_now();
    // Valid as they stand for 300 seconds from now. The cases below change one or two claims at a
    // time, so a refusal can be put down to that change.
    const json claims{{"iss", "https://accounts.google.com"}, {"aud", "client-2"}, {"sub", "g-42"},
                      {"email", "Grace@Example.com"}, {"email_verified", true}, {"given_name", "Grace"},
                      {"family_name", "Hopper"}, {"iat", now}, {"exp", now + 300}};

    auto accepted = google.verify(published.token(claims));
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->provider, "google");
    EXPECT_EQ(accepted->subject, "g-42");
    EXPECT_EQ(accepted->email, "grace@example.com");
    EXPECT_EQ(accepted->firstname, "Grace");
    EXPECT_TRUE(google.verify(published.token(patched(claims, {{"iss", "accounts.google.com"}}))));
    // An aud array passes when one entry is a configured client id, here client-1 next to an
    // unknown one.
    EXPECT_TRUE(google.verify(published.token(patched(claims, {{"aud", {"other", "client-1"}}}))));

    std::string good = published.token(claims);
    // Keeps the header with its dot, swaps the payload, and keeps the last dot with the signature:
    // h.p.s becomes h.q.s. The signature was made over the old payload, so it no longer fits,
    // though the new claims would be acceptable by themselves.
    std::string tampered = good.substr(0, good.find('.') + 1) +
                           qv::accounts::base64url_encode(patched(claims, {{"email", "eve@example.com"}}).dump()) +
                           good.substr(good.rfind('.'));
    // The public key's own bytes used as an HMAC secret: the classic algorithm confusion.
    std::string n = published.jwk()["n"];
    // The header names the published k1 and the claims are valid, so the key lookup can succeed
    // and the refusal has to come from the algorithm.
    std::string hs_part = qv::accounts::base64url_encode(R"({"alg":"HS256","kid":"k1"})") + "." +
                          qv::accounts::base64url_encode(claims.dump());
    struct Case {
        const char* what;
        std::string token;
        std::string error;
    };
    const std::string invalid = "Invalid sign-in token";
    // In the first row k2 signs but the header says k1, so a key is found and the signature check
    // must fail; in the second no published key matches the one named. The future token also gets
    // a later exp, now + 7200, so only its iat of now + 3600 is out of range. Both time failures
    // share the expiry message, while a missing exp counts as an invalid token.
    const Case refused[] = {
        {"signed by a key not published", rotated_out.token(claims, {{"alg", "RS256"}, {"kid", "k1"}}), invalid},
        {"naming a key not published", rotated_out.token(claims), invalid},
        {"claims changed after signing", tampered, invalid},
        {"alg none", qv::accounts::base64url_encode(R"({"alg":"none","kid":"k1"})") + "." + qv::accounts::base64url_encode(claims.dump()) + ".", invalid},
        {"HS256 keyed with the public key", hs_part + "." + qv::accounts::sign(n, hs_part), invalid},
        {"no key id", published.token(claims, {{"alg", "RS256"}}), invalid},
        {"another issuer", published.token(patched(claims, {{"iss", "https://appleid.apple.com"}})), invalid},
        {"another app's audience", published.token(patched(claims, {{"aud", "client-3"}})), invalid},
        {"no audience", published.token(patched(claims, {{"aud", nullptr}})), invalid},
        {"unverified address", published.token(patched(claims, {{"email_verified", false}})), invalid},
        {"no address", published.token(patched(claims, {{"email", nullptr}})), invalid},
        {"no subject", published.token(patched(claims, {{"sub", ""}})), invalid},
        {"expired", published.token(patched(claims, {{"exp", now - 1}})), "Sign-in token expired"},
        {"issued in the future", published.token(patched(claims, {{"iat", now + 3600}, {"exp", now + 7200}})), "Sign-in token expired"},
        {"without expiry", published.token(patched(claims, {{"exp", nullptr}})), invalid},
        {"four parts", good + ".x", invalid},
        {"empty", "", invalid},
    };
    for (const auto& c : refused) {
        auto answer = google.verify(c.token);
        ASSERT_FALSE(answer) << c.what;
        EXPECT_EQ(answer.error(), c.error) << c.what;
    }
    // The document is read once, not for each token, even for unknown key ids.
    EXPECT_EQ(keys.reads(), 1);
}

TEST(JwksIdentityProvider, AppleTokensAndItsTextualVerifiedFlag) {
    TestKey published("a1");
    KeyServer keys(json{{"keys", {published.jwk()}}}.dump());
    JwksIdentityProvider apple(qv::accounts::apple_provider_config({"com.example.app"}, keys.url()));
    // Shares the client id and key document with apple, so audience and signature would both fit,
    // and the refusal at the end has to come from the other claims.
    JwksIdentityProvider google(qv::accounts::google_provider_config({"com.example.app"}, keys.url()));
    const std::int64_t now = qv::accounts::unix_now();
    const json claims{{"iss", "https://appleid.apple.com"}, {"aud", "com.example.app"}, {"sub", "001.abc"},
                      {"email", "ann@privaterelay.example"}, {"email_verified", "true"}, {"iat", now}, {"exp", now + 300}};
    auto accepted = apple.verify(published.token(claims));
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->provider, "apple");
    // The text "false" is a non-empty string, so the flag has to be judged by its content, not by
    // being present.
    EXPECT_FALSE(apple.verify(published.token(patched(claims, {{"email_verified", "false"}}))));
    // Apple's token is not Google's, whatever key signed it.
    EXPECT_FALSE(google.verify(published.token(claims)));
}

TEST(JwksIdentityProvider, ATokenOfABrowserFlowMustCarryThatFlowsNonce) {
    TestKey published("k1");
    KeyServer keys(json{{"keys", {published.jwk()}}}.dump());
    JwksIdentityProvider google(qv::accounts::google_provider_config({"web"}, keys.url()));
    const std::int64_t now = qv::accounts::unix_now();
    const json claims{{"iss", "https://accounts.google.com"}, {"aud", "web"}, {"sub", "g-1"}, {"email", "ada@example.com"},
                      {"email_verified", true}, {"iat", now}, {"exp", now + 300}, {"nonce", "flow-nonce"}};
    // The second argument is the nonce the caller expects. When given, the token's nonce must
    // equal it; when left out, the claim is not compared with anything.
    EXPECT_TRUE(google.verify(published.token(claims), "flow-nonce"));
    // An app's token (loginGoogle) is not bound to a flow of this server.
    EXPECT_TRUE(google.verify(published.token(claims)));
    EXPECT_FALSE(google.verify(published.token(claims), "another-flow"));
    // One character short of the real nonce, so a prefix comparison would let it through. The next
    // two tokens carry no nonce and a number in its place; both must come back as refusals, not as
    // a JSON type exception.
    EXPECT_FALSE(google.verify(published.token(claims), "flow-nonc"));
    EXPECT_FALSE(google.verify(published.token(patched(claims, {{"nonce", nullptr}})), "flow-nonce"));
    EXPECT_FALSE(google.verify(published.token(patched(claims, {{"nonce", 7}})), "flow-nonce"));
}

// Keys read over HTTPS trust the system's store plus the configured CA file, and check the
// certificate's name: a loopback TLS server with a certificate made for the test.
TEST(KeyFetch, ReadsKeysOverHttpsOnlyFromATrustedCertificateForTheHost) {
    TestKey published("k1");
    const auto certificate = qv::testing::fakes::self_signed("localhost");
    // A second certificate for the same name, so trusting it instead of the first must fail on the
    // trust check and not on the host name.
    const auto stranger = qv::testing::fakes::self_signed("localhost");
    const auto dir = std::filesystem::temp_directory_path() / ("qv-ca-" + qv::accounts::random_token(6));
    std::filesystem::create_directories(dir);
    for (const auto& [file, pem] : {std::pair{"ca.pem", certificate.cert_pem}, std::pair{"other.pem", stranger.cert_pem}}) {
        std::ofstream(dir / file) << pem;
    }
    const json document{{"keys", {published.jwk()}}};
    // The handler refers to document and the server is given a pointer to certificate, so both are
    // declared first and outlive the server.
    LoopbackServer keys([&](const qv::testing::fakes::Request&) { return qv::testing::fakes::json_answer(document); }, &certificate);
    const std::string ca = (dir / "ca.pem").string();

    auto trusting = [](const std::string& file) {
        qv::accounts::FetchOptions options;
        options.ca_file = file;
        return options;
    };
    auto read = qv::accounts::fetch_document(keys.url("/keys", "localhost"), trusting(ca));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(json::parse(*read), document);

    struct Case {
        const char* what;
        std::string url;
        std::string ca_file;
    };
    const Case refused[] = {
        {"certificate not trusted", keys.url("/keys", "localhost"), ""},
        {"another certificate trusted", keys.url("/keys", "localhost"), (dir / "other.pem").string()},
        {"certificate for another name", keys.url("/keys", "127.0.0.1"), ca},
        {"CA file missing", keys.url("/keys", "localhost"), (dir / "missing.pem").string()},
    };
    for (const auto& c : refused) EXPECT_FALSE(qv::accounts::fetch_document(c.url, trusting(c.ca_file))) << c.what;

    // The verifier reads its keys the same way.
    auto config = qv::accounts::google_provider_config({"web"}, keys.url("/keys", "localhost"));
    config.ca_file = ca;
    JwksIdentityProvider google(config);
    const std::int64_t now = qv::accounts::unix_now();
    auto accepted = google.verify(published.token({{"iss", "https://accounts.google.com"}, {"aud", "web"}, {"sub", "g-1"},
                                                   {"email", "ada@example.com"}, {"email_verified", true}, {"iat", now}, {"exp", now + 300}}));
    EXPECT_TRUE(accepted) << accepted.error();
    // The error_code overload keeps a failed cleanup from throwing and so failing the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A server with a Google client id signs in the person a Google-signed ID token names, and
// nobody on the strength of a token from the local stand-in.
class GoogleSignInTest : public qv::testing::LiveServerTest {
protected:
    void configure(qv::Settings& settings) override {
        // Two ids separated by a comma and a space. The tests below use ios-client and web-client
        // as audiences, so the list must be split and the space trimmed for both to pass.
        settings.google_client_id = "web-client, ios-client";
        settings.google_jwks_url = keys_.url();
    }
    // Declared before keys_, whose initializer asks it for the public key. Members are initialized
    // in declaration order, so swapping the two would read a key not yet constructed.
    TestKey key_{"g1"};
    KeyServer keys_{json{{"keys", {key_.jwk()}}}.dump()};
};

TEST_F(GoogleSignInTest, LoginGoogleTakesTheProvidersToken) {
    const std::int64_t now = qv::accounts::unix_now();
    const json claims{{"iss", "https://accounts.google.com"}, {"aud", "ios-client"}, {"sub", "g-7"}, {"email", "ivy@example.com"},
                      {"email_verified", true}, {"iat", now}, {"exp", now + 300}};
    constexpr const char* kLogin = "mutation G($t:String!){loginGoogle(token:$t){isNew user{email}}}";
    qv::testing::Browser ivy;
    auto answer = gql(&ivy, kLogin, {{"t", key_.token(claims)}});
    ASSERT_EQ(answer.error(), "");
    EXPECT_EQ(answer.body["data"]["loginGoogle"]["user"]["email"], "ivy@example.com");
    EXPECT_EQ(ivy.user()["email"], "ivy@example.com");
    qv::testing::Browser eve;
    // Signed by the published key and valid but for its audience; the client sees the same message
    // the verifier gives.
    EXPECT_EQ(gql(&eve, kLogin, {{"t", key_.token(patched(claims, {{"aud", "someone-else"}}))}}).error(), "Invalid sign-in token");
    EXPECT_TRUE(eve.cookies.empty());
    // Apple has no client id here: its sign-in stays off.
    EXPECT_EQ(gql(&eve, "mutation A($t:String!){loginApple(token:$t){token}}", {{"t", key_.token(claims)}}).error(),
              "This sign-in is not available on this server");
}

TEST_F(GoogleSignInTest, AProvenAddressTakesTheAccountFromWhoeverRegisteredIt) {
    // Mallory registers Vic's address with her own password and never verifies it.
    ASSERT_EQ(sign_up("vic@example.com", "mallory-secret").error(), "");
    const std::int64_t now = qv::accounts::unix_now();
    const json claims{{"iss", "https://accounts.google.com"}, {"aud", "web-client"}, {"sub", "g-9"}, {"email", "vic@example.com"},
                      {"email_verified", true}, {"iat", now}, {"exp", now + 300}};
    qv::testing::Browser vic;
    // The token carries email_verified, so the provider vouches for the address, which the earlier
    // sign-up did not prove. Signing in must succeed although the address is already registered.
    ASSERT_EQ(gql(&vic, "mutation G($t:String!){loginGoogle(token:$t){isNew}}", {{"t", key_.token(claims)}}).error(), "");
    qv::testing::Browser mallory;
    constexpr const char* kPasswordLogin = "mutation{login(email:\"vic@example.com\",password:\"mallory-secret\"){token}}";
    // The password chosen at sign-up must stop working once Vic has signed in. Any refusal will
    // do, as the test does not pin its wording.
    EXPECT_NE(gql(&mallory, kPasswordLogin).error(), "");
    EXPECT_TRUE(mallory.cookies.empty());
    // Nor can a password be set on the provider's account afterwards, and the address is taken.
    EXPECT_EQ(sign_up("vic@example.com", "mallory-secret").error(), "Email already in use");
    EXPECT_NE(gql(nullptr, "query{checkEmail(email:\"vic@example.com\")}").body["data"]["checkEmail"], "Pending Registration");
    // Repeats the login because a second sign-up with the same password has been tried since, and
    // it must not have attached that password to the account.
    EXPECT_NE(gql(&mallory, kPasswordLogin).error(), "");
}

}  // namespace
