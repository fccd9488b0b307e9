// File records: registering what the caller stored, lists by scope, reading, editing, deleting
// and restoring, signed reads, and live delivery to the members of a file's space.
#include "files/files_fixture.h"

namespace qv::testing {
namespace {

// Gives each test a signed-in Ada, her team and one space she belongs to. Files in these tests are
// placed relative to that space unless a test sets up another.
class FileRecordsTest : public FilesTest {
protected:
    void SetUp() override {
        // The base setup comes first, since signing Ada in and seeding the space both need the
        // running server.
        FilesTest::SetUp();
        ada_ = std::make_unique<Browser>(person("ada@example.com"));
        team_ = team_of(*ada_);
        space_ = space(team_, {id_of(*ada_)});
    }
    // Builds an object path inside Ada's space: with the default code it is the team id, the space
    // id, then "files/c1". Tests that record several files pass different codes to keep the paths
    // apart.
    std::string path(const std::string& code = "c1") { return team_ + "/" + space_ + "/files/" + code; }
    std::unique_ptr<Browser> ada_;
    std::string team_;
    std::string space_;
};

// Checks one accepted request in detail, then a table of requests that must each be refused, and
// finally where a file goes when no place is named.
TEST_F(FileRecordsTest, AFileIsRecordedOnlyForStorageAndPlacesTheCallerCanReach) {
    Browser eve = person("eve@example.com");  // her own team
    const std::string eve_space = space(team_of(eve), {id_of(eve)});
    const std::string other_task = task(eve_space);
    const std::string not_mine = space(team_, {id_of(eve)});  // in Ada's team, Ada not a member

    // The thumbnail must be the file's own path with "_preview" added. The refused case below
    // pairs the path ending in c1 with a thumbnail ending in c2_preview.
    auto made = file(*ada_, {{"location", path()}, {"project", space_}, {"base64", path() + "_preview"}, {"duration", 3}});
    EXPECT_EQ(made["location"], path());
    EXPECT_EQ(made["project"]["id"], space_);
    EXPECT_EQ(made["author"]["id"], id_of(*ada_));
    EXPECT_EQ(made["category"], "media");  // a picture, when no category is sent
    EXPECT_EQ(made["shared"], false);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // What follows the question mark varies per request and is left out of the comparison.
    EXPECT_EQ(made["url"].get<std::string>().rfind("/" + path() + "?", 0), 0U) << made["url"];
    EXPECT_EQ(made["base64"].get<std::string>().rfind("/" + path() + "_preview?", 0), 0U) << made["base64"];

    // Each case has one thing wrong and is otherwise a request that would be accepted, so a
    // refusal points at the rule named in its text. Defaults from set_file supply the rest.
    struct Case {
        const char* why;
        json vars;
    } refused[] = {
        {"another team's storage", {{"location", team_of(eve) + "/x/files/c"}, {"project", space_}}},
        {"a public object", {{"location", "public/" + team_ + "/covers/x"}, {"project", space_}}},
        {"a space of another team", {{"location", path()}, {"project", eve_space}}},
        {"a space the caller has not joined", {{"location", path()}, {"project", not_mine}}},
        {"a task of another team", {{"location", path()}, {"task", other_task}}},
        {"a folder of another space", {{"location", path()}, {"project", space_}, {"folder", folder(team_, not_mine)}}},
        {"a thumbnail of another object", {{"location", path()}, {"project", space_}, {"base64", path("c2") + "_preview"}}},
        {"a type with a header in it", {{"location", path()}, {"project", space_}, {"type", "text/html\r\nX: 1"}}},
        {"a negative size", {{"location", path()}, {"project", space_}, {"size", -1}}},
        {"a blank name", {{"location", path()}, {"project", space_}, {"name", "  "}}},
        {"an unknown category", {{"location", path()}, {"project", space_}, {"category", "secret"}}},
    };
    // Any error will do here, because the table is about being refused and not about the wording.
    for (const auto& c : refused) {
        EXPECT_NE(set_file(*ada_, c.vars).error(), "") << c.why;
    }
    // The single row is the accepted file from the start of the test, so none of the refused
    // requests left a record behind. The count is compared as text because that is how the helper
    // returns it.
    EXPECT_EQ(value("SELECT COUNT(*) FROM files WHERE author_id = ?1", id_of(*ada_)), "1");

    // Without a place, the file goes to the caller's personal space.
    auto personal = file(*ada_, {{"location", path("c3")}});
    EXPECT_EQ(personal["project"]["id"], value("SELECT id FROM projects WHERE team_id = ?1 AND is_personal = 1", team_));
}

// Records seven files: five at the root of the space, one on a task and one in a folder. Every
// list below is checked against that same set.
TEST_F(FileRecordsTest, ListsAreScopedNewestFirstAndPaged) {
    const std::string t = task(space_);
    const std::string f = folder(team_, space_);
    // Even numbers become media and odd ones documents, so top0, top2 and top4 are media while
    // top1 and top3 are documents.
    for (int i = 0; i < 5; ++i) {
        file(*ada_, {{"location", path("top" + std::to_string(i))}, {"project", space_}, {"name", "top" + std::to_string(i)},
                     {"category", i % 2 == 0 ? "media" : "document"}});
    }
    file(*ada_, {{"location", path("att")}, {"task", t}, {"name", "attachment"}});
    file(*ada_, {{"location", path("inf")}, {"project", space_}, {"folder", f}, {"name", "in-folder"}});

    using Names = std::vector<std::string>;
    // The space's own list shows its root: neither the task's attachment nor the file in the
    // folder appears.
    EXPECT_EQ(names(*ada_, {{"project", space_}}), (Names{"top4", "top3", "top2", "top1", "top0"}));
    // Offset 1 skips top4, the newest, and limit 2 then takes top3 and top2.
    EXPECT_EQ(names(*ada_, {{"project", space_}, {"offset", 1}, {"limit", 2}}), (Names{"top3", "top2"}));
    EXPECT_EQ(names(*ada_, {{"project", space_}, {"category", "document"}}), (Names{"top3", "top1"}));
    EXPECT_EQ(names(*ada_, {{"project", space_}, {"category", "files"}}).size(), 5U);  // "files" is no filter
    EXPECT_EQ(names(*ada_, {{"task", t}}), (Names{"attachment"}));
    EXPECT_EQ(names(*ada_, {{"folder", f}}), (Names{"in-folder"}));
    EXPECT_EQ(names(*ada_, {{"folder", t}}), (Names{"attachment"}));  // a task's files listed as a folder
    // The folder wins over the other scopes.
    EXPECT_EQ(names(*ada_, {{"folder", f}, {"task", t}, {"project", space_}}), (Names{"in-folder"}));
    // With no scope at all the list covers everything Ada can read: 5 at the root, 1 on the task
    // and 1 in the folder.
    EXPECT_EQ(names(*ada_, json::object()).size(), 7U);

    // A teammate outside the space sees none of it, and is told so for the scoped lists.
    Browser bob = person("bob@example.com");
    // Joining the team gives Bob no membership of the space, which is the difference the next
    // checks rely on.
    join(bob, team_);
    EXPECT_EQ(get_files(bob, {{"project", space_}}).error(), "Not allowed");
    EXPECT_EQ(get_files(bob, {{"task", t}}).error(), "Not allowed");
    EXPECT_EQ(get_files(bob, {{"folder", f}}).error(), "Not allowed");
    // The unscoped list is not refused. It succeeds and comes back empty, since Bob can read no
    // file.
    EXPECT_TRUE(names(bob, json::object()).empty());
}

// Separates two rights: reading or changing the record, which takes membership of the space, and
// reading the bytes, which sharing opens to others.
TEST_F(FileRecordsTest, OnlyMembersOfTheSpaceReadEditOrDeleteAFileAndSharingOpensItsBytes) {
    // The bytes are stored first because this test reads them back. Recording alone does not need
    // them, as other tests here record files without uploading anything.
    upload(*ada_, path(), kPng, "image/png");
    const std::string id = file(*ada_, {{"location", path()}, {"project", space_}})["id"];
    Browser bob = person("bob@example.com");
    join(bob, team_);  // same team, not in the space
    Browser eve = person("eve@example.com");  // another team
    // Bob and Eve get the same answers, so being in the same team gives no more than being a
    // stranger. The attempt to set the shared flag matters most: if it worked, an outsider could
    // open the bytes to themselves.
    for (Browser* outsider : {&bob, &eve}) {
        EXPECT_TRUE(get_file(outsider, id).body["data"]["getFile"].is_null());
        EXPECT_EQ(edi_file(*outsider, {{"file", id}, {"name", "mine"}}).error(), "File not found");
        EXPECT_EQ(edi_file(*outsider, {{"file", id}, {"shared", true}}).error(), "File not found");
        EXPECT_EQ(del_file(*outsider, id).error(), "File not found");
        EXPECT_EQ(download(outsider, id), "");
    }
    // A visitor without a browser gets no address yet; the same call succeeds further down, once
    // the file is shared.
    EXPECT_EQ(download(nullptr, id), "");

    // The signed address reads the stored bytes; for anyone once the file is shared.
    auto address = download(ada_.get(), id);
    // The storage request carries no session, so the address by itself is what grants the read.
    auto reply = storage(bhttp::verb::get, address);
    EXPECT_EQ(reply.status, 200U);
    EXPECT_EQ(reply.body, kPng);
    // Fatal, because the checks that follow would mean nothing if the file had not become shared.
    ASSERT_EQ(edi_file(*ada_, {{"file", id}, {"shared", true}}).error(), "");
    EXPECT_EQ(storage(bhttp::verb::get, download(nullptr, id)).body, kPng);
    EXPECT_EQ(storage(bhttp::verb::get, download(&eve, id)).status, 200U);
    EXPECT_TRUE(get_file(&eve, id).body["data"]["getFile"].is_null());  // shared bytes, not the record
}

// Follows one file through a rename, out of its folder and into another space, each step starting
// from the state the last one left.
TEST_F(FileRecordsTest, EditsRenameMoveBetweenFoldersAndSpaces) {
    const std::string f = folder(team_, space_);
    const std::string other = space(team_, {id_of(*ada_)});
    const std::string id = file(*ada_, {{"location", path()}, {"project", space_}, {"folder", f}})["id"];

    // The surrounding spaces are trimmed before the name is stored, and an empty name is refused
    // below.
    auto renamed = edi_file(*ada_, {{"file", id}, {"name", " report.pdf "}});
    ASSERT_EQ(renamed.error(), "");
    EXPECT_EQ(renamed.body["data"]["ediFile"]["name"], "report.pdf");
    EXPECT_EQ(renamed.body["data"]["ediFile"]["folder"]["id"], f);  // not sent, not changed
    EXPECT_NE(edi_file(*ada_, {{"file", id}, {"name", ""}}).error(), "");

    // An explicit null takes the file out of its folder, whereas leaving the key out, as in the
    // rename above, keeps the folder. The file then shows up at the root of its space.
    auto out = edi_file(*ada_, {{"file", id}, {"folder", nullptr}});
    EXPECT_TRUE(out.body["data"]["ediFile"]["folder"].is_null());
    EXPECT_EQ(names(*ada_, {{"project", space_}}), std::vector<std::string>{"report.pdf"});

    // Ada belongs to both spaces, so the move is allowed. Afterwards the file is gone from the old
    // space's list.
    auto moved = edi_file(*ada_, {{"file", id}, {"project", other}, {"folder", nullptr}});
    ASSERT_EQ(moved.error(), "");
    EXPECT_EQ(moved.body["data"]["ediFile"]["project"]["id"], other);
    EXPECT_TRUE(names(*ada_, {{"project", space_}}).empty());
    // A folder of the space it left is no place in the new one.
    EXPECT_EQ(edi_file(*ada_, {{"file", id}, {"folder", f}}).error(), "Folder not found");
}

// Covers attaching files through ediTask: one bad id refuses the whole request, and a list of good
// ids is accepted.
TEST_F(FileRecordsTest, ATaskListsOnlyLiveFilesOfItsOwnTeam) {
    Browser eve = person("eve@example.com");  // her own team
    const std::string eve_space = space(team_of(eve), {id_of(eve)});
    // Eve's file is a valid, live record in her own team, so what makes it unusable for Ada's task
    // is the team alone.
    const std::string eves = file(eve, {{"location", team_of(eve) + "/" + eve_space + "/files/e1"}, {"project", eve_space}})["id"];
    const std::string t = task(space_);
    const std::string mine = file(*ada_, {{"location", path("a1")}, {"task", t}})["id"];
    const std::string gone = file(*ada_, {{"location", path("a2")}, {"task", t}})["id"];
    ASSERT_EQ(del_file(*ada_, gone).error(), "");

    // Sends the full list of file ids for the task and returns the raw answer, as both refusals
    // and a success are checked through it.
    auto attach = [&](const std::vector<std::string>& files) {
        return gql(ada_.get(), "mutation($id:ID!,$files:[ID]){ediTask(id:$id,files:$files){id files{id}}}", {{"id", t}, {"files", files}});
    };
    struct Case {
        const char* why;
        std::string file;
    } refused[] = {{"another team's file", eves}, {"a deleted file", gone}, {"no file at all", qv::app::new_server_id()}};
    // The good file goes first in each list, so a server that wrote links one by one before
    // checking would leave a row and fail the count. The files were recorded with this task, yet
    // the count is still 0: setFile does not add rows to task_files.
    for (const auto& c : refused) {
        EXPECT_EQ(attach({mine, c.file}).error(), "Files must belong to the task's team") << c.why;
        EXPECT_EQ(value("SELECT COUNT(*) FROM task_files WHERE task_id = ?1", t), "0") << c.why;  // nothing half-written
    }
    auto kept = attach({mine});
    ASSERT_EQ(kept.error(), "");
    // The nested braces spell an array holding one object, whose id is that of the live file.
    EXPECT_EQ(kept.body["data"]["ediTask"]["files"], json::array({{{"id", mine}}}));
}

// Takes one file through deletion, restoring, a second deletion and the final purge, checking at
// each stage what is still visible and what remains in the store.
TEST_F(FileRecordsTest, ADeletedFileLeavesEveryListAndComesBackFromRecentlyDeleted) {
    const std::string t = task(space_);
    const std::string id = file(*ada_, {{"location", path()}, {"task", t}, {"name", "gone.txt"}, {"type", "text/plain"}})["id"];
    auto deleted = del_file(*ada_, id);
    ASSERT_EQ(deleted.error(), "");
    EXPECT_EQ(deleted.body["data"]["delFile"]["id"], id);
    EXPECT_TRUE(names(*ada_, {{"task", t}}).empty());
    EXPECT_TRUE(get_file(ada_.get(), id).body["data"]["getFile"].is_null());
    EXPECT_EQ(download(ada_.get(), id), "");
    // The row outlives the deletion with its time set, which is what lets the file be listed as
    // deleted and restored afterwards.
    EXPECT_NE(value("SELECT deleted_at FROM files WHERE id = ?1", id), "<null>");  // kept, not erased

    auto items = gql(ada_.get(), "query{getDeletedItems{id type name}}");
    ASSERT_EQ(items.error(), "");
    // Compares the whole item, so its id, type and name must all match and no other field may be
    // present.
    EXPECT_EQ(items.body["data"]["getDeletedItems"][0], (json{{"id", id}, {"type", "file"}, {"name", "gone.txt"}}));
    ASSERT_EQ(gql(ada_.get(), "mutation($id:ID!){restoreDeletedItem(id:$id,type:\"file\"){id}}", {{"id", id}}).error(), "");
    EXPECT_EQ(names(*ada_, {{"task", t}}), std::vector<std::string>{"gone.txt"});

    // Past 30 days the record is purged on the next deletion.
    ASSERT_EQ(del_file(*ada_, id).error(), "");
    // Backdates the deletion far beyond 30 days instead of waiting. This has to follow the second
    // deletion, as the file was live again after being restored.
    sql("UPDATE files SET deleted_at = '2020-01-01T00:00:00.000Z' WHERE id = ?1", {id});
    const std::string other = file(*ada_, {{"location", path("c2")}, {"project", space_}})["id"];
    // Deleting an unrelated file is what sets off the purge. Without this step the backdated row
    // would still be there.
    ASSERT_EQ(del_file(*ada_, other).error(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM files WHERE id = ?1", id), "0");
}

// Bob and Cy both subscribe to the whole team, but Bob alone is in the space. The test shows that
// delivery depends on the space and not on the subscription.
TEST_F(FileRecordsTest, LiveFilesReachTheMembersOfTheirSpaceOnly) {
    Browser bob = person("bob@example.com");
    join(bob, team_);
    // Membership is written straight into the store, and before Bob subscribes.
    sql("INSERT INTO project_members (project_id, user_id, joined_at) VALUES (?1, ?2, 'x')", {space_, id_of(bob)});
    Browser cy = person("cy@example.com");
    join(cy, team_);  // in the team, not in the space
    // Opens a socket, subscribes and returns once the server has caught up, so that changes made
    // afterwards cannot slip by unseen.
    auto listen = [&](Browser& b) {
        auto ws = socket(signed_in_payload(b));
        beast::error_code ec;
        EXPECT_EQ(read(*ws, ec), R"({"type":"connection_ack"})");
        ws->write(asio::buffer(json{{"id", "f"},
                                    {"type", "subscribe"},
                                    {"payload", {{"query", "subscription($t:ID!){subFile(team:$t){id name url deletedAt}}"},
                                                 {"variables", {{"t", team_}}}}}}
                                   .dump()));
        // Subscribing is given no reply of its own to wait for, so a ping is sent behind it. The
        // pong shows that the server has got past the subscribe message.
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
        EXPECT_EQ(read(*ws, ec), R"({"type":"pong"})");
        return ws;
    };
    auto bob_ws = listen(bob);
    auto cy_ws = listen(cy);
    const std::string id = file(*ada_, {{"location", path()}, {"project", space_}, {"name", "live.png"}})["id"];
    // Produces a second event for the same file, which Bob sees with its deletion time set.
    ASSERT_EQ(del_file(*ada_, id).error(), "");

    beast::error_code ec;
    // Events arrive in the order of the changes: first the new file with no deletion time, then
    // the deleted one.
    auto first = json::parse(read(*bob_ws, ec))["payload"]["data"]["subFile"];
    EXPECT_EQ(first["id"], id);
    EXPECT_EQ(first["name"], "live.png");
    EXPECT_TRUE(first["deletedAt"].is_null());
    EXPECT_EQ(first["url"].get<std::string>().rfind("/" + path() + "?", 0), 0U);
    auto second = json::parse(read(*bob_ws, ec))["payload"]["data"]["subFile"];
    EXPECT_FALSE(second["deletedAt"].is_null());
    // Silence can't be read from a socket without waiting. A ping is sent instead, and had an
    // event been delivered to Cy it would be read here in place of the pong.
    cy_ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
    EXPECT_EQ(read(*cy_ws, ec), R"({"type":"pong"})");  // nothing came before
}

}  // namespace
}  // namespace qv::testing
