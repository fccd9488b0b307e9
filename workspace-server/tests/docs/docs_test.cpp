/*
 * Exercises documents end to end: creating, access, editing and moving, listing, duplicating,
 * deleting and purging, and the write-back from the editor. Requests go through the fixture's
 * GraphQL helpers, and results are checked in the answers, in the database rows and, for rooms,
 * through the collab functions on the same store. Raw SQL sets up what requests cannot, such as
 * past dates. Several tests run a table of cases against one document, so the order of the rows
 * matters there.
 */
#include "collab/derived_fields.h"
#include "collab/room_seed.h"
#include "collab/room_store.h"
#include "docs/docs_fixture.h"

namespace qv::testing {
namespace {

TEST_F(DocsTest, CreateTrimsTheTitleKeepsTheClientIdAndStoresTheDescriptionAsTheRoomsSeed) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    // An empty seed means that the description must not produce one.
    struct Case {
        const char* description;
        std::optional<collab::RoomSeed::Form> seed;
    };
    const Case cases[] = {
        {R"([{"type":"paragraph","content":"hello"}])", collab::RoomSeed::Form::blocks},
        {"plain words", collab::RoomSeed::Form::text},
        // An embedded document shows its address; it has no body to seed.
        {"https://docs.google.com/document/d/abc", std::nullopt},
    };
    for (const auto& c : cases) {
        auto d = doc(ada, {{"title", "  Notes \n"}, {"project", s}, {"description", c.description}});
        EXPECT_EQ(d["title"], "Notes");
        EXPECT_EQ(d["description"], c.description);
        EXPECT_EQ(d["project"]["id"], s);
        EXPECT_EQ(d["author"]["id"], id_of(ada));
        auto db = store_->connection();
        // The result has two layers: the outer one says whether the lookup worked, the inner one
        // whether there is a seed. The document's room has no stored state yet, so the seed comes
        // from the description.
        auto seed = collab::seed_source(**db, collab::RoomKind::doc, d["id"].get<std::string>());
        ASSERT_TRUE(seed) << seed.error();
        // Stops the test on a mismatch, because the lines below dereference the seed.
        ASSERT_EQ(seed->has_value(), c.seed.has_value()) << c.description;
        if (c.seed) {
            EXPECT_EQ((*seed)->form, *c.seed);
            EXPECT_EQ((*seed)->data, c.description);
        }
    }
    // Sent again after a lost answer, the create returns the same document; another person's
    // create under a taken id is refused.
    doc(ada, {{"id", "cfixedid000000000000000001"}, {"title", "Once"}, {"project", s}});
    // The retry gives no error, and the count of 1 shows that it did not add a second row.
    auto again = set_workspace(ada, {{"id", "cfixedid000000000000000001"}, {"title", "Once"}, {"project", s}});
    EXPECT_EQ(again.error(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM docs WHERE id = ?1", "cfixedid000000000000000001"), "1");
    Browser bob = person("bob@example.com");
    // Bob joins both the team and the space, so his create can fail for no reason other than the
    // taken id.
    join(bob, team_of(ada));
    sql("INSERT INTO project_members (project_id, user_id, joined_at) VALUES (?1, ?2, 'x')", {s, id_of(bob)});
    EXPECT_EQ(set_workspace(bob, {{"id", "cfixedid000000000000000001"}, {"project", s}}).error(),
              "A document with this id already exists");
    // Ada may write to this space, so the refusal comes from the id's form: it holds a space,
    // slashes and dots.
    EXPECT_EQ(set_workspace(ada, {{"id", "bad id/../x"}, {"project", s}}).error(), "Invalid document id");
}

// Every read, write and delivery asks the same question: is the caller a joined member of the
// document's space, in their current team?
TEST_F(DocsTest, OnlyJoinedMembersOfTheSpaceInTheirCurrentTeamReachADocument) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    Browser cat = person("cat@example.com");
    Browser ivy = person("ivy@example.com");
    Browser eve = person("eve@example.com");
    const std::string team = team_of(ada);
    for (Browser* b : {&bob, &cat, &ivy}) join(*b, team);
    // Ada and Bob have joined the space and Ivy is merely listed. Cat joined the team above but is
    // not in the space at all.
    auto s = space(team, {id_of(ada), id_of(bob)}, {id_of(ivy)});
    auto eves = space(team_of(eve), {id_of(eve)});
    auto d = doc(ada, {{"title", "Plan"}, {"project", s}});
    const std::string id = d["id"];

    struct Case {
        const char* who;
        Browser* browser;
        bool allowed;
    };
    // The allowed callers come first and in this order: the checks after the loop rely on Ada's
    // title being the first one written and Bob's the last.
    const Case cases[] = {
        {"author", &ada, true},
        {"member of the space", &bob, true},
        {"team member outside the space", &cat, false},
        {"invited, not joined", &ivy, false},
        {"another team's user", &eve, false},
    };
    // The sockets are opened after the document is created and before any edit, so the first thing
    // a member can receive is an edit from the loop. Eve subscribes with Ada's team id, not her
    // own.
    auto bob_ws = subscribe_docs(bob, team);
    auto cat_ws = subscribe_docs(cat, team);
    auto eve_ws = subscribe_docs(eve, team);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        Browser& b = *c.browser;
        auto read = get_wall(b, id);
        EXPECT_EQ(read.error(), c.allowed ? "" : kGone);
        // Each caller writes their own label as the title, so the stored title shows afterwards
        // whose edit got through last.
        auto edit = update_wall(b, id, {{"title", std::string(c.who)}});
        EXPECT_EQ(edit.error(), c.allowed ? "" : "Document not found");
        auto copy = duplicate(b, id);
        EXPECT_EQ(copy.error(), c.allowed ? "" : "Document not found");
        // Naming a space the caller cannot reach is an error, whereas the unscoped list below
        // succeeds for everybody and just leaves the document out.
        auto list = gql(&b, "query($p:ID){getWalls(project:$p){id}}", {{"p", s}});
        EXPECT_EQ(list.error(), c.allowed ? "" : "Not allowed");
        auto unscoped = walls(b, json::object());
        bool listed = false;
        // Looks for the original's id, since the copies and new documents made in this loop are
        // listed as well.
        for (const auto& w : unscoped) listed = listed || w["id"] == id;
        EXPECT_EQ(listed, c.allowed);
        // A missing document and one out of reach give the same message, so the answer does not
        // tell an outsider which ids exist.
        EXPECT_EQ(del(b, "c-nothing-here").error(), "Document not found");
        // Callers who are allowed do not try the delete, because the later cases and the checks
        // after the loop need the document alive.
        if (!c.allowed) {
            EXPECT_EQ(del(b, id).error(), "Document not found");
        }
        auto create = set_workspace(b, {{"id", "c" + qv::app::random_hex(12)}, {"project", s}});
        EXPECT_EQ(create.error(), c.allowed ? "" : "Not allowed");
    }
    // Bob's label is still there although three more callers tried to edit after him, so their
    // refused edits changed nothing.
    EXPECT_EQ(value("SELECT title FROM docs WHERE id = ?1", id), "member of the space");
    EXPECT_EQ(value("SELECT deleted_at IS NULL FROM docs WHERE id = ?1", id), "1");
    // Eve cannot put a document into her own team's space under ada's team either: her space
    // is hers, ada's are not.
    EXPECT_EQ(set_workspace(eve, {{"id", "c" + qv::app::random_hex(12)}, {"project", eves}}).error(), "");

