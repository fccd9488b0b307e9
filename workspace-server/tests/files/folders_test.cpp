// Folders of a space's files and documents trees: levels, types, who may change them, and what
// a deletion leaves behind.
#include "files/files_fixture.h"

namespace qv::testing {
namespace {

// Wraps the folder operations. One helper returns the raw answer for refusals, one expects success
// and gives the id, and one lists the names at a single level of the tree.
class FoldersTest : public FilesTest {
protected:
    Answer set_folder(Browser& b, json vars) {
        return gql(&b,
                   "mutation($name:String!,$project:ID!,$folder:ID,$type:String){setFolder(name:$name,project:$project,"
                   "folder:$folder,type:$type){id name type level upfolder{id} project{id}}}",
                   vars);
    }
    // The id it returns serves as the parent for a nested folder or as the place for a file.
    std::string made(Browser& b, json vars) {
        auto answer = set_folder(b, vars);
        EXPECT_EQ(answer.error(), "") << vars.dump();
        return answer.body["data"]["setFolder"]["id"];
    }
    // With a folder given it lists that folder's children; with just a project it lists the
    // folders at the top. It expects success, so refused queries have to be sent directly.
    std::vector<std::string> level(Browser& b, json vars) {
        auto answer = gql(&b, "query($type:String,$project:ID,$folder:ID){getFolders(type:$type,project:$project,folder:$folder){name}}", vars);
        EXPECT_EQ(answer.error(), "") << vars.dump();
        std::vector<std::string> out;
        for (const auto& f : answer.body["data"]["getFolders"]) out.push_back(f["name"]);
        return out;
    }
};

// Builds two trees in one space, then checks that they stay apart, that a nested folder knows its
// depth and that outsiders can neither see nor change anything.
TEST_F(FoldersTest, LevelsTypesAndAccess) {
    Browser ada = person("ada@example.com");
    const std::string team = team_of(ada);
    const std::string project = space(team, {id_of(ada)});
    // No type is sent, and the folder later appears in the "files" list, so that is the default
    // tree.
    const std::string plans = made(ada, {{"name", "Plans"}, {"project", project}});
    made(ada, {{"name", "Drafts"}, {"project", project}, {"type", "docs"}});
    // The parent sits at the top, so the child's level is 1. Its name is also trimmed, from " 2026
    // " to "2026".
    auto child = set_folder(ada, {{"name", " 2026 "}, {"project", project}, {"folder", plans}});
    ASSERT_EQ(child.error(), "");
    EXPECT_EQ(child.body["data"]["setFolder"]["level"], 1);
    EXPECT_EQ(child.body["data"]["setFolder"]["name"], "2026");

    using Names = std::vector<std::string>;
    EXPECT_EQ(level(ada, {{"project", project}, {"type", "files"}}), (Names{"Plans"}));
    EXPECT_EQ(level(ada, {{"project", project}, {"type", "docs"}}), (Names{"Drafts"}));
    // Naming the parent is enough to list its children, with neither project nor type sent.
    EXPECT_EQ(level(ada, {{"folder", plans}}), (Names{"2026"}));

    Browser bob = person("bob@example.com");
    join(bob, team);  // same team, not in the space
    EXPECT_EQ(set_folder(bob, {{"name", "Mine"}, {"project", project}}).error(), "Not allowed");
    // Sent directly because the listing helper would report Bob's refusal as a failure.
    EXPECT_EQ(gql(&bob, "query($p:ID){getFolders(project:$p){id}}", {{"p", project}}).error(), "Not allowed");
    EXPECT_EQ(gql(&bob, "mutation($f:ID){ediFolder(folder:$f,name:\"x\"){id}}", {{"f", plans}}).error(), "Folder not found");
    EXPECT_NE(set_folder(ada, {{"name", "  "}, {"project", project}}).error(), "");
    EXPECT_NE(set_folder(ada, {{"name", "x"}, {"project", project}, {"type", "secrets"}}).error(), "");
    // A parent of the other tree, or of another space, is refused.
    const std::string other = space(team, {id_of(ada)});
    // Ada is a member of this second space as well, so the refusal comes from the parent folder
    // and not from her access.
    EXPECT_EQ(set_folder(ada, {{"name", "x"}, {"project", other}, {"folder", plans}}).error(), "Folder not found");
}

// The order matters: the file is deleted while its folder exists, then the folder goes, and then
// the file is restored. Its record would otherwise point at a folder that no longer shows.
TEST_F(FoldersTest, AFileRestoredAfterItsFolderWasDeletedComesBackAtTheSpaceRoot) {
    Browser ada = person("ada@example.com");
    const std::string team = team_of(ada);
    const std::string project = space(team, {id_of(ada)});
    const std::string plans = made(ada, {{"name", "Plans"}, {"project", project}});
    const std::string id =
        file(ada, {{"location", team + "/" + project + "/files/c1"}, {"project", project}, {"folder", plans}, {"name", "a.txt"}})["id"];
    ASSERT_EQ(gql(&ada, "mutation($f:ID!){delFile(file:$f){id}}", {{"f", id}}).error(), "");
    ASSERT_EQ(gql(&ada, "mutation($f:ID!){delFolder(folder:$f){id}}", {{"f", plans}}).error(), "");
    // Confirms that the folder has left the tree before the file is brought back.
    EXPECT_TRUE(level(ada, {{"project", project}}).empty());
    ASSERT_EQ(gql(&ada, "mutation($id:ID!){restoreDeletedItem(id:$id,type:\"file\"){id}}", {{"id", id}}).error(), "");
    // A listing by project shows files at the root, so finding the name here proves that the file
    // is no longer tied to the deleted folder.
    EXPECT_EQ(names(ada, {{"project", project}}), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace qv::testing
