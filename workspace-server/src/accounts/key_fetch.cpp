/*
 * Sends one HTTP request to a provider and returns the body of its answer, or an error text. Both
 * public functions go through exchange(), which splits the address with parse(), prepares TLS, and
 * then runs a chain of callbacks on a private I/O context: resolve, connect, handshake when
 * secure, write, read. Each callback starts the next step or records a failure, and the first
 * result ends the chain. The callbacks refer to local variables of exchange(), so it may not
 * return while one is still pending.
 */
#include "accounts/key_fetch.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <optional>
#include <utility>

namespace qv::accounts {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// 1,048,576 bytes; a longer body ends as a read error, so an endpoint cannot make the server
// buffer without bound.
constexpr std::size_t kMaxDocumentBytes = 1 << 20;

struct Address {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target;
};

std::optional<Address> parse(const std::string& url) {
    Address a;
    std::string rest;
    if (url.starts_with("https://")) {
        a.secure = true;
        rest = url.substr(8);
    } else if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else {
        return std::nullopt;
    }
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    a.target = slash == std::string::npos ? "/" : rest.substr(slash);
    // User information before an '@' is refused, since it would otherwise end up in the host name.
    if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
    auto colon = authority.rfind(':');
    a.host = authority.substr(0, colon);
    a.port = colon == std::string::npos ? (a.secure ? "443" : "80") : authority.substr(colon + 1);
    if (a.host.empty() || a.port.empty()) return std::nullopt;
    // Keys fetched in clear could be swapped on the way; only a local stand-in may use HTTP.
    if (!a.secure && a.host != "127.0.0.1" && a.host != "localhost" && a.host != "[::1]") return std::nullopt;
    return a;
}

Result<std::string> exchange(const std::string& url, http::verb verb, const std::string* form, const FetchOptions& options) {
    auto address = parse(url);
    if (!address) return Error{"unsupported provider address"};
    // Asynchronous steps run for at most `timeout` on this thread's own context: blocking calls
    // would wait on a silent host for ever.
    asio::io_context io;
    tcp::resolver resolver(io);
    asio::ssl::context tls(asio::ssl::context::tls_client);
    // Passing an error code makes the setup calls report failure through it instead of throwing.
    beast::error_code setup;
    tls.set_default_verify_paths(setup);
    if (setup) return Error{"no trust store: " + setup.message()};
    // Added to the system's store, not replacing it. An unreadable file fails the request, so a
    // wrong setting shows up at once.
    if (!options.ca_file.empty()) {
        tls.load_verify_file(options.ca_file, setup);
        if (setup) return Error{"cannot read the CA file: " + setup.message()};
    }
    // Must be set before the stream below is built, because a TLS stream takes its settings from
    // the context when it is created. Without it a client accepts any certificate.
    tls.set_verify_mode(asio::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> secure(io, tls);
    beast::tcp_stream plain(io);
    if (address->secure) {
        // Tells the server which name is wanted, so that a host serving several names can pick the
        // right certificate; the callback set next checks that the certificate really bears that
        // name.
        if (SSL_set_tlsext_host_name(secure.native_handle(), address->host.c_str()) != 1) return Error{"cannot name the host"};
        secure.set_verify_callback(asio::ssl::host_name_verification(address->host));
    }
    http::request<http::string_body> request{verb, address->target, 11};
    request.set(http::field::host, address->host);
    request.set(http::field::user_agent, "quorvane-workspace-server");
    request.set(http::field::accept, "application/json");
    if (form != nullptr) {
        request.set(http::field::content_type, "application/x-www-form-urlencoded");
        request.body() = *form;
    }
    // Sets Content-Length from the body, so it has to follow the body assignment.
    request.prepare_payload();
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(kMaxDocumentBytes);

    // Empty until a step has concluded; that is how a timeout is told from an answer below.
    std::optional<Result<std::string>> outcome;
    // Keeps the first outcome: after a timeout the aborted callbacks land here and must not
    // replace the timeout text. The message holds only the step and the system's error, nothing of
    // the request.
    auto fail = [&](const char* step, const beast::error_code& ec) {
        if (!outcome) outcome = Result<std::string>(Error{std::string("provider unavailable (") + step + "): " + ec.message()});
    };
    auto on_read = [&](beast::error_code ec, std::size_t) {
        if (ec) return fail("read", ec);
        // Redirects are not followed; a 302 is reported as "provider answered 302".
        if (parser.get().result() != http::status::ok) {
            outcome = Result<std::string>(Error{"provider answered " + std::to_string(parser.get().result_int())});
            return;
        }
        outcome = Result<std::string>(parser.get().body());
    };
    auto on_write = [&](beast::error_code ec, std::size_t) {
        if (ec) return fail("write", ec);
        if (address->secure) {
            http::async_read(secure, buffer, parser, on_read);
        } else {
            http::async_read(plain, buffer, parser, on_read);
        }
    };
    auto send = [&] {
        if (address->secure) {
            http::async_write(secure, request, on_write);
        } else {
            http::async_write(plain, request, on_write);
        }
    };
    auto on_handshake = [&](beast::error_code ec) {
        if (ec) return fail("handshake", ec);
        send();
    };
    auto on_connect = [&](beast::error_code ec, const tcp::endpoint&) {
        if (ec) return fail("connect", ec);
        if (address->secure) {
            secure.async_handshake(asio::ssl::stream_base::client, on_handshake);
        } else {
            send();
        }
    };
    resolver.async_resolve(address->host, address->port, [&](beast::error_code ec, const tcp::resolver::results_type& found) {
        if (ec) return fail("resolve", ec);
        // Connects the TCP layer under the TLS stream, or the plain one, trying the resolved
        // addresses in turn.
        beast::get_lowest_layer(address->secure ? secure.next_layer() : plain).async_connect(found, on_connect);
    });
    // One limit for the whole chain, name lookup included, not for each step. It returns early
    // once no work is left.
    io.run_for(options.timeout);
    if (!outcome) {
        // Abort what is still waiting and let its handlers finish before anything goes away.
        outcome = Result<std::string>(Error{"provider unavailable: no answer in time"});
        resolver.cancel();
        beast::get_lowest_layer(secure).close();
        plain.close();
        io.restart();
        io.run();
    }
    return std::move(*outcome);
}

}  // namespace

Result<std::string> fetch_document(const std::string& url, const FetchOptions& options) {
    return exchange(url, http::verb::get, nullptr, options);
}

// `form` must already be encoded. Passing its address is enough because exchange() blocks until
// the request is over.
Result<std::string> post_form(const std::string& url, const std::string& form, const FetchOptions& options) {
    return exchange(url, http::verb::post, &form, options);
}

}  // namespace qv::accounts
