// Provider ID tokens (Google, Apple) checked against the provider's published keys, here a key
// document served on loopback and tokens signed with a key made for the test.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "accounts/access_token.h"
#include "accounts/crypto.h"
#include "accounts/jwks_identity_provider.h"
#include "support/live_server.h"

using nlohmann::json;
using qv::accounts::JwksIdentityProvider;

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// An RSA key pair of the test, published as a JWK under `kid`, signing tokens as a provider does.
class TestKey {
public:
    explicit TestKey(std::string kid) : kid_(std::move(kid)), key_(EVP_RSA_gen(2048)) {}

    [[nodiscard]] json jwk() const {
        return {{"kty", "RSA"}, {"kid", kid_}, {"use", "sig"}, {"alg", "RS256"}, {"n", part(OSSL_PKEY_PARAM_RSA_N)},
                {"e", part(OSSL_PKEY_PARAM_RSA_E)}};
    }
    [[nodiscard]] std::string token(const json& claims, json header = json()) const {
        if (header.is_null()) header = {{"alg", "RS256"}, {"kid", kid_}, {"typ", "JWT"}};
        std::string signed_part = qv::accounts::base64url_encode(header.dump()) + "." + qv::accounts::base64url_encode(claims.dump());
        return signed_part + "." + qv::accounts::base64url_encode(sign(signed_part));
    }

private:
    [[nodiscard]] std::string part(const char* name) const {
        BIGNUM* bn = nullptr;
        EXPECT_EQ(EVP_PKEY_get_bn_param(key_.get(), name, &bn), 1);
        std::string bytes(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
        BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_free(bn);
        return qv::accounts::base64url_encode(bytes);
    }
    [[nodiscard]] std::string sign(const std::string& message) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        std::size_t size = 0;
        EXPECT_EQ(EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key_.get()), 1);
        EXPECT_EQ(EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(message.data()), message.size()), 1);
        std::string out(size, '\0');
        EXPECT_EQ(EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(out.data()), &size,
                                 reinterpret_cast<const unsigned char*>(message.data()), message.size()), 1);
        EVP_MD_CTX_free(ctx);
        out.resize(size);
        return out;
    }
    std::string kid_;
    Pkey key_;
};

// A key document served over HTTP on a loopback port, counting how often it was read.
class KeyServer {
public:
    explicit KeyServer(std::string body) : body_(std::move(body)), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this] { serve(); });
    }
    ~KeyServer() {
        stopping_ = true;
        asio::io_context io;
        asio::ip::tcp::socket wake(io);
        boost::system::error_code ec;
        wake.connect(acceptor_.local_endpoint(), ec);
        thread_.join();
    }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/keys"; }
    int reads() const { return reads_; }

private:
    void serve() {
        while (!stopping_) {
            asio::ip::tcp::socket socket(io_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec || stopping_) return;
            beast::flat_buffer buffer;
            http::request<http::string_body> request;
            http::read(socket, buffer, request, ec);
            if (ec) continue;
            ++reads_;
            http::response<http::string_body> response{http::status::ok, 11};
            response.set(http::field::content_type, "application/json");
            response.body() = body_;
            response.prepare_payload();
            http::write(socket, response, ec);
        }
    }
    std::string body_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> reads_{0};
    std::thread thread_;
};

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
    EXPECT_TRUE(google.verify(published.token(patched(claims, {{"aud", {"other", "client-1"}}}))));

    std::string good = published.token(claims);
    std::string tampered = good.substr(0, good.find('.') + 1) +
                           qv::accounts::base64url_encode(patched(claims, {{"email", "eve@example.com"}}).dump()) +
                           good.substr(good.rfind('.'));
    // The public key's own bytes used as an HMAC secret: the classic algorithm confusion.
    std::string n = published.jwk()["n"];
    std::string hs_part = qv::accounts::base64url_encode(R"({"alg":"HS256","kid":"k1"})") + "." +
                          qv::accounts::base64url_encode(claims.dump());
    struct Case {
        const char* what;
        std::string token;
        std::string error;
    };
    const std::string invalid = "Invalid sign-in token";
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
    JwksIdentityProvider google(qv::accounts::google_provider_config({"com.example.app"}, keys.url()));
    const std::int64_t now = qv::accounts::unix_now();
    const json claims{{"iss", "https://appleid.apple.com"}, {"aud", "com.example.app"}, {"sub", "001.abc"},
                      {"email", "ann@privaterelay.example"}, {"email_verified", "true"}, {"iat", now}, {"exp", now + 300}};
    auto accepted = apple.verify(published.token(claims));
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->provider, "apple");
    EXPECT_FALSE(apple.verify(published.token(patched(claims, {{"email_verified", "false"}}))));
    // Apple's token is not Google's, whatever key signed it.
    EXPECT_FALSE(google.verify(published.token(claims)));
}

// A server with a Google client id signs in the person a Google-signed ID token names, and
// nobody on the strength of a token from the local stand-in.
class GoogleSignInTest : public qv::testing::LiveServerTest {
protected:
    void configure(qv::Settings& settings) override {
        settings.google_client_id = "web-client, ios-client";
        settings.google_jwks_url = keys_.url();
    }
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
    EXPECT_EQ(gql(&eve, kLogin, {{"t", key_.token(patched(claims, {{"aud", "someone-else"}}))}}).error(), "Invalid sign-in token");
    EXPECT_TRUE(eve.cookies.empty());
    // Apple has no client id here: its sign-in stays off.
    EXPECT_EQ(gql(&eve, "mutation A($t:String!){loginApple(token:$t){token}}", {{"t", key_.token(claims)}}).error(),
              "This sign-in is not available on this server");
}

}  // namespace
