// Team invitations of people who already have an account: an open invitation grants nothing
// until its owner accepts it, declining removes it, nobody answers for someone else, and the
// invitee learns of it live without seeing the team's members.
#include <gtest/gtest.h>

#include "support/live_server.h"

using nlohmann::json;
using qv::testing::Browser;

namespace {

constexpr const char* kTeams = "{getTeams{id name users{id} invited{id} author{id} onboarding{role}}}";

class TeamInvitationTest : public qv::testing::LiveServerTest {
protected:
    void SetUp() override {
        LiveServerTest::SetUp();
        ann = person("ann@example.com");
        bob = person("bob@example.com");
        team = team_of(ann);
        ASSERT_EQ(gql(&ann, "mutation{updateTeam(team:\"" + team + "\",name:\"Acme\"){id}}").error(), "");
        ASSERT_EQ(gql(&ann, "mutation{setProject(name:\"Launch\",users:[]){id}}").error(), "");
    }
    void invite_bob() {
        ASSERT_EQ(gql(&ann, "mutation{addUserTeam(email:\"bob@example.com\"){id}}").error(), "");
    }
    // The team as `who` finds it in their team list; null when it is not there.
    json listed(Browser& who) {
        json teams = gql(&who, kTeams).body["data"]["getTeams"];
        for (const auto& t : teams) {
            if (t["id"] == team) return t;
        }
        return nullptr;
    }
    std::string answer(Browser& who, const std::string& type, const std::string& user) {
        return gql(&who, "mutation U($t:ID!,$u:ID,$y:String){updateTeam(team:$t,user:$u,type:$y){id}}",
                   {{"t", team}, {"u", user}, {"y", type}}).error();
    }
    std::vector<std::string> ids(const json& list) {
        std::vector<std::string> out;
        for (const auto& u : list) out.push_back(u["id"]);
        return out;
    }
    Browser ann;
    Browser bob;
    std::string team;
};

TEST_F(TeamInvitationTest, AnOpenInvitationShowsTheTeamAndGrantsNothing) {
    const std::string bob_team = team_of(bob);
    invite_bob();
    EXPECT_NE(last_mail("bob@example.com").find("accept or decline"), std::string::npos);

    // Bob sees that Acme invited him, and nothing of who is in it.
    json seen = listed(bob);
    ASSERT_TRUE(seen.is_object());
    EXPECT_EQ(seen["name"], "Acme");
    EXPECT_EQ(seen["users"], json::array());
    EXPECT_EQ(ids(seen["invited"]), std::vector<std::string>{id_of(bob)});
    EXPECT_TRUE(seen["author"].is_null());
    EXPECT_TRUE(seen["onboarding"].is_null());
    // Ann's team lists him as invited, not as a member.
    json own = listed(ann);
    EXPECT_EQ(ids(own["users"]), std::vector<std::string>{id_of(ann)});
    EXPECT_EQ(own["invited"].size(), 2U);

    struct Case { const char* what; std::string query; };
    const Case refused[] = {
        {"switch into it", "mutation{updateTeam(team:\"" + team + "\",user:\"" + id_of(bob) + "\"){id}}"},
        {"rename it", "mutation{updateTeam(team:\"" + team + "\",name:\"Mine\"){id}}"},
        {"configure it", "mutation{configureWorkspace(team:\"" + team + "\",onboarding:{role:\"x\"}){id}}"},
        {"remove its author", "mutation{removeUserTeam(team:\"" + team + "\",user:\"" + id_of(ann) + "\"){id}}"},
    };
    for (const auto& c : refused) EXPECT_EQ(gql(&bob, c.query).error(), "Not allowed") << c.what;
    // Nor can Ann put him in a space before he has joined.
    EXPECT_NE(gql(&ann, "mutation U($u:[ID!]){setProject(name:\"Shared\",users:$u){id}}", {{"u", {id_of(bob)}}}).error(), "");
    EXPECT_EQ(team_of(bob), bob_team);
    EXPECT_EQ(gql(&bob, "{getTeam{id}}").body["data"]["getTeam"]["id"], bob_team);
    // His lists stay those of his own team: Ann's space is not among them.
    json spaces = gql(&bob, "{getProjects{name}}").body["data"]["getProjects"];
    for (const auto& space : spaces) {
        EXPECT_NE(space["name"], "Launch");
    }
}

TEST_F(TeamInvitationTest, AcceptingMovesIntoTheTeam) {
    invite_bob();
    ASSERT_EQ(answer(bob, "accept", id_of(bob)), "");
    EXPECT_EQ(team_of(bob), team);  // the cookies name the new team at once
    EXPECT_EQ(gql(&bob, "{getTeam{id}}").body["data"]["getTeam"]["id"], team);
    json own = listed(ann);
    EXPECT_EQ(ids(own["users"]), (std::vector<std::string>{id_of(ann), id_of(bob)}));
    // Now a member, he may be added to spaces; a second accept changes nothing.
    EXPECT_EQ(gql(&ann, "mutation U($u:[ID!]){setProject(name:\"Shared\",users:$u){id}}", {{"u", {id_of(bob)}}}).error(), "");
    EXPECT_EQ(answer(bob, "accept", id_of(bob)), "");
    EXPECT_EQ(answer(bob, "decline", id_of(bob)), "Not allowed");
}

TEST_F(TeamInvitationTest, DecliningRemovesTheInvitation) {
    struct Case { const char* how; std::string mutation; };
    const Case ways[] = {
        {"leaveTeam", "mutation{leaveTeam(team:\"" + team + "\"){id}}"},
        {"updateTeam decline", "mutation{updateTeam(team:\"" + team + "\",type:\"decline\"){id}}"},
    };
    for (const auto& way : ways) {
        invite_bob();
        const std::string bob_team = team_of(bob);
        ASSERT_EQ(gql(&bob, way.mutation).error(), "") << way.how;
        EXPECT_TRUE(listed(bob).is_null()) << way.how;
        EXPECT_EQ(listed(ann)["invited"].size(), 1U) << way.how;
        EXPECT_EQ(team_of(bob), bob_team) << way.how;
        EXPECT_EQ(answer(bob, "accept", id_of(bob)), "Not allowed") << way.how;
    }
}

TEST_F(TeamInvitationTest, OnlyTheInvitedPersonAnswers) {
    Browser carol = person("carol@example.com");
    invite_bob();
    struct Case { const char* what; Browser* who; std::string type; std::string user; };
    const Case refused[] = {
        {"a stranger accepts", &carol, "accept", id_of(carol)},
        {"a stranger accepts for Bob", &carol, "accept", id_of(bob)},
        {"a stranger declines for Bob", &carol, "decline", id_of(bob)},
        {"the author declines her own team", &ann, "decline", id_of(ann)},
        {"Bob accepts for Carol", &bob, "accept", id_of(carol)},
    };
    for (const auto& c : refused) EXPECT_EQ(answer(*c.who, c.type, c.user), "Not allowed") << c.what;
    EXPECT_TRUE(listed(carol).is_null());
    EXPECT_TRUE(listed(bob).is_object()) << "still open";
    // Adding by id opens an invitation too, rather than making the person a member.
    Browser dan = person("dan@example.com");
    ASSERT_EQ(gql(&dan, "mutation{addUserTeam(email:\"ann@example.com\"){id}}").error(), "");
    ASSERT_EQ(gql(&ann, "mutation{updateTeam(team:\"" + team_of(dan) + "\",type:\"accept\"){id}}").error(), "");
    ASSERT_EQ(gql(&ann, "mutation{updateTeam(team:\"" + team + "\",user:\"" + id_of(ann) + "\"){id}}").error(), "");
    ASSERT_EQ(gql(&ann, "mutation{addUserTeam(id:\"" + id_of(dan) + "\"){id}}").error(), "");
    EXPECT_EQ(ids(listed(ann)["users"]), std::vector<std::string>{id_of(ann)});
    EXPECT_TRUE(listed(dan).is_object());
}

TEST_F(TeamInvitationTest, TheInviteeLearnsLiveAndSeesNoMembers) {
    Browser carol = person("carol@example.com");
    auto subscribe = [&](Browser& b) {
        auto ws = socket(signed_in_payload(b));
        beast::error_code ec;
        EXPECT_EQ(read(*ws, ec), R"({"type":"connection_ack"})");
        ws->write(asio::buffer(json{{"id", "t"}, {"type", "subscribe"},
                                    {"payload", {{"query", "subscription($u:ID!){subTeam(user:$u){id name users{id email} invited{id}}}"},
                                                 {"variables", {{"u", id_of(b)}}}}}}.dump()));
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
        EXPECT_EQ(read(*ws, ec), R"({"type":"pong"})");
        return ws;
    };
    auto bob_ws = subscribe(bob);
    auto carol_ws = subscribe(carol);
    invite_bob();
    beast::error_code ec;
    auto invited = json::parse(read(*bob_ws, ec))["payload"]["data"]["subTeam"];
    EXPECT_EQ(invited["id"], team);
    EXPECT_EQ(invited["name"], "Acme");
    EXPECT_EQ(invited["users"], json::array());
    EXPECT_EQ(ids(invited["invited"]), std::vector<std::string>{id_of(bob)});

    ASSERT_EQ(answer(bob, "accept", id_of(bob)), "");
    auto joined = json::parse(read(*bob_ws, ec))["payload"]["data"]["subTeam"];
    EXPECT_EQ(ids(joined["users"]), (std::vector<std::string>{id_of(ann), id_of(bob)}));

    // Carol's first delivery is about her own team: Ann's invitation never reached her.
    ASSERT_EQ(gql(&carol, "mutation{updateTeam(team:\"" + team_of(carol) + "\",name:\"Carol's\"){id}}").error(), "");
    EXPECT_EQ(json::parse(read(*carol_ws, ec))["payload"]["data"]["subTeam"]["name"], "Carol's");
}

}  // namespace
