// What a purge leaves behind: nothing. A purged file's stored object (and its thumbnail) leaves
// storage, so addresses signed earlier stop reading it, unless another record still names the
// object; a purged folder takes its whole tree with it.
#include "accounts/crypto.h"
#include "files/files_fixture.h"

namespace qv::testing {
namespace {

// Fixture with one signed-in user, a team of hers and one space in that team. Object paths made by
// path() start with the team id, so a test can look up everything queued for removal with one
// prefix search on the team.
class PurgeTest : public FilesTest {
protected:
    // The order matters: the base fixture comes first, then the browser, then the team looked up
    // through that browser, and last the space, which needs both the team and the user's id.
    void SetUp() override {
        FilesTest::SetUp();
        ada_ = std::make_unique<Browser>(person("ada@example.com"));
        team_ = team_of(*ada_);
        space_ = space(team_, {id_of(*ada_)});
    }
    std::string path(const std::string& code) { return team_ + "/" + space_ + "/files/" + code; }
    // Looks at the data directory itself instead of asking the server. An object lies under
    // objects/ in a file named by the digest of its path, so a change to that layout would make
    // the "gone" checks pass for the wrong reason; the checks that expect an object to be present
    // guard against that.
    bool on_disk(const std::string& object_path) {
        return std::filesystem::exists(dir_ / "objects" / qv::accounts::digest(object_path));
    }
    // A file whose bytes and thumbnail are stored, as the client makes one.
    std::string stored_file(const std::string& code, json place) {
        // Both objects are uploaded before the record that names them is made. The record's
        // "base64" field carries the path of the thumbnail here, not encoded bytes. place is taken
        // by value, so adding the two paths leaves the caller's JSON alone.
        upload(*ada_, path(code), kPng, "image/png");
        upload(*ada_, path(code) + "_preview", "jpeg-bytes", "image/jpeg");
        place["location"] = path(code);
        place["base64"] = path(code) + "_preview";
        return file(*ada_, place)["id"];
    }
    // Returns the answer unchecked, so callers must test error() themselves. The type argument
    // selects what the id refers to; the tests pass "file", "folder" and "space".
    Answer purge(const std::string& id, const char* type) {
        return gql(ada_.get(), "mutation($id:ID!,$type:String!){purgeDeletedItem(id:$id,type:$type){id}}", {{"id", id}, {"type", type}});
    }
    // Held by pointer because the browser is made in SetUp, after the base fixture is ready, and
    // not when the fixture object is constructed.
    std::unique_ptr<Browser> ada_;
    std::string team_;
    std::string space_;
};

TEST_F(PurgeTest, APurgedFilesObjectsLeaveStorageAndItsAddressesStopReading) {
    const std::string id = stored_file("c1", {{"project", space_}});
    // The address is signed while the file is still live and kept for the end of the test. Reading
    // it with 200 now shows that the later 404 comes from the purge and not from a bad address.
    const std::string address = download(ada_.get(), id);
    ASSERT_FALSE(address.empty());
    ASSERT_EQ(storage(bhttp::verb::get, address).status, 200U);

    ASSERT_EQ(del_file(*ada_, id).error(), "");
    // Only deleted, the file can come back: its object stays until the purge.
    EXPECT_TRUE(on_disk(path("c1")));
    EXPECT_EQ(download(ada_.get(), id), "");  // no new address for a deleted file

    ASSERT_EQ(purge(id, "file").error(), "");
    EXPECT_FALSE(on_disk(path("c1")));
    EXPECT_FALSE(on_disk(path("c1") + "_preview"));
    EXPECT_EQ(storage(bhttp::verb::get, address).status, 404U);
    // The removal queue must be empty again for this team: a row left behind would mean that an
    // object was queued but its removal not completed. The prefix matches the image and its
    // thumbnail alike.
    EXPECT_EQ(value("SELECT COUNT(*) FROM object_removals WHERE path LIKE ?1", team_ + "%"), "0");
}

TEST_F(PurgeTest, AnObjectStaysWhileAnotherRecordNamesIt) {
    const std::string first = stored_file("shared", {{"project", space_}});
    // A second record of the same object (the object is readable to Ada, so she may record it).
    const std::string second = file(*ada_, {{"location", path("shared")}, {"project", space_}, {"name", "copy.png"}})["id"];
    // The first record goes while the second still names the object, so the object must survive.
    // The second record was made without a thumbnail path, so the test makes no claim about the
    // thumbnail.
    ASSERT_EQ(del_file(*ada_, first).error(), "");
    ASSERT_EQ(purge(first, "file").error(), "");
    EXPECT_TRUE(on_disk(path("shared")));
    EXPECT_EQ(storage(bhttp::verb::get, download(ada_.get(), second)).status, 200U);

    ASSERT_EQ(del_file(*ada_, second).error(), "");
    // With the last record that names it purged, nothing holds the object any more and it must
    // leave the disk.
    ASSERT_EQ(purge(second, "file").error(), "");
    EXPECT_FALSE(on_disk(path("shared")));
}

TEST_F(PurgeTest, APurgedFolderTakesItsWholeTreeWhetherPurgedByHandOrByExpiry) {
    // An empty parent leaves the folder variable out, which puts the folder at the root of the
    // space. Errors are reported with EXPECT because ASSERT needs a function that returns void,
    // and this lambda returns the new id.
    auto folder_of = [&](const std::string& name, const std::string& parent) {
        json vars{{"name", name}, {"project", space_}};
        if (!parent.empty()) vars["folder"] = parent;
        auto answer = gql(ada_.get(), "mutation($name:String!,$project:ID!,$folder:ID){setFolder(name:$name,project:$project,folder:$folder){id}}", vars);
        EXPECT_EQ(answer.error(), "") << name;
        return answer.body["data"]["setFolder"]["id"].get<std::string>();
    };
    auto root_names = [&] { return names(*ada_, {{"project", space_}}); };
    auto root_folders = [&] {
        auto answer = gql(ada_.get(), "query($p:ID){getFolders(project:$p){name}}", {{"p", space_}});
        std::vector<std::string> out;
        for (const auto& f : answer.body["data"]["getFolders"]) out.push_back(f["name"]);
        return out;
    };
    using Names = std::vector<std::string>;

    // Both passes share one space, so the tag keeps their names and object paths apart, and the
    // root must be empty after the first pass as well as after the second.
    for (const bool by_expiry : {false, true}) {
        const std::string tag = by_expiry ? "expired" : "purged";
        // The tree is top, inner, deep. One file sits in top, one two levels further down in deep,
        // and the document in inner, so a purge that stops at direct children would leave rows
        // behind.
        const std::string top = folder_of(tag, "");
        const std::string inner = folder_of(tag + "-inner", top);
        const std::string deep = folder_of(tag + "-deep", inner);
        const std::string in_top = stored_file(tag + "-top", {{"project", space_}, {"folder", top}, {"name", tag + "-top.png"}});
        const std::string in_deep = stored_file(tag + "-deep", {{"project", space_}, {"folder", deep}, {"name", tag + "-deep.png"}});
        // A document in the tree, with its collaboration room stored as the collaboration service stores it.
        const std::string doc = "d0c" + std::string(by_expiry ? "e" : "p") + "00000000000000000001";
        sql("INSERT INTO docs (id, team_id, project_id, folder_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'x', 'x')",
            {doc, team_, space_, inner});
        // Each string is a table name with its columns and values. Both statements take the
        // document id as their single parameter and build the room name 'doc:' plus id from it.
        for (const char* table : {"collab_updates (room, update_data, created_at) VALUES ('doc:' || ?1, x'00', 'x')",
                                  "collab_snapshots (room, state, through_seq, updated_at) VALUES ('doc:' || ?1, x'00', 1, 'x')"}) {
            sql(std::string("INSERT INTO ") + table, {doc});
        }
        // A file deleted on its own inside the folder, and the folder deleted after it.
        ASSERT_EQ(del_file(*ada_, in_top).error(), "");
        ASSERT_EQ(gql(ada_.get(), "mutation($f:ID!){delFolder(folder:$f){id}}", {{"f", top}}).error(), "");
        if (by_expiry) {
            // Just the top folder and the file deleted on its own are backdated. The inner
            // folders, the deep file and the document must go because they belong to the expired
            // folder's tree.
            sql("UPDATE folders SET deleted_at = '2000-01-01T00:00:00.000Z' WHERE id = ?1", {top});
            sql("UPDATE files SET deleted_at = '2000-01-01T00:00:00.000Z' WHERE id = ?1", {in_top});
            // Any deletion purges what expired.
            const std::string other = file(*ada_, {{"location", path(tag + "-trigger")}, {"project", space_}, {"name", "trigger"}})["id"];
            ASSERT_EQ(del_file(*ada_, other).error(), "");
        } else {
            ASSERT_EQ(purge(top, "folder").error(), "");
        }
        EXPECT_EQ(root_folders(), Names{}) << tag;
        EXPECT_EQ(root_names(), Names{}) << tag;
        // Counts rows in the tables directly, since the listings above would look just as empty if
        // the rows were merely marked as deleted.
        for (const auto& id : {top, inner, deep}) EXPECT_EQ(value("SELECT COUNT(*) FROM folders WHERE id = ?1", id), "0") << tag;
        for (const auto& id : {in_top, in_deep}) EXPECT_EQ(value("SELECT COUNT(*) FROM files WHERE id = ?1", id), "0") << tag;
        EXPECT_EQ(value("SELECT COUNT(*) FROM docs WHERE id = ?1", doc), "0") << tag;
        for (const char* table : {"collab_updates", "collab_snapshots"}) {
            EXPECT_EQ(value(std::string("SELECT COUNT(*) FROM ") + table + " WHERE room = 'doc:' || ?1", doc), "0") << tag << " " << table;
        }
        EXPECT_FALSE(on_disk(path(tag + "-top"))) << tag;
        EXPECT_FALSE(on_disk(path(tag + "-deep"))) << tag;
        EXPECT_FALSE(on_disk(path(tag + "-deep") + "_preview")) << tag;
    }
}

TEST_F(PurgeTest, APurgedSpaceTakesItsFilesFoldersAndObjects) {
    auto folder = gql(ada_.get(), "mutation($p:ID!){setFolder(name:\"kept\",project:$p){id}}", {{"p", space_}});
    ASSERT_EQ(folder.error(), "");
    const std::string folder_id = folder.body["data"]["setFolder"]["id"];
    const std::string loose = stored_file("loose", {{"project", space_}});
    const std::string filed = stored_file("filed", {{"project", space_}, {"folder", folder_id}, {"name", "filed.png"}});
    const std::string address = download(ada_.get(), loose);
    ASSERT_EQ(gql(ada_.get(), "mutation($p:ID!){delProject(project:$p){id}}", {{"p", space_}}).error(), "");
    // Only left, the space can come back with everything in it.
    EXPECT_TRUE(on_disk(path("loose")));

    ASSERT_EQ(purge(space_, "space").error(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM projects WHERE id = ?1", space_), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM files WHERE project_id = ?1", space_), "0");
    // Looked up by its own id as well, which also catches a row that was detached from the space
    // instead of being removed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM files WHERE id = ?1", filed), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM folders WHERE project_id = ?1", space_), "0");
    for (const char* code : {"loose", "loose_preview", "filed", "filed_preview"}) {
        EXPECT_FALSE(on_disk(path(code))) << code;
    }
    EXPECT_EQ(storage(bhttp::verb::get, address).status, 404U);
}

TEST_F(PurgeTest, RemovalsQueuedBeforeAStopAreDoneAtTheNextStart) {
    upload(*ada_, path("left"), kPng, "image/png");
    ASSERT_TRUE(on_disk(path("left")));
    // Sets up the state a stop would leave: the object is on disk, its removal is queued, and no
    // file record names it.
    sql("INSERT INTO object_removals (path, queued_at) VALUES (?1, 'x')", {path("left")});
    qv::Settings settings;
    settings.data_dir = dir_;
    // A second workspace is built over the same data directory, store and key. The checks follow
    // at once without waiting, so the queue has to be worked off before build_workspace returns.
    auto again = qv::app::build_workspace(settings, store_, key_);
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE(on_disk(path("left")));
    EXPECT_EQ(value("SELECT COUNT(*) FROM object_removals WHERE path = ?1", path("left")), "0");
}

}  // namespace
}  // namespace qv::testing
