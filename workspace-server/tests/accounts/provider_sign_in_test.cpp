// Sign-in with a provider's ID token (loginGoogle, loginApple) against the real server: only a
// token the provider's verifier accepts names a person, and an invitation carried by the
// sign-in admits the person only where their address was invited.
#include <gtest/gtest.h>
#include <sodium.h>

#include "accounts/access_token.h"
#include "accounts/crypto.h"
#include "accounts/identity_provider.h"
#include "support/live_server.h"

using nlohmann::json;
using qv::accounts::LocalIdentityProvider;
using qv::accounts::ProviderIdentity;
using qv::testing::Browser;

namespace {

// Only the token is required. With p, i and u left out, the same mutation serves a plain sign-in;
// with them it carries an invitation.
constexpr const char* kLoginGoogle =
    "mutation G($t:String!,$p:ID,$i:ID,$u:ID){loginGoogle(token:$t,project:$p,invited:$i,updated:$u){token isNew user{id email team{id}}}}";
constexpr const char* kLoginApple = "mutation A($t:String!){loginApple(token:$t){token isNew user{id email}}}";

// A token in the local provider's form with any header and claims, signed under `key`.
std::string crafted(const std::string& key, const json& header, const json& claims) {
    // The signature comes from sign() whatever the header says, so a header naming another
    // algorithm still carries a signature made under key.
    std::string part = qv::accounts::base64url_encode(header.dump()) + "." + qv::accounts::base64url_encode(claims.dump());
    return part + "." + qv::accounts::sign(key, part);
}

// Works on its own copy, so one set of claims can serve several cases. Members of patch replace
// those of base, and a null would remove one.
json patched(json base, const json& patch) {
    base.merge_patch(patch);
    return base;
}

TEST(LocalIdentityProvider, AcceptsOnlyItsOwnLiveTokens) {
    // libsodium returns 0 when first set up, 1 when it already was and -1 on failure.
    ASSERT_GE(sodium_init(), 0);
    const std::string session_key(64, 's');
    LocalIdentityProvider google("google", session_key);
    LocalIdentityProvider apple("apple", session_key);
    LocalIdentityProvider other_server("google", std::string(64, 'o'));
    const std::int64_t now = qv::accounts::unix_now();
    const ProviderIdentity grace{"google", "", "Grace@Example.com", "Grace", "Hopper"};
    // This has to equal the key the provider derives from its session key. If the two drifted
    // apart, the cases crafted under it would be refused for their signature and stop testing the
    // header and the claims.
    const std::string key = qv::accounts::sign(session_key, "local-identity-provider");
    const json header{{"alg", "HS256"}, {"typ", "JWT"}};
    // The baseline for the crafted cases: each patched one changes a single claim, so its refusal
    // points to that claim.
    json claims{{"iss", qv::accounts::kLocalIssuer}, {"aud", "google"}, {"sub", "g1"}, {"email", "eve@example.com"},
                {"email_verified", true}, {"iat", now}, {"exp", now + 60}};
    std::string good = google.issue(grace, now, 60);
    // Keeps the header and signature of the good token and puts other claims between them: h.p.s
    // becomes h.q.s, where s was made over h.p.
    std::string payload_swapped = good.substr(0, good.find('.') + 1) +
                                  qv::accounts::base64url_encode(json(claims).dump()) + good.substr(good.rfind('.'));

    auto accepted = google.verify(good);
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->email, "grace@example.com");
    EXPECT_EQ(accepted->provider, "google");
    EXPECT_EQ(accepted->firstname, "Grace");