    // Deliveries reached the member only; the others' sockets stayed quiet.
    EXPECT_EQ(next_doc(*bob_ws)["title"], "author");
    // These two sockets had been open during all the edits, so a pong as the next message covers
    // the whole loop.
    expect_quiet(*cat_ws);
    expect_quiet(*eve_ws);
}

TEST_F(DocsTest, EditsChangeOnlyWhatIsSentAndMovingToAnotherSpaceLeavesItsFolderAndItsMembers) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    const std::string team = team_of(ada);
    join(bob, team);
    // Three spaces with different members: both people in the first, Ada alone in the second, Bob
    // alone in the third. Moving to the second takes the document away from Bob; moving to the
    // third is closed to Ada.
    auto shared = space(team, {id_of(ada), id_of(bob)});
    auto mine = space(team, {id_of(ada)});
    auto other = space(team, {id_of(bob)});
    const std::string f1 = folder(ada, shared), f2 = folder(ada, shared), f3 = folder(ada, shared);
    auto d = doc(ada, {{"title", "Plan"}, {"project", shared}, {"folder", f1}, {"cover", "https://x/c.png"}});
    const std::string id = d["id"];
    // Gives the first case a value to keep.
    ASSERT_EQ(update_wall(ada, id, {{"emoji", "📄"}}).error(), "");

