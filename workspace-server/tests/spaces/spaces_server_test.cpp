// Spaces through the real server: the personal space, creation defaults, per-member sidebar
// order, leaving, refusals across teams and to non-members, and live delivery to the members
// a change concerns (a removed member included, without themselves).
#include "spaces/spaces_fixture.h"

namespace {
using qv::testing::Browser;
using nlohmann::json;

// Adds nothing to SpacesTest. TEST_F takes the suite name from the class, so these tests need a
// class of their own.
class SpacesServerTest : public qv::testing::SpacesTest {};

TEST_F(SpacesServerTest, SignUpAndNewTeamEachGiveThePersonalSpaceOnly) {
    Browser alice = person("alice@example.com");
    auto mine = projects(alice);
    ASSERT_EQ(mine.size(), 1U);
    EXPECT_EQ(mine[0]["isPersonal"], true);
    EXPECT_EQ(mine[0]["users"].size(), 1U);
    EXPECT_EQ(mine[0]["users"][0]["id"], id_of(alice));

    // A teammate's personal space is theirs alone.
    Browser bob = teammate(alice, "bob@example.com");
    // Bob joining the team must not add his personal space to Alice's list.
    EXPECT_EQ(projects(alice).size(), 1U);
    auto bobs = projects(bob);
    ASSERT_EQ(bobs.size(), 1U);
    EXPECT_NE(bobs[0]["id"], mine[0]["id"]);

    std::string second = gql(&alice, "mutation{setTeam(name:\"Second\"){id}}").body["data"]["setTeam"]["id"];
    // getProjects takes no team argument, so Alice is switched to the new team before her spaces
    // are listed again. The list then holds one personal space with a different id, and the first
    // team's space is not in it.
    ASSERT_EQ(gql(&alice, "mutation{updateTeam(team:\"" + second + "\",user:\"" + id_of(alice) + "\"){id}}").error(), "");
    auto there = projects(alice);
    ASSERT_EQ(there.size(), 1U);
    EXPECT_EQ(there[0]["isPersonal"], true);
    EXPECT_NE(there[0]["id"], mine[0]["id"]);
}

TEST_F(SpacesServerTest, NewSpaceHasCreatorKeyDefaultStatesAndComesLast) {
    Browser alice = person("alice@example.com");
    // The name has spaces around it and the member list is empty. The name must come back trimmed,
    // and the creator must be added without being named.
    auto created = gql(&alice, "mutation{setProject(name:\"  Marketing \",users:[]){id name key position isPersonal users{id}}}");
    ASSERT_EQ(created.error(), "");
    auto space = created.body["data"]["setProject"];
    EXPECT_EQ(space["name"], "Marketing");
    // The key is the first three letters of the trimmed name in capitals: "Marketing" gives "MAR".
    EXPECT_EQ(space["key"], "MAR");
    EXPECT_EQ(space["isPersonal"], false);
    ASSERT_EQ(space["users"].size(), 1U);
    EXPECT_EQ(space["users"][0]["id"], id_of(alice));
    std::vector<std::string> values;
    for (const auto& s : states(alice, space["id"])) values.push_back(s["value"]);
    // Only the first and last default states are fixed here. The size check guards front() and
    // back(), which are undefined on an empty vector.
    ASSERT_GE(values.size(), 2U);
    EXPECT_EQ(values.front(), "Backlog");
    EXPECT_EQ(values.back(), "Completed");

    // Keys stay unique in the team; positions keep growing by 100.
    auto again = gql(&alice, "mutation{setProject(name:\"Marketing\"){key position}}").body["data"]["setProject"];
    // The same name would give "MAR" again, so the second space needs a different key, still of
    // three characters.
    EXPECT_EQ(again["key"].get<std::string>().size(), 3U);
    EXPECT_NE(again["key"], "MAR");
    EXPECT_DOUBLE_EQ(again["position"].get<double>(), space["position"].get<double>() + 100);

    // Empty and spaces-only names are both tried, on creation and on rename, so the two paths must
    // apply the same rule.
    for (const char* blank : {"", "   "}) {
        EXPECT_EQ(gql(&alice, "mutation S($n:String!){setProject(name:$n){id}}", {{"n", blank}}).error(), "Enter a space name");
        EXPECT_EQ(gql(&alice, "mutation S($id:ID!,$n:String){ediProject(id:$id,name:$n){id}}", {{"id", space["id"]}, {"n", blank}}).error(),
                  "Enter a space name");
    }
}

TEST_F(SpacesServerTest, SidebarOrderIsEachMembersOwn) {
    Browser alice = person("alice@example.com");
    Browser bob = teammate(alice, "bob@example.com");
    std::string a = space(alice, "Alpha", {id_of(bob)});
    std::string b = space(alice, "Beta", {id_of(bob)});
    // Leaves out the personal space, so only the order of the two shared spaces is compared.
    auto order = [&](Browser& who) {
        std::vector<std::string> names;
        for (const auto& p : projects(who)) {
            if (!p["isPersonal"].get<bool>()) names.push_back(p["name"]);
        }
        return names;
    };
    EXPECT_EQ(order(alice), (std::vector<std::string>{"Alpha", "Beta"}));
    // A negative position is accepted and puts Beta ahead of Alpha for Alice. Bob's order is
    // unchanged, so the position is kept per member and not on the space.
    ASSERT_EQ(gql(&alice, "mutation P($p:ID!){updateSpacePosition(project:$p,position:-50)}", {{"p", b}}).error(), "");
    EXPECT_EQ(order(alice), (std::vector<std::string>{"Beta", "Alpha"}));
    EXPECT_EQ(order(bob), (std::vector<std::string>{"Alpha", "Beta"}));
    (void)a;
}

TEST_F(SpacesServerTest, LeavingRefusesThePersonalSpaceAndDeletesAnEmptySpace) {
    Browser alice = person("alice@example.com");
    Browser bob = teammate(alice, "bob@example.com");
    // Read before any other space exists, so index 0 can only be the personal one.
    std::string personal = projects(alice)[0]["id"];
    EXPECT_EQ(gql(&alice, "mutation D($p:ID!){delProject(project:$p){id}}", {{"p", personal}}).error(),
              "You cannot leave your personal space");
    // A personal space cannot be shared either: adding Bob to its member list is refused.
    EXPECT_EQ(gql(&alice, "mutation E($id:ID!,$u:[ID]){ediProject(id:$id,users:$u){id}}",
                  {{"id", personal}, {"u", {id_of(alice), id_of(bob)}}}).error(), "Not allowed");

    std::string shared = space(alice, "Shared", {id_of(bob)});
    ASSERT_EQ(gql(&alice, "mutation D($p:ID!){delProject(project:$p){id}}", {{"p", shared}}).error(), "");
    EXPECT_EQ(projects(alice).size(), 1U);
    // Bob still has his personal space and Shared, so Alice leaving took away only her own
    // membership.
    EXPECT_EQ(projects(bob).size(), 2U);
    EXPECT_EQ(column_of("SELECT deleted_at FROM projects WHERE id = ?1", shared), "<null>");
    ASSERT_EQ(gql(&bob, "mutation D($p:ID!){delProject(project:$p){id}}", {{"p", shared}}).error(), "");
    // The last member leaving sets deleted_at but keeps the row: column_of would also give
    // "<null>" for a missing row, and this check would then fail.
    EXPECT_NE(column_of("SELECT deleted_at FROM projects WHERE id = ?1", shared), "<null>");
    EXPECT_EQ(projects(bob).size(), 1U);
}

TEST_F(SpacesServerTest, RemovedMemberHearsOfTheSpaceWithoutThemselves) {
    Browser alice = person("alice@example.com");
    Browser bob = teammate(alice, "bob@example.com");
    Browser carol = teammate(alice, "carol@example.com");
    Browser mallory = person("mallory@example.com");
    std::string shared = space(alice, "Shared", {id_of(bob)});
    constexpr const char* kSub = "subscription{subProject{id name position users{id}}}";
    // The sockets open after Shared is created, so the first event each one can carry comes from a
    // later change.
    auto bob_ws = subscribed(bob, kSub);
    auto carol_ws = subscribed(carol, kSub);
    auto mallory_ws = subscribed(mallory, kSub);

    // `users` replaces the whole member list, so sending Alice alone is what removes Bob.
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!,$u:[ID]){ediProject(id:$id,users:$u){id}}",
                  {{"id", shared}, {"u", {id_of(alice)}}}).error(), "");
    auto event = next_event(*bob_ws)["payload"]["data"]["subProject"];
    EXPECT_EQ(event["id"], shared);
    // Bob gets the event although he is no longer a member, and the list in it is without him,
    // which is how his side can tell that he was removed.
    ASSERT_EQ(event["users"].size(), 1U);
    EXPECT_EQ(event["users"][0]["id"], id_of(alice));

    // Neither a teammate outside the space nor another team hears of it: their first event is
    // the space of their own that follows.
    std::string carols = space(carol, "Carol's");
    // Reading this event also empties Carol's queue, so the next one she reads is about being
    // added to Shared.
    EXPECT_EQ(next_event(*carol_ws)["payload"]["data"]["subProject"]["id"], carols);
    std::string mallorys = space(mallory, "Mallory's");
    EXPECT_EQ(next_event(*mallory_ws)["payload"]["data"]["subProject"]["id"], mallorys);

    // A new member hears of the space with their own position.
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!,$u:[ID]){ediProject(id:$id,users:$u){id}}",
                  {{"id", shared}, {"u", {id_of(alice), id_of(carol)}}}).error(), "");
    auto added = next_event(*carol_ws)["payload"]["data"]["subProject"];
    EXPECT_EQ(added["id"], shared);
    // Stays 0 when the space is missing from Carol's list, so the EXPECT_GT below catches that
    // case before the positions are compared.
    double listed = 0;
    for (const auto& p : projects(carol)) {
        if (p["id"] == shared) listed = p["position"].get<double>();
    }
    EXPECT_GT(listed, 0);
    // Positions are per member, so the event must carry the one that Carol's own list shows.
    EXPECT_DOUBLE_EQ(added["position"].get<double>(), listed);
}

