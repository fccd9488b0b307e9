// Which stored objects a person may get read addresses for and record as files: those of the
// places they may read (their spaces, documents, tasks and chats), not everything of their team.
#include "files/files_fixture.h"

namespace qv::testing {
namespace {

class ObjectScopeTest : public FilesTest {
protected:
    std::string doc(const std::string& team, const std::string& project) {
        std::string id = qv::app::new_server_id();
        sql("INSERT INTO docs (id, team_id, project_id, title, created_at, updated_at) VALUES (?1, ?2, ?3, 'Doc', 'x', 'x')",
            {id, team, project});
        return id;
    }
    std::string privat(const std::string& team, const std::string& a, const std::string& b) {
        std::string id = qv::app::new_server_id();
        sql("INSERT INTO privats (id, team_id, pair_key, created_at, updated_at) VALUES (?1, ?2, ?3, 'x', 'x')", {id, team, a + ":" + b});
        sql("INSERT INTO privat_members (privat_id, user_id) VALUES (?1, ?2), (?1, ?3)", {id, a, b});
        return id;
    }
    // The read address of a stored address, or empty when refused.
    std::string read_address(Browser& b, const std::string& path) {
        auto answer = gql(&b, "query($u:String!){signedDownloadPublicURLDoc(url:$u)}", {{"u", "/" + path}});
        EXPECT_EQ(answer.error(), "");
        const auto& value = answer.body["data"]["signedDownloadPublicURLDoc"];
        return value.is_string() ? value.get<std::string>() : std::string();
    }
};

TEST_F(ObjectScopeTest, ObjectsAreReadAndRecordedOnlyByReadersOfTheirPlace) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    Browser eve = person("eve@example.com");  // another team
    const std::string team = team_of(ada);
    join(bob, team);
    const std::string mine = space(team, {id_of(ada), id_of(bob)});
    const std::string theirs = space(team, {id_of(bob)});  // same team, Ada is not a member
    const std::string my_doc = doc(team, mine);
    const std::string their_doc = doc(team, theirs);
    const std::string my_task = task(mine);
    const std::string their_task = task(theirs);
    const std::string our_chat = privat(team, id_of(ada), id_of(bob));
    Browser carl = person("carl@example.com");
    join(carl, team);
    const std::string bob_and_carl = privat(team, id_of(bob), id_of(carl));
    const std::string eve_space = space(team_of(eve), {id_of(eve)});
    // A file of Bob's space moved into Ada's: its object keeps the path of the space it left.
    const std::string moved = team + "/" + theirs + "/files/moved";
    const std::string moved_id = file(bob, {{"location", moved}, {"project", theirs}})["id"];
    sql("UPDATE files SET project_id = ?1 WHERE id = ?2", {mine, moved_id});
    // A file of Bob's space that stays there.
    const std::string kept = team + "/" + theirs + "/files/kept";
    file(bob, {{"location", kept}, {"project", theirs}});

    struct Case {
        std::string path;
        bool open;
    };
    const Case cases[] = {
        {team + "/" + mine + "/files/c", true},
        {team + "/" + mine + "/files/c_preview", true},
        {team + "/" + theirs + "/files/c", false},
        {team + "/" + theirs + "/files/c_preview", false},
        {kept, false},
        {moved, true},
        {moved + "_preview", true},
        {team_of(eve) + "/" + eve_space + "/files/c", false},
        {team + "/docs/" + mine + "/" + my_doc + "/c", true},
        {team + "/docs/" + mine + "/temp/c", true},
        {team + "/docs/" + theirs + "/" + their_doc + "/c", false},
        {team + "/docs/" + theirs + "/temp/c", false},
        {team + "/docs/" + theirs + "/" + my_doc + "/c", true},  // the document moved since
        {team + "/docs/" + mine + "/" + my_task + "/c", true},   // a task's description
        {team + "/docs/" + theirs + "/" + their_task + "/c", false},
        {team + "/projects/" + mine + "/c", true},
        {team + "/projects/" + theirs + "/c", false},
        {team + "/tasks/" + my_task + "/c", true},
        {team + "/tasks/" + their_task + "/c", false},
        {team + "/privates/" + our_chat + "/c", true},
        {team + "/privates/" + bob_and_carl + "/c", false},
        {team + "/chats/" + our_chat + "/c", true},
        {team + "/chats/" + mine + "/c", true},
        {team + "/chats/" + bob_and_carl + "/c", false},
        {team + "/meetingrooms/" + mine + "/c", false},
        {team + "/ai-files/c", false},
        {team + "/somewhere/else", false},
        {"public/" + team + "/covers/c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!read_address(ada, c.path).empty(), c.open) << c.path;
        auto recorded = set_file(ada, {{"location", c.path}, {"project", mine}});
        EXPECT_EQ(recorded.error(), c.open ? "" : "Invalid file location") << c.path;
    }
    // Bob reads his own space's objects; Eve reads nothing of Ada's team.
    EXPECT_FALSE(read_address(bob, kept).empty());
    EXPECT_TRUE(read_address(eve, team + "/" + mine + "/files/c").empty());
}

}  // namespace
}  // namespace qv::testing