    struct Case {
        json vars;
        const char* field;
        json expected;
    };
    // The cases run in order on one document and build on each other: the empty emoji leaves the
    // page sign in place, and the null after it then clears it. In the same way the folder goes
    // from f1 to f2 and then to none.
    const Case cases[] = {
        {{{"emoji", ""}}, "emoji", "📄"},            // an empty text is ignored
        {{{"emoji", nullptr}}, "emoji", nullptr},     // null clears
        {{{"cover", nullptr}}, "cover", nullptr},
        {{{"title", "   "}}, "title", ""},            // stored trimmed; shown as "Untitled"
        {{{"shared", true}}, "shared", true},
        {{{"description", "https://example.com/page"}}, "description", "https://example.com/page"},
        {{{"folder", f2}}, "folder", {{"id", f2}}},
        {{{"folder", nullptr}}, "folder", nullptr},
    };
    for (const auto& c : cases) {
        auto answer = update_wall(ada, id, c.vars);
        ASSERT_EQ(answer.error(), "") << c.vars.dump();
        EXPECT_EQ(answer.body["data"]["updateWall"][c.field], c.expected) << c.vars.dump();
        // None of these edits sends a space, so the document has to stay in the shared one, also
        // when its folder changes.
        EXPECT_EQ(answer.body["data"]["updateWall"]["project"]["id"], shared);
    }
    // Puts the document in a known folder, so that the check after the refused moves can tell that
    // it stayed there.
    ASSERT_EQ(update_wall(ada, id, {{"folder", f3}}).error(), "");
    EXPECT_EQ(update_wall(ada, id, {{"project", other}}).error(), "Not allowed");  // ada has not joined it
    EXPECT_EQ(update_wall(ada, id, {{"folder", "../../etc"}}).error(), "Invalid folder id");
    // Only a live documents folder of the document's own space: any other would hide it.
    const std::string deleted = folder(ada, shared);
    // The folder is created in the document's own space and then deleted, so being deleted is the
    // one thing wrong with it.
    ASSERT_EQ(gql(&ada, "mutation($f:ID!){delFolder(folder:$f){id}}", {{"f", deleted}}).error(), "");
    Browser eve = person("eve@example.com");
    const std::vector<std::pair<const char*, std::string>> elsewhere{
        {"another space's", folder(ada, mine)},
        {"a files folder", folder(ada, shared, "files")},
        {"a deleted folder", deleted},
        {"another team's", folder(eve, space(team_of(eve), {id_of(eve)}))},
        {"no folder at all", "f0000000000000000000000a"},
    };
    // Both ways of placing a document are tried, an edit and a create, as each could let a wrong
    // folder through.
    for (const auto& [what, other_folder] : elsewhere) {
        EXPECT_EQ(update_wall(ada, id, {{"folder", other_folder}}).error(), "Folder not found") << what;
        EXPECT_EQ(set_workspace(ada, {{"id", "c" + qv::app::random_hex(12)}, {"project", shared}, {"folder", other_folder}}).error(),
                  "Folder not found")
            << what;
    }
    EXPECT_EQ(value("SELECT folder_id FROM docs WHERE id = ?1", id), f3);

