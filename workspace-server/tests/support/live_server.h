/*
 * Runs the complete workspace server inside the test process and talks to it over loopback HTTP
 * and WebSocket. SetUp builds settings, store, workspace and server in that order, binds the ports
 * and then serves on a second thread, while the test thread sends blocking requests. A Browser
 * carries cookies from one gql call to the next, and an Answer holds what came back. The store is
 * shared by both sides, so helpers can plant rows or read mail from the outbox directly. TearDown
 * stops the server, joins its thread and deletes the data folder.
 */
#pragma once
// Test support: the workspace server running for real on loopback, and a browser's cookie jar.
#include <gtest/gtest.h>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "accounts/access_token.h"
#include "accounts/cookies.h"
#include "app/secrets.h"
#include "app/server.h"
#include "app/workspace.h"
#include "support/ws_client.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;

namespace qv::testing {

// The browser's side: cookies as the server set them.
struct Browser {
    std::map<std::string, std::string> cookies;
    std::map<std::string, std::string> attributes;  // the Set-Cookie line last seen per name

    // Joins the cookies as one request header value, in name order because the map is sorted: a=1
    // and b=2 give "a=1; b=2".
    [[nodiscard]] std::string header() const {
        std::string out;
        for (const auto& [name, value] : cookies) out += (out.empty() ? "" : "; ") + name + "=" + value;
        return out;
    }
    // For "user=abc; Path=/" the equals sign is at 4 and the semicolon at 8, so the name is "user"
    // and the value is the 3 characters from 5. Without a semicolon the value runs to the end of
    // the line. Max-Age=0 is how a server deletes a cookie: the value goes, but the line stays in
    // attributes for tests to inspect.
    void take(const std::string& set_cookie) {
        auto eq = set_cookie.find('=');
        auto semi = set_cookie.find(';');
        std::string name = set_cookie.substr(0, eq);
        attributes[name] = set_cookie;
        if (set_cookie.find("Max-Age=0") != std::string::npos) {
            cookies.erase(name);
        } else {
            cookies[name] = set_cookie.substr(eq + 1, semi - eq - 1);
        }
    }
    // The cookie holds URI-encoded JSON. Without it the result is a null JSON value, which a test
    // can take as signed out.
    [[nodiscard]] json user() const {
        auto it = cookies.find("user");
        return it == cookies.end() ? json() : json::parse(qv::accounts::uri_decode(it->second));
    }
};

// gql fills this by position, so the order of the members must match its initializer.
struct Answer {
    json body;
    std::vector<std::string> set_cookies;
    unsigned status = 0;
    std::string retry_after;
    // Gives the first GraphQL error message, or an empty string when the body has no errors. Tests
    // can therefore compare with "" to expect success.
    [[nodiscard]] std::string error() const {
        return body.contains("errors") ? body["errors"][0]["message"].get<std::string>() : std::string();
    }
};

// A real server on loopback ports over a fresh data folder, with helpers that speak to it as
// browsers do. Each test gets its own folder and server; the server runs on one thread.
class LiveServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qv-live-" + qv::app::random_hex(6));
        std::filesystem::create_directories(dir_);
        qv::Settings settings;
        settings.web_port = 0;
        settings.api_port = 0;
        settings.storage_port = 0;
        settings.data_dir = dir_;
        settings.public_web_url = "http://localhost:8080";
        // Runs before the store and workspace are built, so an override can affect both. The store
        // path comes from dir_, however, and does not follow a changed data_dir.
        configure(settings);
        auto store = qv::storage::Store::open(dir_ / "workspace.sqlite3");
        ASSERT_TRUE(store) << store.error();
        store_ = *store;
        auto workspace = qv::app::build_workspace(settings, store_, key_);
        ASSERT_TRUE(workspace) << workspace.error();
        workspace_ = std::move(workspace.value());
        server_ = std::make_unique<qv::app::Server>(settings, workspace_.backends());
        // The listeners are bound here, before the thread starts, so the real port numbers are
        // known and a test can connect as soon as SetUp returns. Port 0 in the settings lets the
        // system pick free ones.
        auto ports = server_->start();
        ASSERT_TRUE(ports) << ports.error();
        port_ = ports->api;
        storage_port_ = ports->storage;
        thread_ = std::thread([this] { server_->run(); });
    }
    // Lets a fixture change settings before the server starts.
    virtual void configure(qv::Settings& /*settings*/) {}

    void TearDown() override {
        if (server_) {
            // The stop request has to come first, since join waits until run returns. Joining is
            // needed as well: destroying a thread object that is still joinable ends the program.
            server_->request_stop();
            thread_.join();
        }
        std::error_code ec;
        // The error_code overload reports trouble through ec instead of throwing, so a failed
        // clean-up does not fail the test.
        std::filesystem::remove_all(dir_, ec);
    }

    // Opens a new connection for each call, so nothing but the cookies links one request to the
    // next. A null browser sends no cookies and keeps none. The calls block, so ioc_ never has to
    // be run. A body that is not JSON makes the parse throw, which fails the test.
    Answer gql(Browser* browser, const std::string& query, const json& variables = json::object()) {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/", 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::content_type, "application/json");
        if (browser && !browser->cookies.empty()) req.set(bhttp::field::cookie, browser->header());
        req.body() = json{{"query", query}, {"variables", variables}}.dump();
        req.prepare_payload();
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        Answer answer{json::parse(res.body()), {}, res.result_int(), std::string(res[bhttp::field::retry_after])};
        // A response may carry several Set-Cookie lines, one per cookie, so all fields of that
        // name are visited, not just the first.
        auto range = res.equal_range(bhttp::field::set_cookie);
        for (auto it = range.first; it != range.second; ++it) {
            answer.set_cookies.emplace_back(it->value());
            if (browser) browser->take(std::string(it->value()));
        }
        return answer;
    }

    // Direct database access, for arranging what no operation can (another team's records,
    // expired rows) and for reading back what an operation stored.
    void sql(const std::string& statement, const std::vector<std::string>& values) {
        auto db = store_->connection();
        // ASSERT leaves only this helper, not the test that called it: the failure is recorded and
        // the test goes on.
        ASSERT_TRUE(db);
        auto q = (*db)->prepare(statement);
        ASSERT_TRUE(q) << q.error();
        // SQLite numbers parameters from 1, hence i + 1: values[0] fills ?1.
        for (std::size_t i = 0; i < values.size(); ++i) q->bind(static_cast<int>(i + 1), values[i]);
        auto s = q->run();
        ASSERT_TRUE(s) << s.error();
    }
    std::string value(const std::string& statement, const std::string& bound) {
        auto db = store_->connection();
        auto q = (*db)->prepare(statement);
        EXPECT_TRUE(q) << q.error();
        // No matching row, a NULL column and a failed statement all give "<null>", so a test
        // cannot tell them apart by the result alone.
        if (!q || !q->bind(1, bound).step() || q->is_null(0)) return "<null>";
        return q->text(0);
    }
    // A space of `team` written straight into the store, so a domain's tests need no other
    // domain's writes; `invited` are listed but have not joined yet.
    std::string seed_space(const std::string& team, const std::vector<std::string>& members,
                           const std::vector<std::string>& invited = {}) {
        // The first member becomes the author, so members must not be empty. Their rows leave
        // is_auth to its column default, while invited people get 0 explicitly.
        std::string id = qv::app::new_server_id();
        sql("INSERT INTO projects (id, team_id, name, author_id, created_at, updated_at) VALUES (?1, ?2, 'Space', ?3, 'x', 'x')",
            {id, team, members.front()});
        for (const auto& m : members) sql("INSERT INTO project_members (project_id, user_id, joined_at) VALUES (?1, ?2, 'x')", {id, m});
        for (const auto& m : invited) {
            sql("INSERT INTO project_members (project_id, user_id, is_auth, joined_at) VALUES (?1, ?2, 0, 'x')", {id, m});
        }
        return id;
    }
    // `b` joins `team` and makes it their current team.
    void join(Browser& b, const std::string& team) {
        // OR IGNORE keeps an existing membership as it is. Only the database changes: the
        // browser's user cookie still names the earlier team, and so does team_of, until the
        // server sets a new one.
        sql("INSERT OR IGNORE INTO team_members (team_id, user_id, role, active) VALUES (?1, ?2, 'member', 1)", {team, id_of(b)});
        sql("UPDATE users SET team_id = ?1 WHERE id = ?2", {team, id_of(b)});
    }

    // The last mail sent to `to`, as stored in the outbox.
    std::string last_mail(const std::string& to) {
        auto db = store_->connection();
        // The highest rowid is the newest mail, which matters when one address was written to
        // several times. No mail gives an empty string.
        auto q = (*db)->prepare("SELECT body FROM outbox WHERE recipient = ?1 ORDER BY rowid DESC LIMIT 1");
        q->bind(1, to);
        return q->step() ? q->text(0) : std::string();
    }
    // The run of token characters (letters, digits, "-" and "_") after `prefix` in `text`.
    static std::string find(const std::string& text, const std::string& prefix) {
        // With prefix "code is ", the text "code is 4821." gives "4821": the copy stops at the
        // full stop. A missing prefix gives an empty string.
        auto at = text.find(prefix);
        if (at == std::string::npos) return {};
        std::string out;
        for (auto i = at + prefix.size(); i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) != 0 ||
                                                             text[i] == '-' || text[i] == '_'); ++i) {
            out.push_back(text[i]);
        }
        return out;
    }

    Answer sign_up(const std::string& email, const std::string& password = "correct horse") {
        return gql(nullptr, "mutation S($e:String,$p:String){setUserBasic(firstname:\"Ada\",lastname:\"L\",email:$e,password:$p){token user{id email}}}",
                   {{"e", email}, {"p", password}});
    }
    // A signed-up, verified and signed-in person.
    Browser person(const std::string& email) {
        // Signing up passes no browser, so its cookies are dropped; the code is taken from the
        // stored mail, and verifying it with the new browser is what signs that browser in.
        EXPECT_EQ(sign_up(email).error(), "");
        Browser browser;
        auto code = find(last_mail(email), "code is ");
        auto verified = gql(&browser, "query V($e:String!,$c:String!){verifyAccountCode(email:$e,code:$c){token user{id}}}",
                            {{"e", email}, {"c", code}});
        EXPECT_EQ(verified.error(), "") << email;
        return browser;
    }
    std::string team_of(Browser& b) { return b.user()["teamId"].get<std::string>(); }
    std::string id_of(Browser& b) { return b.user()["id"].get<std::string>(); }

    std::unique_ptr<websocket::stream<tcp::socket>> socket(const json& payload) {
        // Only sends connection_init. The server's reply is still unread when the socket is
        // returned, so the caller's first read gets it.
        auto ws = ws_open(ioc_, port_, {"/", kGraphqlSubprotocol});
        ws->write(asio::buffer(json{{"type", "connection_init"}, {"payload", payload}}.dump()));
        return ws;
    }
    static std::string read(websocket::stream<tcp::socket>& ws, beast::error_code& ec) {
        return read_frame(ws, ec);
    }
    static json signed_in_payload(Browser& b) {
        // Needs a signed-in browser: indexing the map with a missing name would add an empty
        // cookie to the jar. The user value is passed on still URI-encoded.
        return {{"authorization", "Bearer " + b.cookies["ws-access-token"]}, {"user", b.cookies["user"]}};
    }

    std::string key_ = qv::app::random_hex(32);
    std::filesystem::path dir_;
    std::shared_ptr<qv::storage::Store> store_;
    // Members are destroyed in reverse order, so the server goes before the workspace whose
    // backends it was given, and the workspace before this fixture's hold on the store.
    qv::app::Workspace workspace_;
    std::unique_ptr<qv::app::Server> server_;
    std::uint16_t port_ = 0;
    std::uint16_t storage_port_ = 0;
    std::thread thread_;
    asio::io_context ioc_;
};

}  // namespace qv::testing