    struct Case {
        const char* what;
        std::string token;
    };
    // The first token ran from now - 120 for 60 seconds and so ended a minute ago. The second ends
    // at now + 10800, so it is its start in the future, not its end, that speaks against it.
    const Case refused[] = {
        {"expired", google.issue(grace, now - 120, 60)},
        {"issued in the future", google.issue(grace, now + 3600, 7200)},
        {"meant for Apple", apple.issue(grace, now, 60)},
        {"signed by another server", other_server.issue(grace, now, 60)},
        {"claims swapped under the old signature", payload_swapped},
        {"alg none without signature",
         qv::accounts::base64url_encode(R"({"alg":"none","typ":"JWT"})") + "." + qv::accounts::base64url_encode(claims.dump()) + "."},
        {"alg none, signed", crafted(key, {{"alg", "none"}}, claims)},
        {"signed with the session key itself", crafted(session_key, header, claims)},
        {"unverified address", crafted(key, header, patched(claims, {{"email_verified", false}}))},
        {"another issuer", crafted(key, header, patched(claims, {{"iss", "https://accounts.google.com"}}))},
        {"no subject", crafted(key, header, patched(claims, {{"sub", ""}}))},
        {"not an address", crafted(key, header, patched(claims, {{"email", "eve"}}))},
        {"an access token", qv::accounts::issue_access_token(session_key, {"u", "t", now + 60})},
        {"empty", ""},
        {"four parts", good + ".x"},
        {"garbage", "not.a.token"},
    };
    // Every token goes to the Google verifier, including the one issued for Apple. Only the
    // refusal is checked here; OnlyAVerifiedTokenSignsIn checks messages through the API.
    for (const auto& c : refused) EXPECT_FALSE(google.verify(c.token)) << c.what;
}

class ProviderSignInTest : public qv::testing::LiveServerTest {
protected:
    void configure(qv::Settings& settings) override { settings.oauth_local_provider = true; }

    std::string google_token(const std::string& email, std::int64_t issued_at = qv::accounts::unix_now()) {
        return workspace_.accounts->local_provider("google")->issue({"google", "", email, "Gus", "Gill"}, issued_at, 300);
    }
    // The names in invitation are the mutation's variables: p for the space, i for the inviter, u
    // for the token from the mailed link. The sign-in token is added to a copy.
    qv::testing::Answer google(Browser* browser, const std::string& token, const json& invitation = json::object()) {
        json variables = invitation;
        variables["t"] = token;
        return gql(browser, kLoginGoogle, variables);
    }
    // Reads the table directly. A result of -1 means there is no membership row, which keeps it
    // apart from a row whose is_auth is 0; the tests expect 1 for someone admitted.
    int space_member(const std::string& space, const std::string& user) {
        auto db = store_->connection();
        auto q = (*db)->prepare("SELECT is_auth FROM project_members WHERE project_id = ?1 AND user_id = ?2");
        q->bind(1, space).bind(2, user);
        return q->step() ? static_cast<int>(q->integer(0)) : -1;
    }
    // Ann's team with a shared space, and the single-use link of an account made for `invitee`.
    struct Inviting {
        Browser ann;
        std::string space;
        std::string link_token;
    };
    // The invitation is to Ann's team, not to the space, which is created with an empty user list.
    // The link's token is taken from the mail to the invitee, so that is read after addUserTeam.
    Inviting ann_invites(const std::string& invitee) {
        Inviting out{person("ann@example.com"), {}, {}};
        out.space = gql(&out.ann, "mutation{setProject(name:\"Launch\",users:[]){id}}").body["data"]["setProject"]["id"];
        auto invited = gql(&out.ann, "mutation M($e:String){addUserTeam(email:$e){id}}", {{"e", invitee}});
        EXPECT_EQ(invited.error(), "");
        out.link_token = find(last_mail(invitee), "/signup/user/u/");
        EXPECT_FALSE(out.link_token.empty());
        return out;
    }
};