    // Subscribing after all the earlier edits makes the move the first message Bob can receive.
    auto bob_ws = subscribe_docs(bob, team);
    // Sends just the new space. Folder f3 belongs to the old one, so the server has to clear it,
    // as a folder of another space would hide the document.
    auto moved = update_wall(ada, id, {{"project", mine}});
    ASSERT_EQ(moved.error(), "");
    EXPECT_EQ(moved.body["data"]["updateWall"]["project"]["id"], mine);
    EXPECT_TRUE(moved.body["data"]["updateWall"]["folder"].is_null());
    // Bob can no longer see it: it reaches him once more, as deleted, so it leaves his lists.
    auto gone = next_doc(*bob_ws);
    EXPECT_EQ(gone["id"], id);
    EXPECT_FALSE(gone["deletedAt"].is_null());
    // Bob is still in the team but not in the new space, so he gets the same answer as for a
    // deleted document.
    EXPECT_EQ(get_wall(bob, id).error(), kGone);
}

TEST_F(DocsTest, ListsAreScopedToASpaceOrFolderAndTheUnscopedOnePagesNewestFirst) {
    Browser ada = person("ada@example.com");
    auto s1 = space(team_of(ada), {id_of(ada)});
    auto s2 = space(team_of(ada), {id_of(ada)});
    doc(ada, {{"title", "a"}, {"project", s1}});
    const std::string f1 = folder(ada, s1);
    doc(ada, {{"title", "b"}, {"project", s1}, {"folder", f1}});
    doc(ada, {{"title", "c"}, {"project", s2}});
    // Deleted at once, so "d" must be absent from every list below.
    auto removed = doc(ada, {{"title", "d"}, {"project", s1}});
    ASSERT_EQ(del(ada, removed["id"].get<std::string>()).error(), "");
    // Fixed dates replace the real ones, which may lie too close together to give a stable order.
    // Newest first is now b (3 January), c (2 January), a (1 January), which differs from the
    // order of creation.
    sql("UPDATE docs SET updated_at = CASE title WHEN 'a' THEN '2026-01-01' WHEN 'b' THEN '2026-01-03' ELSE '2026-01-02' END", {});

    // The space also holds "b", but inside a folder, so listing by space returns just the
    // documents that lie outside folders.
    EXPECT_EQ(titles(walls(ada, {{"project", s1}})), (std::vector<std::string>{"a"}));
    EXPECT_EQ(titles(walls(ada, {{"folder", f1}})), (std::vector<std::string>{"b"}));
    // Without a scope, the list covers both spaces and includes documents in folders.
    EXPECT_EQ(titles(walls(ada, json::object())), (std::vector<std::string>{"b", "c", "a"}));
    // With three documents and a limit of 2, offset 0 gives b and c, offset 2 gives the remaining
    // a, and offset 4 lies past the end and gives an empty list, not an error.
    EXPECT_EQ(titles(walls(ada, {{"limit", 2}, {"offset", 0}})), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(titles(walls(ada, {{"limit", 2}, {"offset", 2}})), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(walls(ada, {{"limit", 2}, {"offset", 4}}).empty());
}

TEST_F(DocsTest, DuplicateCopiesTheRoomStateAndNamesTheCopy) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    struct Case {
        const char* title;
        const char* copy;
    };
    const std::string f1 = folder(ada, s);
    // An empty title is named as it is shown, so its copy becomes "Untitled copy" and not " copy".
    for (const auto& c : {Case{"Plan", "Plan copy"}, Case{"", "Untitled copy"}}) {
        auto d = doc(ada, {{"title", c.title}, {"project", s}, {"folder", f1}, {"description", "seed text"}});
        const std::string id = d["id"];
        // The first update is made of control bytes, to show that room data is copied as bytes and
        // not treated as text.
        ASSERT_TRUE(collab::append_updates(*store_, {collab::RoomKind::doc, id}, {std::string("\x01\x02\x03", 3), "second"}));
        auto answer = duplicate(ada, id);
        ASSERT_EQ(answer.error(), "");
        const auto& copy = answer.body["data"]["duplicateWorkspace"];
        EXPECT_NE(copy["id"], id);
        EXPECT_EQ(copy["title"], c.copy);
        EXPECT_EQ(copy["folder"]["id"], f1);
        EXPECT_EQ(copy["project"]["id"], s);
        EXPECT_EQ(copy["description"], "seed text");
        auto db = store_->connection();
        // Loads the room under the copy's own id, so the updates found here were stored for the
        // copy and not read from the source.
        auto room = collab::load_room(**db, {collab::RoomKind::doc, copy["id"].get<std::string>()});
        ASSERT_TRUE(room) << room.error();
        std::vector<std::string> data;
        for (const auto& u : room->updates) data.push_back(u.data);
        // Comparing the whole list checks that both updates arrived, unchanged and in their
        // original order.
        EXPECT_EQ(data, (std::vector<std::string>{std::string("\x01\x02\x03", 3), "second"}));
    }
}

TEST_F(DocsTest, DeleteIsSoftAndDocumentsPastTheirThirtyDaysArePurgedWithTheirRooms) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto old_doc = doc(ada, {{"title", "old"}, {"project", s}});
    auto recent = doc(ada, {{"title", "recent"}, {"project", s}});
    const std::string old_id = old_doc["id"], recent_id = recent["id"];
    ASSERT_TRUE(collab::append_updates(*store_, {collab::RoomKind::doc, old_id}, {"x"}));
    ASSERT_TRUE(collab::append_updates(*store_, {collab::RoomKind::doc, recent_id}, {"y"}));
    // Writes a delete time years in the past, which a request could not do. No call here names the
    // purge; the checks at the end expect it to have happened by the time the requests below have
    // returned.
    sql("UPDATE docs SET deleted_at = '2020-01-01T00:00:00.000Z' WHERE id = ?1", {old_id});

    auto answer = del(ada, recent_id);
    ASSERT_EQ(answer.error(), "");
    EXPECT_FALSE(answer.body["data"]["delWorkspace"]["deletedAt"].is_null());
    EXPECT_EQ(get_wall(ada, recent_id).error(), kGone);
    EXPECT_EQ(update_wall(ada, recent_id, {{"title", "x"}}).error(), "Document not found");
    // Kept, with its body, for the recently-deleted list.
    EXPECT_EQ(value("SELECT COUNT(*) FROM docs WHERE id = ?1", recent_id), "1");
    // Reads the table by its raw key, the kind and a colon before the id, so rows are found even
    // though the document can no longer be opened.
    EXPECT_EQ(value("SELECT COUNT(*) FROM collab_updates WHERE room = 'doc:' || ?1", recent_id), "1");
    // The one past its keeping time went, room and all.
    EXPECT_EQ(value("SELECT COUNT(*) FROM docs WHERE id = ?1", old_id), "0");
    // Counts the room's rows apart from the document's, since removing the document alone would
    // leave them behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM collab_updates WHERE room = 'doc:' || ?1", old_id), "0");
}

