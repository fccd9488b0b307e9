// Accounts, sessions and teams end to end through the real server: sign-up with the mailed
// code, sign-in, session renewal and its reuse detection, sign-out, refused credentials, the
// team access rules, and live updates delivered to team members only.
#include <gtest/gtest.h>

#include "support/live_server.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
using qv::testing::Answer;
using qv::testing::Browser;

namespace {

// Drives the server's GraphQL endpoint and websocket as several people at once, each a Browser
// holding its own cookies. A call made with a Browser sends those cookies and takes in the ones
// that come back, while a null Browser stands for a stranger. Copying a Browser copies its
// session, which is how the tests replay old tokens or swap a single cookie. Steps that later
// checks depend on use ASSERT and the behaviour under test mostly uses EXPECT. Order matters
// within a test, because codes, refresh tokens and invitation links are each used up by their
// first success.
class AccountsServerTest : public qv::testing::LiveServerTest {};

// Serves mainly as a probe of the access token: it answers without an error when the token is
// accepted and otherwise with the refusal text. It also returns the caller's own deviceId, which
// the invitation test reads.
constexpr const char* kGetUser = "{getUser{id email deviceId}}";

// The checks made before the code is entered need the account still unverified, and the wrong code
// has to be tried before the right one, since success uses the code up.
TEST_F(AccountsServerTest, SignUpThenMailedCodeSignsIn) {
    auto created = sign_up("ada@example.com");
    ASSERT_EQ(created.error(), "");
    EXPECT_TRUE(created.body["data"]["setUserBasic"]["token"].is_null());
    EXPECT_TRUE(created.set_cookies.empty()) << "no session before the address is proven";
    // Asked in capitals on purpose: the address was registered in lower case, so the lookup has to
    // ignore case to find it.
    EXPECT_EQ(gql(nullptr, "{checkEmail(email:\"ADA@example.com\")}").body["data"]["checkEmail"], "Pending Authentication");
    EXPECT_EQ(sign_up("ada@example.com").error(), "Email already in use");
    EXPECT_EQ(gql(nullptr, "mutation{login(email:\"ada@example.com\",password:\"correct horse\"){token}}").error(),
              "Account not verified");

    std::string mail = last_mail("ada@example.com");
    // The code is cut out of the mail text after this marker; the length check stops the test here
    // if the wording changes, rather than letting a bad code fail further down.
    std::string code = find(mail, "code is ");
    ASSERT_EQ(code.size(), 6U) << mail;
    EXPECT_NE(mail.find("/signup/verify?email=ada%40example.com&token="), std::string::npos);
    EXPECT_FALSE(std::filesystem::is_empty(dir_ / "outbox"));

    Browser browser;
    // Picks a guess that cannot equal the real code: a code of 000000 gives 000001, and every
    // other code gives 000000.
    std::string wrong = code == "000000" ? "000001" : "000000";
    EXPECT_EQ(gql(&browser, "query{verifyAccountCode(email:\"ada@example.com\",code:\"" + wrong + "\"){token}}").error(),
              "Invalid or expired code");
    // The same code still works after one wrong guess, and the answer both carries the token and
    // signs the browser in through its cookies.
    auto verified = gql(&browser, "query{verifyAccountCode(email:\"ada@example.com\",code:\"" + code + "\"){token user{id}}}");
    ASSERT_EQ(verified.error(), "");
    EXPECT_EQ(browser.user()["email"], "ada@example.com");
    EXPECT_EQ(browser.user()["id"], verified.body["data"]["verifyAccountCode"]["user"]["id"]);
    EXPECT_EQ(browser.user()["teamId"].get<std::string>().size(), 24U);
    EXPECT_EQ(browser.cookies["ws-access-token"], verified.body["data"]["verifyAccountCode"]["token"]);
    // Scripts must not read the two token cookies, while the client needs to read the user cookie.
    // A search result of npos means the attribute is absent, so NE demands HttpOnly and EQ forbids
    // it.
    EXPECT_NE(browser.attributes["refresh-token"].find("HttpOnly"), std::string::npos);
    EXPECT_NE(browser.attributes["access-token"].find("HttpOnly"), std::string::npos);
    EXPECT_EQ(browser.attributes["user"].find("HttpOnly"), std::string::npos);
    EXPECT_NE(browser.attributes["user"].find("Path=/; SameSite=Lax"), std::string::npos);
    EXPECT_EQ(browser.attributes["user"].find("Secure"), std::string::npos) << "the web address is plain http";

    EXPECT_EQ(gql(&browser, kGetUser).body["data"]["getUser"]["email"], "ada@example.com");
    // A correct code sent a second time gets its own message, distinct from the one for a wrong
    // code.
    EXPECT_EQ(gql(nullptr, "query{verifyAccountCode(email:\"ada@example.com\",code:\"" + code + "\"){token}}").error(), "Link used");
}

// After five wrong guesses even the correct code is refused, with the same text a wrong one gets,
// so the answer does not reveal that the guess was right.
TEST_F(AccountsServerTest, CodeDiesAfterFiveWrongAttempts) {
    ASSERT_EQ(sign_up("bo@example.com").error(), "");
    std::string code = find(last_mail("bo@example.com"), "code is ");
    std::string wrong = code == "000000" ? "000001" : "000000";
    // The answers are not checked here; what counts is the number of failures they leave behind
    // for the call after the loop.
    for (int i = 0; i < 5; ++i) {
        gql(nullptr, "query{verifyAccountCode(email:\"bo@example.com\",code:\"" + wrong + "\"){token}}");
    }
    EXPECT_EQ(gql(nullptr, "query{verifyAccountCode(email:\"bo@example.com\",code:\"" + code + "\"){token}}").error(),
              "Invalid or expired code");
    // A new code works again.
    ASSERT_EQ(gql(nullptr, "mutation{resendEmail(email:\"bo@example.com\")}").error(), "");
    // The mail has to be read again, because the resend replaces the dead code and the variable
    // still holds the old one.
    code = find(last_mail("bo@example.com"), "code is ");
    EXPECT_EQ(gql(nullptr, "query{verifyAccountCode(email:\"bo@example.com\",code:\"" + code + "\"){token}}").error(), "");
}

TEST_F(AccountsServerTest, SignInMessagesAreTheOnesTheClientReads) {
    person("cy@example.com");
    struct Case { const char* email; const char* password; const char* error; };
    for (const Case& c : {Case{"nobody@example.com", "whatever1", "No such user found"},
                          Case{"cy@example.com", "wrong password", "Invalid password"},
                          Case{" CY@example.com ", "correct horse", ""}}) {
        // A new browser for each case, so that a user cookie found below can only come from this
        // sign-in: one is expected after success, none after a refusal.
        Browser browser;
        auto answer = gql(&browser, "mutation L($e:String!,$p:String){login(email:$e,password:$p){token user{id team{url}}}}",
                          {{"e", c.email}, {"p", c.password}});
        EXPECT_EQ(answer.error(), c.error) << c.email;
        EXPECT_EQ(browser.cookies.count("user"), std::string(c.error).empty() ? 1U : 0U) << c.email;
    }
}

TEST_F(AccountsServerTest, RefreshRotatesAndReuseEndsTheFamily) {
    Browser browser = person("di@example.com");
    // The copy must be made before the renewal, because the renewal overwrites the refresh token
    // in the original browser.
    Browser stolen = browser;  // a copy of the cookies taken before the renewal
    constexpr const char* kRefresh = "mutation{refreshToken{token}}";
    ASSERT_EQ(gql(&browser, kRefresh).error(), "");
    EXPECT_NE(browser.cookies["refresh-token"], stolen.cookies["refresh-token"]);
    EXPECT_EQ(gql(&browser, kGetUser).error(), "");

    // Replayed later than another tab renewing at the same moment could explain.
    sql("UPDATE refresh_tokens SET used_unix = used_unix - 60 WHERE used_unix IS NOT NULL", {});
    // The copy presents the refresh token that the renewal above has already used, now marked as
    // used a minute earlier than it really was.
    auto replay = gql(&stolen, kRefresh);
    EXPECT_EQ(replay.error(), "Invalid refresh token");
    EXPECT_EQ(stolen.cookies.count("user"), 0U) << "the user cookie is expired with the refusal";
    // The reuse ended the family: the legitimate holder's newer token is refused too.
    EXPECT_EQ(gql(&browser, kRefresh).error(), "Invalid refresh token");
    // With no cookies at all the refusal reads the same as for a reused token.
    Browser none;
    EXPECT_EQ(gql(&none, kRefresh).error(), "Invalid refresh token");
}

TEST_F(AccountsServerTest, LogoutEndsTheSession) {
    Browser browser = person("ed@example.com");
    // Logging out empties the original browser, so the copy is what shows that the session ended
    // on the server and not merely in the cookies.
    Browser copy = browser;
    ASSERT_EQ(gql(&browser, "mutation{logout}").error(), "");
    EXPECT_TRUE(browser.cookies.empty());
    EXPECT_EQ(gql(&copy, "mutation{refreshToken{token}}").error(), "Invalid refresh token");
}

TEST_F(AccountsServerTest, MissingExpiredAndForgedAccessTokens) {
    Browser browser = person("fi@example.com");
    std::string user = id_of(browser);
    std::string team = team_of(browser);

    // Carries only the user cookie, so the client would take the person for signed in although no
    // access token is sent.
    Browser signed_out;
    signed_out.cookies["user"] = browser.cookies["user"];
    auto missing = gql(&signed_out, kGetUser);
    EXPECT_EQ(missing.error(), "No access token");
    EXPECT_EQ(signed_out.cookies.count("user"), 0U) << "else the client bounces between /signin and /";

    // The real session id is taken from the issued token, so the expired and wrong-key tokens
    // below name a live session and are refused for their one defect alone.
    std::string session = qv::accounts::check_access_token(key_, browser.cookies["access-token"], qv::accounts::unix_now()).claims.session_id;
    ASSERT_FALSE(session.empty());
    struct Case { const char* name; std::string token; };
    // Each token but the garbage one departs from a valid one in a single respect: expiry one
    // second in the past, a different signing key, the session left out, or another session's id.
    // The others expire 600 seconds ahead, so age cannot be the cause of their refusal.
    for (const Case& c : {Case{"expired", qv::accounts::issue_access_token(key_, {user, team, qv::accounts::unix_now() - 1, session})},
                          Case{"other key", qv::accounts::issue_access_token(std::string(64, 'a'), {user, team, qv::accounts::unix_now() + 600, session})},
                          Case{"no session", qv::accounts::issue_access_token(key_, {user, team, qv::accounts::unix_now() + 600})},
                          Case{"someone else's session", qv::accounts::issue_access_token(key_, {user, team, qv::accounts::unix_now() + 600, "s-other"})},
                          Case{"garbage", "not.a-token"}}) {
        // Only the access token is replaced, and on a copy, so cookies changed by one refusal do
        // not carry over into the next case.
        Browser b = browser;
        b.cookies["access-token"] = c.token;
        EXPECT_EQ(gql(&b, kGetUser).error(), "Token expired or invalid") << c.name;
        auto ws = socket({{"authorization", "Bearer " + c.token}, {"user", browser.cookies["user"]}});
        // Reads until the connection reports an error, because the close code is known only once
        // the server's close frame has been read.
        beast::error_code ec;
        while (!ec) read(*ws, ec);
        EXPECT_EQ(ws->reason().code, 4403) << c.name;
    }
    // The expired token is renewed with the refresh token.
    Browser b = browser;
    // The refresh token is still unused, as the cases above only made ordinary calls. An expired
    // access token must not block the renewal, or nobody could return after a pause.
    b.cookies["access-token"] = qv::accounts::issue_access_token(key_, {user, team, qv::accounts::unix_now() - 1, session});
    ASSERT_EQ(gql(&b, "mutation{refreshToken{token}}").error(), "");
    EXPECT_EQ(gql(&b, kGetUser).error(), "");
}

TEST_F(AccountsServerTest, InvitedAccountIsCompletedOnlyWithTheMailedToken) {
    Browser owner = person("gus@example.com");
    ASSERT_EQ(gql(&owner, "mutation{addUserTeam(email:\"hal@example.com\"){id}}").error(), "");
    std::string token = find(last_mail("hal@example.com"), "/signup/user/u/");
    ASSERT_FALSE(token.empty());
    auto invitee = gql(&owner, "{getUsers{id email isAuth}}").body["data"]["getUsers"];
    // Stays empty when the invited account is not listed, and the assertion below then stops the
    // test before the id is used in queries.
    std::string hal_id;
    for (const auto& u : invitee) if (u["email"] == "hal@example.com") hal_id = u["id"];
    ASSERT_FALSE(hal_id.empty());

    EXPECT_EQ(gql(nullptr, "{checkEmail(email:\"hal@example.com\")}").body["data"]["checkEmail"], "Pending Registration");
    // The account's id is visible to teammates, so it must not open the invitation; only the token
    // from the mail does.
    EXPECT_TRUE(gql(nullptr, "{getUserBasic(id:\"" + hal_id + "\"){email}}").body["data"]["getUserBasic"].is_null());
    EXPECT_EQ(gql(nullptr, "{getUserBasic(id:\"" + token + "\"){email}}").body["data"]["getUserBasic"]["email"], "hal@example.com");

    constexpr const char* kComplete =
        "mutation C($id:ID!,$e:String!){ediUserBasic(id:$id,firstname:\"Hal\",lastname:\"H\",email:$e,password:\"long enough\"){token}}";
    // Two refused attempts come first, by account id and then with another address. The success
    // after them shows that neither used up the token.
    EXPECT_EQ(gql(nullptr, kComplete, {{"id", hal_id}, {"e", "hal@example.com"}}).error(), "Invalid or expired link");
    EXPECT_EQ(gql(nullptr, kComplete, {{"id", token}, {"e", "other@example.com"}}).error(), "Email does not match the invitation");
    Browser hal;
    ASSERT_EQ(gql(&hal, kComplete, {{"id", token}, {"e", "hal@example.com"}}).error(), "");
    EXPECT_EQ(team_of(hal), team_of(owner));
    EXPECT_EQ(gql(nullptr, kComplete, {{"id", token}, {"e", "hal@example.com"}}).error(), "Invalid or expired link");
    EXPECT_TRUE(gql(nullptr, "{getUserBasic(id:\"" + token + "\"){email}}").body["data"]["getUserBasic"].is_null());

    // Only a signed-in caller learns whose an address is; a stranger gets the status.
    EXPECT_EQ(gql(nullptr, "{checkEmail(email:\"hal@example.com\")}").body["data"]["checkEmail"], "Registered");
    // The field is a string that itself holds JSON when the caller is signed in, hence the second
    // parse.
    auto details = json::parse(gql(&owner, "{checkEmail(email:\"hal@example.com\")}").body["data"]["checkEmail"].get<std::string>());
    EXPECT_EQ(details["id"], hal_id);
    // Another member's device token and settings stay private.
    ASSERT_EQ(gql(&hal, "mutation{setIdbrowser(token:\"device-1\")}").error(), "");
    auto users = gql(&owner, "{getUsers{id deviceId settings{name}}}").body["data"]["getUsers"];
    ASSERT_EQ(users.size(), 2U);
    for (const auto& u : users) {
        // Hal has just stored a device id, so null on his row means hidden rather than unset.
        // Settings are checked on his row only, skipping the owner's own.
        EXPECT_TRUE(u["deviceId"].is_null());
        if (u["id"] != hal_id) continue;
        EXPECT_TRUE(u["settings"].is_null());
    }
    EXPECT_EQ(gql(&hal, kGetUser).body["data"]["getUser"]["deviceId"], "device-1");
}

TEST_F(AccountsServerTest, CrossTeamAttemptsAreRefused) {
    Browser alice = person("alice@example.com");
    Browser mallory = person("mallory@example.com");
    ASSERT_EQ(gql(&alice, "mutation{addUserTeam(email:\"member@example.com\"){id}}").error(), "");
    Browser member;
    // Completing the invitation makes this person a real member of Alice's team, so the cases
    // cover both an outsider and a member who is not the author.
    ASSERT_EQ(gql(&member, "mutation C($id:ID!){ediUserBasic(id:$id,firstname:\"M\",lastname:\"M\",email:\"member@example.com\",password:\"long enough\"){token}}",
                  {{"id", find(last_mail("member@example.com"), "/signup/user/u/")}}).error(), "");
    std::string a = team_of(alice);
    std::string m = team_of(mallory);
    std::string alice_id = id_of(alice);
    std::string member_id = id_of(member);
    ASSERT_EQ(gql(&alice, "mutation{updateTeam(team:\"" + a + "\",name:\"Alpha\"){name}}").error(), "");

    struct Case { const char* who; Browser* caller; std::string query; };
    // The queries are built from ids read above, and each case points at a local browser. Mallory
    // tries Alice's team from outside; the member tries what is reserved to its author.
    const std::vector<Case> cases = {
        {"rename another team", &mallory, "mutation{updateTeam(team:\"" + a + "\",name:\"Owned\"){id}}"},
        {"switch into another team", &mallory, "mutation{updateTeam(team:\"" + a + "\",user:\"" + id_of(mallory) + "\"){id}}"},
        {"switch someone else", &mallory, "mutation{updateTeam(team:\"" + m + "\",user:\"" + alice_id + "\"){id}}"},
        {"kick from another team", &mallory, "mutation{removeUserTeam(team:\"" + a + "\",user:\"" + alice_id + "\"){id}}"},
        {"leave another team", &mallory, "mutation{leaveTeam(team:\"" + a + "\"){id}}"},
        {"configure another team", &mallory, "mutation{configureWorkspace(team:\"" + a + "\",onboarding:{role:\"x\"}){id}}"},
        {"edit another user", &mallory, "mutation{ediUser(id:\"" + alice_id + "\",firstname:\"X\"){id}}"},
        {"another user's language", &mallory, "mutation{ediUserLanguage(id:\"" + alice_id + "\",language:\"fr\"){id}}"},
        {"add a stranger by id", &mallory, "mutation{addUserTeam(id:\"" + alice_id + "\"){id}}"},
        {"member changes the address", &member, "mutation{updateTeam(team:\"" + a + "\",url:\"mine\"){id}}"},
        {"member flips a switch", &member, "mutation{updateTeam(team:\"" + a + "\",brainMention:true){id}}"},
        {"member kicks the author", &member, "mutation{updateTeam(team:\"" + a + "\",kick:\"" + alice_id + "\"){id}}"},
        {"member removes the author", &member, "mutation{removeUserTeam(team:\"" + a + "\",user:\"" + alice_id + "\"){id}}"},
        {"role grants nothing", &member, "mutation{updateTeam(team:\"" + a + "\",url:\"mine\"){id}}"},
    };
    // Must run before the loop, so that the member's attempts are made while carrying the role
    // text "owner".
    ASSERT_EQ(gql(&member, "mutation{ediUser(id:\"" + member_id + "\",role:\"owner\"){role}}").error(), "");
    for (const auto& c : cases) {
        EXPECT_EQ(gql(c.caller, c.query).error(), "Not allowed") << c.who;
    }
    // A refusal text alone would not show that nothing was written, so the team is read back:
    // name, address, switch and both members must be as before.
    auto team = gql(&alice, "{getTeam{name url brainMention users{id}}}").body["data"]["getTeam"];
    EXPECT_EQ(team["name"], "Alpha");
    EXPECT_EQ(team["url"], "app");
    EXPECT_EQ(team["brainMention"], false);
    EXPECT_EQ(team["users"].size(), 2U);
    EXPECT_EQ(gql(&mallory, "{getUsers{id}}").body["data"]["getUsers"].size(), 1U);
}

TEST_F(AccountsServerTest, TeamAddressMustBeADnsLabel) {
    Browser alice = person("ann@example.com");
    std::string a = team_of(alice);
    // The 64 letters are one more than the 63 a DNS label may have. The other values cover an
    // underscore, a hyphen at either end, a dot, a blank and the empty string.
    for (const std::string& url : std::vector<std::string>{"Bad_Label", "-edge", "edge-", "a.b", "x y", std::string(64, 'a'), ""}) {
        EXPECT_EQ(gql(&alice, "mutation U($u:String){updateTeam(team:\"" + a + "\",url:$u){url}}", {{"u", url}}).error(),
                  "Invalid url") << url;
    }
    EXPECT_EQ(gql(&alice, "mutation{updateTeam(team:\"" + a + "\",url:\"my-team-2\"){url}}").body["data"]["updateTeam"]["url"],
              "my-team-2");
    Browser other = person("bob@example.com");
    // Addresses are unique across teams, so a valid one held by someone else's team is refused
    // with its own message.
    EXPECT_EQ(gql(&other, "mutation{updateTeam(team:\"" + team_of(other) + "\",url:\"my-team-2\"){url}}").error(), "Url already taken");
}

TEST_F(AccountsServerTest, TeamSwitchNeedsMembershipAndRenewsCookies) {
    Browser alice = person("amy@example.com");
    std::string first = team_of(alice);
    auto created = gql(&alice, "mutation{setTeam(name:\"Second\"){id}}");
    std::string second = created.body["data"]["setTeam"]["id"];
    // Passing a user turns updateTeam into a switch of the current team. The result is checked
    // twice, in the browser's view and in the server's answer.
    ASSERT_EQ(gql(&alice, "mutation{updateTeam(team:\"" + second + "\",user:\"" + id_of(alice) + "\"){id}}").error(), "");
    EXPECT_EQ(team_of(alice), second);
    EXPECT_EQ(gql(&alice, "{getTeam{id}}").body["data"]["getTeam"]["id"], second);
    // Leaving the current team falls back to the one that remains, and that one then cannot be
    // left.
    ASSERT_EQ(gql(&alice, "mutation{leaveTeam(team:\"" + second + "\"){id}}").error(), "");
    EXPECT_EQ(team_of(alice), first);
    EXPECT_EQ(gql(&alice, "mutation{leaveTeam(team:\"" + first + "\"){id}}").error(), "You cannot leave your last team");
}

TEST_F(AccountsServerTest, SubUserReachesTeamMembersOnly) {
    Browser alice = person("ali@example.com");
    Browser mallory = person("mal@example.com");
    std::string a = team_of(alice);
    std::string m = team_of(mallory);

    // Opens two subscriptions on one socket, one for the given team and one named "own" for the
    // caller's own team, so the id on a delivery tells which of them produced it.
    auto subscribe = [&](Browser& b, const char* id, const std::string& team) {
        auto ws = socket(signed_in_payload(b));
        beast::error_code ec;
        EXPECT_EQ(read(*ws, ec), R"({"type":"connection_ack"})");
        for (auto [sub, t] : {std::pair{id, team}, std::pair{"own", team_of(b)}}) {
            ws->write(asio::buffer(json{{"id", sub}, {"type", "subscribe"},
                                        {"payload", {{"query", "subscription($t:ID!){subUser(team:$t){id firstname deviceId}}"},
                                                     {"variables", {{"t", t}}}}}}.dump()));
        }
        return ws;
    };
    auto alice_ws = subscribe(alice, "a", a);
    auto mallory_ws = subscribe(mallory, "spy", a);  // asks for a team she is not in
    // Subscriptions are registered by the time a round trip on the socket has finished.
    for (auto* ws : {alice_ws.get(), mallory_ws.get()}) {
        // The pong must be the very next message, which also shows that neither subscribing nor
        // asking for a foreign team produced a message of its own.
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
        beast::error_code ec;
        EXPECT_EQ(read(*ws, ec), R"({"type":"pong"})");
    }

    // Alice's change goes first on purpose: were it delivered to Mallory, it would be the first
    // thing on her socket, under the id "spy".
    ASSERT_EQ(gql(&alice, "mutation{ediUser(id:\"" + id_of(alice) + "\",firstname:\"Alicia\"){id}}").error(), "");
    ASSERT_EQ(gql(&mallory, "mutation{ediUser(id:\"" + id_of(mallory) + "\",firstname:\"Mal\"){id}}").error(), "");

    beast::error_code ec;
    auto first_for_alice = json::parse(read(*alice_ws, ec));
    EXPECT_EQ(first_for_alice["payload"]["data"]["subUser"]["firstname"], "Alicia");
    // Mallory's first message is her own change: Alice's change never reached her.
    auto first_for_mallory = json::parse(read(*mallory_ws, ec));
    EXPECT_EQ(first_for_mallory["id"], "own");
    EXPECT_EQ(first_for_mallory["payload"]["data"]["subUser"]["firstname"], "Mal");
    // Guards the test itself: if both people shared a team, the separation checked above would
    // mean nothing.
    EXPECT_NE(m, a);
}

}  // namespace