TEST_F(SpacesServerTest, TemplateSpacesNeverListAsWorkingSpaces) {
    Browser alice = person("alice@example.com");
    Browser bob = teammate(alice, "bob@example.com");
    auto hidden = gql(&alice, "mutation{setProject(name:\"Flow\",type:\"template\"){id}}");
    ASSERT_EQ(hidden.error(), "");
    std::string working = space(alice, "Working", {id_of(bob)});
    // "Flow" is missing even for Alice, who created it, and the personal space comes after the
    // working one.
    EXPECT_EQ(project_names(alice), (std::vector<std::string>{"Working", "Personal"}));

    // Putting a working space into a template turns it into a template space, so it must leave the
    // sidebars of Alice and Bob alike.
    auto saved = gql(&alice, "mutation T($s:[ID]){setTemplate(name:\"Flow\",type:\"space\",spaces:$s){id spaces{id}}}",
                     {{"s", {working}}});
    ASSERT_EQ(saved.error(), "");
    EXPECT_EQ(project_names(alice), (std::vector<std::string>{"Personal"}));
    EXPECT_EQ(project_names(bob), (std::vector<std::string>{"Personal"}));
    // The template and its workflow are the team's.
    auto templates = gql(&bob, "{getTemplates{id name type spaces{id}}}").body["data"]["getTemplates"];
    ASSERT_EQ(templates.size(), 1U);
    EXPECT_EQ(templates[0]["spaces"][0]["id"], working);
    // The space is no longer listed, but its id still works: Bob can read its four default states.
    EXPECT_EQ(states(bob, working).size(), 4U);
    EXPECT_EQ(gql(&alice, "mutation{setProject(name:\"X\",type:\"archive\"){id}}").error(), "Unknown space type");
}