TEST_F(DocsTest, TheEditorNeverOverwritesAnEmbeddedDocumentsAddress) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    // The two documents differ in their description alone: one is a link to an embedded document,
    // the other ordinary text.
    const std::string embedded = doc(ada, {{"project", s}, {"description", "https://docs.google.com/spreadsheets/d/1"}})["id"];
    const std::string ordinary = doc(ada, {{"project", s}, {"description", "words"}})["id"];
    collab::DerivedFields fields{R"([{"type":"paragraph"}])", "typed"};
    // The call succeeds but reports false, meaning that nothing was written; a refusal is not an
    // error here.
    auto wrote = collab::write_derived(*store_, *workspace_.bus, collab::RoomKind::doc, embedded, fields);
    ASSERT_TRUE(wrote);
    EXPECT_FALSE(*wrote);
    EXPECT_EQ(value("SELECT description FROM docs WHERE id = ?1", embedded), "https://docs.google.com/spreadsheets/d/1");
    // The same fields are accepted for the ordinary document, so the refusal above comes from the
    // stored address and not from the fields.
    wrote = collab::write_derived(*store_, *workspace_.bus, collab::RoomKind::doc, ordinary, fields);
    ASSERT_TRUE(wrote);
    EXPECT_TRUE(*wrote);
    // The second of the two derived fields comes back as the preview.
    EXPECT_EQ(get_wall(ada, ordinary).body["data"]["getWall"]["preview"], "typed");
}

}  // namespace
}  // namespace qv::testing
