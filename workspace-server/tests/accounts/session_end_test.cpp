// Ending a sign-in ends its access everywhere at once, not when its token runs out: the old
// access cookie is refused over HTTP, the session's open GraphQL socket is closed with the code
// the client acts on, and the collaboration service both hears of it and is refused when it
// asks again for the connection. One table over the ways a sign-in stops counting.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "accounts/session_authenticator.h"
#include "support/live_server.h"

namespace {

using qv::testing::Browser;
using qv::testing::WsStream;

constexpr const char* kGetUser = "{getUser{id email}}";
constexpr const char* kPassword = "correct horse";

class SessionEndTest : public qv::testing::LiveServerTest {
protected:
    void SetUp() override {
        LiveServerTest::SetUp();
        std::ifstream in(dir_ / "secrets" / "collab-shared-secret");
        std::getline(in, secret_);
        ASSERT_GE(secret_.size(), 32U);
    }

    // The collaboration service's feed of access changes, open and acknowledged.
    std::unique_ptr<WsStream> access_feed() {
        auto ws = std::make_unique<WsStream>(ioc_);
        ws->next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        ws->set_option(websocket::stream_base::decorator(
            [secret = secret_](websocket::request_type& req) { req.set(bhttp::field::authorization, "Bearer " + secret); }));
        ws->handshake("localhost", "/api/internal/collab/access");
        EXPECT_EQ(json::parse(qv::testing::read_frame(*ws)), json({{"type", "ready"}}));
        return ws;
    }
    // The first announcement about `user` (others may come first: each case signs people up).
    static bool announced(WsStream& feed, const std::string& user) {
        for (;;) {
            beast::error_code ec;
            auto frame = qv::testing::read_frame(feed, ec);
            if (ec) return false;
            auto message = json::parse(frame);
            if (message["type"] == "access" && message["user"] == user) return true;
        }
    }

    // What the internal authorize call says now about a collaboration connection that was
    // admitted with `token`.
    std::string collab_access(const std::string& token) {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/api/internal/collab/authorize", 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::content_type, "application/json");
        req.set(bhttp::field::authorization, "Bearer " + secret_);
        req.body() = json{{"token", token}, {"room", "temp"}, {"recheck", true}}.dump();
        req.prepare_payload();
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        return json::parse(res.body()).value("access", "<none>");
    }

    // A GraphQL socket signed in as `b`, acknowledged.
    std::unique_ptr<websocket::stream<tcp::socket>> signed_in_socket(Browser& b) {
        auto ws = socket(signed_in_payload(b));
        EXPECT_EQ(json::parse(qv::testing::read_frame(*ws))["type"], "connection_ack");
        return ws;
    }

    Browser sign_in(const std::string& email, const std::string& password = kPassword) {
        Browser b;
        EXPECT_EQ(gql(&b, "mutation L($e:String!,$p:String){login(email:$e,password:$p){token}}", {{"e", email}, {"p", password}}).error(), "");
        return b;
    }