// Sidebars hear of working spaces only: a template space is never delivered, and a working
// space taken into a template arrives once more, as deleted, so it leaves every sidebar.
TEST_F(SpacesServerTest, SubProjectNeverCarriesTemplateSpaces) {
    Browser alice = person("alice@example.com");
    Browser bob = teammate(alice, "bob@example.com");
    auto bob_ws = subscribed(bob, "subscription{subProject{id name deletedAt}}");
    auto next_space = [&] { return next_event(*bob_ws)["payload"]["data"]["subProject"]; };

    // Bob is a member of this template space, so if he hears nothing, the reason is the type and
    // not missing membership.
    auto flow = gql(&alice, "mutation S($u:[ID!]){setProject(name:\"Flow\",type:\"template\",users:$u){id}}",
                    {{"u", {id_of(bob)}}});
    ASSERT_EQ(flow.error(), "");
    std::string flow_id = flow.body["data"]["setProject"]["id"];
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!){ediProject(id:$id,name:\"Flow 2\"){id}}", {{"id", flow_id}}).error(), "");
    std::string working = space(alice, "Working", {id_of(bob)});
    // The creation and the rename of Flow both came earlier. An event for either would be read
    // here in place of "Working".
    auto first = next_space();
    EXPECT_EQ(first["name"], "Working") << "the template space came first";
    EXPECT_TRUE(first["deletedAt"].is_null());

    ASSERT_EQ(gql(&alice, "mutation T($s:[ID]){setTemplate(name:\"Flow\",type:\"space\",spaces:$s){id}}",
                  {{"s", {working}}}).error(), "");
    auto withdrawn = next_space();
    EXPECT_EQ(withdrawn["id"], working);
    // The space is sent as deleted, where its creation event above had a null deletedAt.
    EXPECT_FALSE(withdrawn["deletedAt"].is_null());

    // Marking a space as a template's by its type withdraws it the same way; edits of the
    // template space afterwards stay silent.
    std::string marked = space(alice, "Marked", {id_of(bob)});
    // Takes the creation event off the socket, so the next read is the one caused by the type
    // change.
    EXPECT_EQ(next_space()["id"], marked);
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!){ediProject(id:$id,type:\"template\"){id}}", {{"id", marked}}).error(), "");
    auto marked_event = next_space();
    EXPECT_EQ(marked_event["id"], marked);
    EXPECT_FALSE(marked_event["deletedAt"].is_null());
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!){ediProject(id:$id,name:\"Renamed\"){id}}", {{"id", marked}}).error(), "");
    ASSERT_EQ(gql(&alice, "mutation E($id:ID!){ediProject(id:$id,name:\"Flow 3\"){id}}", {{"id", flow_id}}).error(), "");
    // Two renames of template spaces come before this. Creating "Last" gives next_space something
    // to return, so an unwanted event shows up as a wrong id and not as a read that never ends.
    std::string last = space(alice, "Last", {id_of(bob)});
    EXPECT_EQ(next_space()["id"], last) << "a template space came first";
    // Working and Marked are gone from Bob's list too, so it agrees with the events he received.
    EXPECT_EQ(project_names(bob), (std::vector<std::string>{"Last", "Personal"}));
}

}  // namespace