// The refused tokens are tried before the good one, so isNew being true afterwards also shows that
// none of them created Gus's account.
TEST_F(ProviderSignInTest, OnlyAVerifiedTokenSignsIn) {
    const auto now = qv::accounts::unix_now();
    auto* google_provider = workspace_.accounts->local_provider("google");
    auto* apple_provider = workspace_.accounts->local_provider("apple");
    ASSERT_NE(google_provider, nullptr);
    std::string token = google_token("gus@example.com");
    struct Case {
        const char* what;
        const char* mutation;
        std::string token;
        std::string error;
    };
    // The forged token keeps its header, claims and both dots and gets AAAA as its signature. The
    // expired one was issued an hour ago for 300 seconds, and its message differs from that of the
    // others.
    const Case cases[] = {
        {"expired", kLoginGoogle, google_token("gus@example.com", now - 3600), "Sign-in token expired"},
        {"forged signature", kLoginGoogle, token.substr(0, token.rfind('.') + 1) + "AAAA", "Invalid sign-in token"},
        {"made by another server", kLoginGoogle,
         LocalIdentityProvider("google", std::string(64, 'x')).issue({"google", "", "gus@example.com", "", ""}, now, 300),
         "Invalid sign-in token"},
        {"Google's token sent to Apple", kLoginApple, token, "Invalid sign-in token"},
        {"Apple's token sent to Google", kLoginGoogle, apple_provider->issue({"apple", "", "gus@example.com", "", ""}, now, 300),
         "Invalid sign-in token"},
        {"an address instead of a token", kLoginGoogle, "gus@example.com", "Invalid sign-in token"},
    };
    for (const auto& c : cases) {
        Browser browser;
        auto answer = gql(&browser, c.mutation, {{"t", c.token}});
        EXPECT_EQ(answer.error(), c.error) << c.what;
        EXPECT_TRUE(answer.set_cookies.empty()) << c.what;
    }

    Browser browser;
    auto first = google(&browser, token);
    ASSERT_EQ(first.error(), "");
    auto result = first.body["data"]["loginGoogle"];
    EXPECT_EQ(result["user"]["email"], "gus@example.com");
    EXPECT_TRUE(result["isNew"].get<bool>());
    EXPECT_EQ(browser.user()["email"], "gus@example.com");
    EXPECT_EQ(browser.user()["teamId"], result["user"]["team"]["id"]);
    EXPECT_EQ(gql(&browser, "{getUser{email login}}").body["data"]["getUser"]["login"], "google");

    Browser later;
    // The same address in capitals, from a fresh browser: the account is found regardless of case,
    // not created again.
    auto second = google(&later, google_token("GUS@example.com"));
    EXPECT_FALSE(second.body["data"]["loginGoogle"]["isNew"].get<bool>());
    EXPECT_EQ(second.body["data"]["loginGoogle"]["user"]["id"], result["user"]["id"]);
}

class NoProviderTest : public ProviderSignInTest {
protected:
    void configure(qv::Settings& /*settings*/) override {}
};

TEST_F(NoProviderTest, WithoutAProviderNothingIsAccepted) {
    // A server without the stand-in has no verifier: even a token that would hold is refused.
    EXPECT_EQ(workspace_.accounts->local_provider("google"), nullptr);
    std::string token = LocalIdentityProvider("google", key_).issue({"google", "", "gus@example.com", "", ""}, qv::accounts::unix_now(), 300);
    Browser browser;
    // The message is not the one for an invalid token, which shows that the sign-in is refused for
    // want of a provider and not because of the token.
    EXPECT_EQ(google(&browser, token).error(), "This sign-in is not available on this server");
    EXPECT_TRUE(browser.cookies.empty());
}

