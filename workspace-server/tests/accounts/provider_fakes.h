/*
 * Lets a test play the provider's side of a sign-in. A handler publishes the public half of a
 * TestKey through jwk(), so code that fetches the keys can check the tokens that key signed.
 * LoopbackServer does its work on one thread of its own: it reads one request from a connection,
 * passes it to the handler, writes the answer and closes. The handler therefore runs beside the
 * test, and state that both touch needs a lock or an atomic.
 */
#pragma once
// Test doubles of an identity provider on loopback: an RSA key that signs ID tokens and is
// published as a JWK, a self-signed certificate for HTTPS, and a small HTTP(S) server that
// answers every request with a handler of the test, one connection at a time.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "accounts/cookies.h"
#include "accounts/crypto.h"

namespace qv::testing::fakes {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using nlohmann::json;

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// An RSA key pair of the test, published as a JWK under `kid`, signing tokens as a provider does.
class TestKey {
public:
    // Each object generates its own 2048-bit pair, so two keys given the same kid still make
    // signatures that do not verify under each other.
    explicit TestKey(std::string kid) : kid_(std::move(kid)), key_(EVP_RSA_gen(2048)) {}

    [[nodiscard]] json jwk() const {
        return {{"kty", "RSA"}, {"kid", kid_}, {"use", "sig"}, {"alg", "RS256"}, {"n", part(OSSL_PKEY_PARAM_RSA_N)},
                {"e", part(OSSL_PKEY_PARAM_RSA_E)}};
    }
    // Only a null header is replaced by the default; one the caller passes is sent unchanged, even
    // an empty object. The signature is RS256 under this key whatever alg or kid the header
    // claims.
    [[nodiscard]] std::string token(const json& claims, json header = json()) const {
        if (header.is_null()) header = {{"alg", "RS256"}, {"kid", kid_}, {"typ", "JWT"}};
        std::string signed_part = qv::accounts::base64url_encode(header.dump()) + "." + qv::accounts::base64url_encode(claims.dump());
        return signed_part + "." + qv::accounts::base64url_encode(sign(signed_part));
    }

private:
    // Returns a key number as big-endian bytes without leading zeros, the form a JWK needs. The
    // usual exponent 65537 becomes the bytes 01 00 01 and is published as AQAB. OpenSSL allocates
    // bn, so it is freed here.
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
        // The first call has no buffer and only asks for the maximum size; the second signs and
        // sets size to the length written, to which the string is then cut. A 2048-bit key gives
        // 256 bytes.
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

// A self-signed certificate for `dns_name` (its own CA), with its key, both as PEM.
struct SelfSigned {
    std::string cert_pem;
    std::string key_pem;
};

// The callback must return 1 on success, as the PEM_write_bio functions do. The text is copied out
// because data points into the BIO's own memory, which BIO_free releases.
inline std::string pem_of(const std::function<int(BIO*)>& write) {
    BIO* bio = BIO_new(BIO_s_mem());
    EXPECT_EQ(write(bio), 1);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

inline SelfSigned self_signed(const std::string& dns_name) {
    Pkey key(EVP_RSA_gen(2048));
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key.get());
    // This is the certificate's own name object, not a copy: adding to it changes the subject in
    // place, and it must not be freed. The issuer is copied from it, so the CN has to be added
    // first for the two to match.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(dns_name.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, std::string> extensions[] = {{NID_subject_alt_name, "DNS:" + dns_name},
                                                      {NID_basic_constraints, "critical,CA:TRUE"}};
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        EXPECT_NE(ext, nullptr);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the fields set above. Success returns the
    // signature's size, not 1.
    EXPECT_GT(X509_sign(cert, key.get(), EVP_sha256()), 0);
    SelfSigned out{pem_of([&](BIO* b) { return PEM_write_bio_X509(b, cert); }),
                   pem_of([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); })};
    X509_free(cert);
    return out;
}

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

inline Response json_answer(const json& body, http::status status = http::status::ok) {
    Response response{status, 11};
    response.set(http::field::content_type, "application/json");
    response.body() = body.dump();
    response.prepare_payload();
    return response;
}

inline Response redirect_to(const std::string& location) {
    Response response{http::status::found, 11};
    response.set(http::field::location, location);
    response.prepare_payload();
    return response;
}

// "a=b&c=d" (a query string or a form body) as decoded pairs.
inline std::map<std::string, std::string> pairs_of(std::string_view text) {
    std::map<std::string, std::string> out;
    while (!text.empty()) {
        auto amp = text.find('&');
        auto pair = text.substr(0, amp);
        auto eq = pair.find('=');
        std::string value(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        // A plus means a space only before decoding: "1+2%2B3" becomes "1 2%2B3" and then "1 2+3".
        // In the other order the encoded plus would turn into a space too.
        for (auto& c : value) if (c == '+') c = ' ';
        // Only the value is decoded; the name is kept as written. A repeated name keeps its last
        // value, and a piece without '=' maps to an empty string.
        out[std::string(pair.substr(0, eq))] = qv::accounts::uri_decode(value);
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return out;
}

inline std::map<std::string, std::string> query_of(std::string_view target) {
    auto q = target.find('?');
    return q == std::string_view::npos ? std::map<std::string, std::string>() : pairs_of(target.substr(q + 1));
}

// Answers each request with `handler`, over HTTPS when given a certificate, on a loopback port.
class LoopbackServer {
public:
    using Handler = std::function<Response(const Request&)>;

    // Port 0 lets the system choose a free port, which port() and url() report. The certificate is
    // read only here, so it need not outlive the constructor.
    explicit LoopbackServer(Handler handler, const SelfSigned* certificate = nullptr)
        : handler_(std::move(handler)), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        if (certificate != nullptr) {
            tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            tls_->use_certificate_chain(asio::buffer(certificate->cert_pem));
            tls_->use_private_key(asio::buffer(certificate->key_pem), asio::ssl::context::pem);
        }
        thread_ = std::thread([this] { serve(); });
    }
    // serve() blocks in accept, so the flag is set first and a throwaway connection then wakes it
    // to see the flag. Connecting earlier could let the loop take the wake-up for a client and
    // block again. The join ends the thread before the members it uses are destroyed.
    ~LoopbackServer() {
        stopping_ = true;
        asio::io_context io;
        asio::ip::tcp::socket wake(io);
        boost::system::error_code ec;
        wake.connect(acceptor_.local_endpoint(), ec);
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    [[nodiscard]] std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port()) + path;
    }
    [[nodiscard]] int requests() const { return requests_; }

private:
    template <class Stream>
    void answer(Stream& stream) {
        beast::flat_buffer buffer;
        Request request;
        boost::system::error_code ec;
        http::read(stream, buffer, request, ec);
        if (ec) return;
        ++requests_;
        // Runs on the server's thread, where an exception leaving the handler would end the whole
        // process.
        Response response = handler_(request);
        http::write(stream, response, ec);
    }
    void serve() {
        while (!stopping_) {
            asio::ip::tcp::socket socket(io_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec || stopping_) return;
            if (!tls_) {
                answer(socket);
                continue;
            }
            asio::ssl::stream<asio::ip::tcp::socket> secure(std::move(socket), *tls_);
            secure.handshake(asio::ssl::stream_base::server, ec);
            // A client that rejects the certificate can fail here; the server drops the connection
            // and waits for the next.
            if (ec) continue;
            answer(secure);
            secure.shutdown(ec);
        }
    }
    Handler handler_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    std::unique_ptr<asio::ssl::context> tls_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace qv::testing::fakes
