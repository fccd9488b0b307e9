// A team keeps a visible name: creating or renaming it to nothing but blanks is refused and the
// stored name stays as it was.
#include <gtest/gtest.h>

#include "support/live_server.h"

namespace {

class TeamNameTest : public qv::testing::LiveServerTest {};

TEST_F(TeamNameTest, BlankNamesAreRefusedAndChangeNothing) {
    auto ann = person("ann@example.com");
    const std::string team = team_of(ann);
    ASSERT_EQ(gql(&ann, "mutation($t:ID!){updateTeam(team:$t,name:\"Acme\"){id}}", {{"t", team}}).error(), "");
    const std::string teams_before = value("SELECT COUNT(*) FROM teams WHERE ?1 = ?1", "");

    for (const char* blank : {"", "   ", "\t\n"}) {
        EXPECT_EQ(gql(&ann, "mutation($t:ID!,$n:String){updateTeam(team:$t,name:$n){id}}", {{"t", team}, {"n", blank}}).error(),
                  "Team name cannot be empty")
            << '"' << blank << '"';
        EXPECT_EQ(gql(&ann, "mutation($n:String){setTeam(name:$n){id}}", {{"n", blank}}).error(), "Team name cannot be empty")
            << '"' << blank << '"';
    }
    EXPECT_EQ(value("SELECT name FROM teams WHERE id = ?1", team), "Acme");
    EXPECT_EQ(value("SELECT COUNT(*) FROM teams WHERE ?1 = ?1", ""), teams_before);
    // A name with blanks around words is still a name.
    EXPECT_EQ(gql(&ann, "mutation($t:ID!){updateTeam(team:$t,name:\" Acme Labs \"){id}}", {{"t", team}}).error(), "");
}

}  // namespace