// Tries the invitation three ways: with the link but another address, without the link, and with
// the link and the invited address. Only the last may lead into Ann's team and space.
TEST_F(ProviderSignInTest, InvitationAdmitsOnlyTheInvitedAddress) {
    auto inviting = ann_invites("bob@example.com");
    const std::string ann_id = id_of(inviting.ann);
    const json invitation{{"p", inviting.space}, {"i", ann_id}, {"u", inviting.link_token}};

    // Someone else holding Bob's link and the space's address: refused, or admitted nowhere.
    Browser carol;
    EXPECT_EQ(google(&carol, google_token("carol@example.com"), invitation).error(), "Email does not match the invitation");
    EXPECT_TRUE(carol.cookies.empty());
    Browser eve;
    // Without the link's token Eve's sign-in is not refused for her address; it succeeds but
    // leaves her outside the team and the space.
    ASSERT_EQ(google(&eve, google_token("eve@example.com"), {{"p", inviting.space}, {"i", ann_id}}).error(), "");
    EXPECT_NE(team_of(eve), team_of(inviting.ann));
    EXPECT_EQ(space_member(inviting.space, id_of(eve)), -1);

    Browser bob;
    auto answer = google(&bob, google_token("bob@example.com"), invitation);
    ASSERT_EQ(answer.error(), "");
    // Bob counts as new although inviting him already made an account, because nobody had claimed
    // it yet.
    EXPECT_TRUE(answer.body["data"]["loginGoogle"]["isNew"].get<bool>());
    EXPECT_EQ(team_of(bob), team_of(inviting.ann));
    EXPECT_EQ(space_member(inviting.space, id_of(bob)), 1);
    // The link to complete the account is spent: nobody can put a password on it now.
    EXPECT_TRUE(gql(nullptr, "query Q($id:ID!){getUserBasic(id:$id){email}}", {{"id", inviting.link_token}})
                    .body["data"]["getUserBasic"].is_null());
    auto completed = gql(nullptr, "mutation E($id:ID!){ediUserBasic(id:$id,firstname:\"B\",lastname:\"B\",email:\"bob@example.com\",password:\"mallory-was-here\"){token}}",
                         {{"id", inviting.link_token}});
    EXPECT_NE(completed.error(), "");
}

// Logging in with a space in the variables must add only someone of the team that owns it. The
// outsider logs in first; Dan then has to be invited to the team before his login, or he would be
// an outsider too.
TEST_F(ProviderSignInTest, PasswordLoginJoinsAnInvitedSpaceOfItsTeam) {
    auto inviting = ann_invites("bob@example.com");
    Browser outsider = person("olga@example.com");
    // Expects the login itself to work in either case: a space the person may not join is passed
    // over, not reported as an error. The password has to be the one person() registers.
    auto login = [&](const std::string& email) {
        Browser b;
        auto answer = gql(&b, "mutation L($e:String!,$p:ID){login(email:$e,password:\"correct horse\",project:$p){token}}",
                          {{"e", email}, {"p", inviting.space}});
        EXPECT_EQ(answer.error(), "") << email;
        return b;
    };
    login("olga@example.com");
    EXPECT_EQ(space_member(inviting.space, id_of(outsider)), -1) << "not in Ann's team";
    // A teammate joins by signing in from the space's invitation page.
    auto dan = person("dan@example.com");
    ASSERT_EQ(gql(&inviting.ann, "mutation M($e:String){addUserTeam(email:$e){id}}", {{"e", "dan@example.com"}}).error(), "");
    auto signed_in = login("dan@example.com");
    EXPECT_EQ(space_member(inviting.space, id_of(dan)), 1);
    EXPECT_EQ(team_of(signed_in), team_of(inviting.ann));
}