    std::string secret_;
};

struct People {
    Browser& victim;  // the sign-in that stops counting
    Browser& owner;   // the author of the team the victim's token names
    std::string email;
    std::string team;
};

TEST_F(SessionEndTest, EndingASignInEndsItsHttpSocketAndCollaborationAccess) {
    struct Case {
        const char* name;
        std::function<void(People&)> end;
        int close_code;
        std::string collab;  // what a re-check of its collaboration connection answers
    };
    const Case cases[] = {
        {"signing out", [this](People& p) { ASSERT_EQ(gql(&p.victim, "mutation{logout}").error(), ""); }, 4401,
         "unauthenticated"},
        {"password changed on another device",
         [this](People& p) {
             Browser other = sign_in(p.email);
             ASSERT_EQ(gql(&other, "mutation E($id:ID!){ediUser(id:$id,password:\"a new password\",currentPassword:\"correct horse\"){id}}", {{"id", id_of(other)}}).error(), "");
             EXPECT_EQ(gql(&other, kGetUser).error(), "") << "the device that changed it stays signed in";
         },
         4401, "unauthenticated"},
        {"password reset by mail",
         [this](People& p) {
             ASSERT_EQ(gql(nullptr, "mutation F($e:String!){forgotPassword(email:$e)}", {{"e", p.email}}).error(), "");
             std::string token = find(last_mail(p.email), "&token=");
             ASSERT_FALSE(token.empty());
             ASSERT_EQ(gql(nullptr, "mutation U($e:String!,$t:String!){updatePassword(email:$e,password:\"a new password\",token:$t){token}}",
                             {{"e", p.email}, {"t", token}})
                           .error(),
                       "");
         },
         4401, "unauthenticated"},
        {"account removed", [this](People& p) { ASSERT_EQ(gql(&p.victim, "mutation{removeAccount(password:\"correct horse\")}").error(), ""); }, 4401,
         "unauthenticated"},
        {"refresh token replayed",
         [this](People& p) {
             Browser copy = p.victim;  // someone kept the refresh token
             ASSERT_EQ(gql(&p.victim, "mutation{refreshToken{token}}").error(), "");
             ASSERT_EQ(gql(&p.victim, "mutation{refreshToken{token}}").error(), "");
             EXPECT_EQ(gql(&copy, "mutation{refreshToken{token}}").error(), "Invalid refresh token");
         },
         4401, "unauthenticated"},
        {"removed from the team by its author",
         [this](People& p) {
             ASSERT_EQ(gql(&p.owner, "mutation R($t:ID!,$u:ID!){removeUserTeam(team:$t,user:$u){id}}", {{"t", p.team}, {"u", id_of(p.victim)}})
                           .error(),
                       "");
         },
         4403, "forbidden"},
        {"kicked through the team's settings",
         [this](People& p) {
             ASSERT_EQ(gql(&p.owner, "mutation K($t:ID!,$u:ID!){updateTeam(team:$t,kick:$u){id}}", {{"t", p.team}, {"u", id_of(p.victim)}})
                           .error(),
                       "");
         },
         4403, "forbidden"},
        {"left the team",
         [this](People& p) {
             Browser self = p.victim;  // the socket below keeps the token from before
             ASSERT_EQ(gql(&self, "mutation L($t:ID!){leaveTeam(team:$t){id}}", {{"t", p.team}}).error(), "");
         },
         4403, "forbidden"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        std::string email = "victim" + std::to_string(n) + "@example.com";
        Browser owner = person("owner" + std::to_string(n) + "@example.com");
        Browser victim = person(email);
        // The victim works in the owner's team, and their token names it.
        std::string team = team_of(owner);
        join(victim, team);
        ASSERT_EQ(gql(&victim, "mutation{refreshToken{token}}").error(), "");
        ASSERT_EQ(team_of(victim), team);
        Browser before = victim;
        const std::string token = before.cookies["access-token"];
        ASSERT_EQ(gql(&before, kGetUser).error(), "");
        ASSERT_EQ(collab_access(token), "granted");
        auto feed = access_feed();
        auto socket = signed_in_socket(victim);
        auto bystander = signed_in_socket(owner);

        People people{victim, owner, email, team};
        c.end(people);
        if (::testing::Test::HasFatalFailure()) return;

        Browser old = before;
        EXPECT_EQ(gql(&old, kGetUser).error(), "Token expired or invalid") << "the old access cookie still works";
        auto ending = qv::testing::read_to_close(*socket);
        EXPECT_EQ(ending.close_code, c.close_code);
        if (c.close_code == 4401) {
            EXPECT_EQ(socket->reason().reason, "Token expired or invalid") << "the client renews on this text";
        }
        EXPECT_TRUE(announced(*feed, id_of(before)));
        EXPECT_EQ(collab_access(token), c.collab);
        // Nobody else's connection is touched.
        bystander->write(asio::buffer(std::string(R"({"type":"ping"})")));
        EXPECT_EQ(json::parse(qv::testing::read_frame(*bystander))["type"], "pong");

        if (c.close_code == 4401) {
            Browser renewing = before;
            EXPECT_EQ(gql(&renewing, "mutation{refreshToken{token}}").error(), "Invalid refresh token");
        } else {
            // The session goes on in the teams the person still has.
            Browser renewing = before;
            ASSERT_EQ(gql(&renewing, "mutation{refreshToken{token}}").error(), "");
            EXPECT_NE(team_of(renewing), team);
            EXPECT_EQ(gql(&renewing, kGetUser).error(), "");
            signed_in_socket(renewing);
        }
    }
}

// A socket keeps the identity it was opened with, so each of its operations asks again: past
// the token's expiry the answer is "ended" (the client renews on it), and a sign-in that ended
// or lost its team is caught even where no announcement reached the socket.
TEST_F(SessionEndTest, SocketOperationsAskAgainAboutTheirToken) {
    Browser b = person("late@example.com");
    auto claims = qv::accounts::check_access_token(key_, b.cookies["access-token"], qv::accounts::unix_now()).claims;
    qv::accounts::SessionAuthenticator sessions(key_, store_.get());
    qv::graphql::Viewer viewer{claims.user_id, claims.team_id, claims.session_id, claims.expires_at};
    EXPECT_EQ(sessions.standing(viewer), qv::app::ViewerStanding::live);

    auto expired = viewer;
    expired.expires_at = qv::accounts::unix_now();
    EXPECT_EQ(sessions.standing(expired), qv::app::ViewerStanding::ended);

    Browser stranger = person("stranger@example.com");
    auto other_team = viewer;
    other_team.team_id = team_of(stranger);
    EXPECT_EQ(sessions.standing(other_team), qv::app::ViewerStanding::lost_access);

    sql("UPDATE session_families SET revoked_at = 'now' WHERE id = ?1", {claims.session_id});
    EXPECT_EQ(sessions.standing(viewer), qv::app::ViewerStanding::ended);
}

}  // namespace
