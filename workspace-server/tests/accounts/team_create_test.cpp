// Creating a team moves its creator into it, with cookies naming the new team, while nobody
// else's current team moves.
#include <gtest/gtest.h>

#include "support/live_server.h"

namespace {

class TeamCreateTest : public qv::testing::LiveServerTest {};

TEST_F(TeamCreateTest, TheCreatorLandsInTheNewTeamAndOthersStayPut) {
    auto ann = person("ann@example.com");
    auto bob = person("bob@example.com");
    const std::string first = team_of(ann);
    const std::string bobs = team_of(bob);

    auto created = gql(&ann, "mutation{setTeam(name:\"Second\"){id users{id}}}");
    ASSERT_EQ(created.error(), "");
    const std::string second = created.body["data"]["setTeam"]["id"];
    ASSERT_NE(second, first);

    EXPECT_EQ(team_of(ann), second);
    EXPECT_EQ(gql(&ann, "{getTeam{id name}}").body["data"]["getTeam"]["id"], second);
    EXPECT_EQ(value("SELECT team_id FROM users WHERE id = ?1", id_of(ann)), second);
    // The first team is still one of hers to go back to.
    ASSERT_EQ(gql(&ann, "mutation($t:ID!,$u:ID){updateTeam(team:$t,user:$u){id}}", {{"t", first}, {"u", id_of(ann)}}).error(), "");
    EXPECT_EQ(gql(&ann, "{getTeam{id}}").body["data"]["getTeam"]["id"], first);

    EXPECT_EQ(team_of(bob), bobs);
    EXPECT_EQ(gql(&bob, "{getTeam{id}}").body["data"]["getTeam"]["id"], bobs);
}

}  // namespace