TEST_F(ProviderSignInTest, SignUpFromAnInvitationJoinsOnceTheInvitedAddressIsProven) {
    auto inviting = ann_invites("bob@example.com");
    const std::string ann_id = id_of(inviting.ann);
    // Sends the space and the inviter but not the link's token, so only the typed address ties the
    // caller to the invitation, and that is not proven yet.
    auto sign_up_from_invitation = [&](const std::string& email) {
        auto answer = gql(nullptr, "mutation S($e:String,$p:ID,$i:ID){setUserBasic(firstname:\"N\",lastname:\"N\",email:$e,"
                                   "password:\"correct horse\",project:$p,invited:$i){user{id}}}",
                          {{"e", email}, {"p", inviting.space}, {"i", ann_id}});
        EXPECT_EQ(answer.error(), "") << email;
    };
    // Takes the code from the latest mail to the address, so it must run after that address has
    // signed up. The returned browser is the one that verified.
    auto verify = [&](const std::string& email) {
        Browser b;
        auto answer = gql(&b, "query V($e:String!,$c:String!){verifyAccountCode(email:$e,code:$c){token}}",
                          {{"e", email}, {"c", find(last_mail(email), "code is ")}});
        EXPECT_EQ(answer.error(), "") << email;
        return b;
    };
    // Bob, invited to Ann's team, registers from the space's invitation page instead of the link.
    sign_up_from_invitation("bob@example.com");
    auto bob_id = value("SELECT id FROM users WHERE email = ?1", "bob@example.com");
    EXPECT_EQ(space_member(inviting.space, bob_id), -1) << "nothing before the address is proven";
    Browser bob = verify("bob@example.com");
    EXPECT_EQ(team_of(bob), team_of(inviting.ann));
    EXPECT_EQ(space_member(inviting.space, bob_id), 1);
    // Anyone else with the same page gets an account of their own, and nothing of Ann's.
    sign_up_from_invitation("eve@example.com");
    Browser eve = verify("eve@example.com");
    EXPECT_NE(team_of(eve), team_of(inviting.ann));
    EXPECT_EQ(space_member(inviting.space, id_of(eve)), -1);
    // Signing in from the invitation of a team that invited an existing account accepts it.
    Browser dan;
    // Dan first signs in without an invitation, so he already has an account when Ann invites him.
    // The second sign-in, with the space and the inviter, is what brings him into her team.
    ASSERT_EQ(google(&dan, google_token("dan@example.com")).error(), "");
    ASSERT_EQ(gql(&inviting.ann, "mutation M($e:String){addUserTeam(email:$e){id}}", {{"e", "dan@example.com"}}).error(), "");
    auto joined = google(&dan, google_token("dan@example.com"), {{"p", inviting.space}, {"i", ann_id}});
    ASSERT_EQ(joined.error(), "");
    EXPECT_EQ(team_of(dan), team_of(inviting.ann));
    EXPECT_EQ(space_member(inviting.space, id_of(dan)), 1);
}

TEST_F(ProviderSignInTest, TheStandInOpensOnlyAccountsNothingElseProtects) {
    // The stand-in believes any address typed into it, so it must not open an account that a
    // password or another provider protects, verified or not.
    person("pam@example.com");
    ASSERT_EQ(sign_up("una@example.com", "someone-elses").error(), "");
    Browser apple_user;
    ASSERT_EQ(gql(&apple_user, kLoginApple,
                  {{"t", workspace_.accounts->local_provider("apple")->issue({"apple", "", "abe@example.com", "", ""},
                                                                             qv::accounts::unix_now(), 300)}})
                  .error(),
              "");
    Browser own;
    ASSERT_EQ(google(&own, google_token("gil@example.com")).error(), "");
    ASSERT_EQ(gql(&own, "mutation M($e:String){addUserTeam(email:$e){id}}", {{"e", "ida@example.com"}}).error(), "");
    struct Case {
        const char* email;
        bool opens;
    };
    const Case cases[] = {
        {"pam@example.com", false},  // verified, with a password
        {"una@example.com", false},  // registered with a password, not verified yet
        {"abe@example.com", false},  // made through the other provider
        {"gil@example.com", true},   // made through this stand-in
        {"ida@example.com", true},   // made in advance by an invitation, not claimed yet
        {"new@example.com", true},   // nobody's yet
    };
    // Opening means no error and an access cookie; refusal means an error and no such cookie. Each
    // case has its own browser, so the cookie can only come from this sign-in.
    for (const auto& c : cases) {
        Browser browser;
        auto answer = google(&browser, google_token(c.email));
        EXPECT_EQ(answer.error().empty(), c.opens) << c.email << ": " << answer.error();
        EXPECT_EQ(browser.cookies.count("ws-access-token"), c.opens ? 1U : 0U) << c.email;
    }
    // The refused password still opens its own account.
    Browser pam;
    EXPECT_EQ(gql(&pam, "mutation{login(email:\"pam@example.com\",password:\"correct horse\"){token}}").error(), "");
}

}  // namespace
