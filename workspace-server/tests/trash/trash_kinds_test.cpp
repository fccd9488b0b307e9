// Recently deleted documents, spaces and templates: who is shown each, who may restore or purge
// it, and what restoring and purging do to what hangs off it.
#include <algorithm>
#include <set>

#include "trash/trash_fixture.h"

namespace qv::testing {
namespace {

// Documents and templates are inserted by SQL but deleted through the mutations, so what the tests
// find afterwards was left by the server's own deletion.
class TrashKindsTest : public TrashTest {
protected:
    // A document written straight into the store; `space_id` empty for a team document.
    std::string doc(const std::string& team, const std::string& space_id, const std::string& title) {
        std::string id = qv::app::new_server_id();
        // NULLIF turns an empty space id into NULL, which is how a document belonging to the team
        // alone is stored.
        sql("INSERT INTO docs (id, team_id, project_id, title, created_at, updated_at) VALUES (?1, ?2, NULLIF(?3, ''), ?4, 'x', 'x')",
            {id, team, space_id, title});
        return id;
    }
    void del_doc(Browser& b, const std::string& id) {
        ASSERT_EQ(gql(&b, "mutation($w:ID!){delWorkspace(wall:$w){id}}", {{"w", id}}).error(), "");
    }
    // Leaving is what deletes a space in these tests: each one passed here has the caller as its
    // only member.
    void leave_space(Browser& b, const std::string& id) {
        ASSERT_EQ(gql(&b, "mutation($p:ID!){delProject(project:$p){id}}", {{"p", id}}).error(), "");
    }
    // A template of `team` keeping one template space of its own.
    std::pair<std::string, std::string> template_with_space(const std::string& team, const std::string& author) {
        // Returns the template's id, then its space's. The space is a projects row of type
        // 'template' without members, tied to the template only through template_items.
        std::string id = qv::app::new_server_id();
        std::string kept = qv::app::new_server_id();
        sql("INSERT INTO templates (id, team_id, name, author_id, created_at, updated_at) VALUES (?1, ?2, 'Sprint kit', ?3, 'x', 'x')",
            {id, team, author});
        sql("INSERT INTO projects (id, team_id, name, type, created_at, updated_at) VALUES (?1, ?2, 'Kit space', 'template', 'x', 'x')",
            {kept, team});
        sql("INSERT INTO template_items (template_id, kind, item_id, position) VALUES (?1, 'space', ?2, 0)", {id, kept});
        return {id, kept};
    }
    void del_template(Browser& b, const std::string& id) {
        ASSERT_EQ(gql(&b, "mutation($id:ID!){delTemplate(id:$id){id}}", {{"id", id}}).error(), "");
    }
    std::string count(const std::string& statement, const std::string& bound) { return value(statement, bound); }
};

// First compares what each of four people is shown, then has people try to restore and purge
// things outside their own list, checking that the rows stay as they were.
TEST_F(TrashKindsTest, EachPersonIsShownTheDocumentsSpacesAndTemplatesTheyCouldSee) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");      // ada's team, in the shared space
    Browser carol = person("carol@example.com");  // ada's team, in no space of ada's
    Browser eve = person("eve@example.com");      // another team
    join(bob, team_of(ada));
    join(carol, team_of(ada));
    const std::string team = team_of(ada);
    // Two spaces with different members: Bob belongs to the first, only Ada to the second. That is
    // what separates their lists once Ada has left the second.
    auto shared = space(team, {id_of(ada), id_of(bob)}, {"Backlog"}, "Shared");
    auto left = space(team, {id_of(ada)}, {"Backlog"}, "Left behind");
    std::string space_doc = doc(team, shared.id, "Plan");
    std::string team_doc = doc(team, "", "Handbook");
    std::string old_doc = doc(team, "", "Old");
    auto [kit, kit_space] = template_with_space(team, id_of(ada));
    del_doc(ada, space_doc);
    del_doc(ada, team_doc);
    del_doc(ada, old_doc);
    // Has to follow del_doc, which sets deleted_at itself and would overwrite an earlier value.
    // Moved back 30.5 days, the document is expected to count as expired.
    sql("UPDATE docs SET deleted_at = ?1 WHERE id = ?2", {days_ago(30.5), old_doc});
    leave_space(ada, left.id);
    del_template(ada, kit);

    struct Case {
        const char* who;
        Browser* browser;
        // A set, because the order of the list is not being checked here.
        std::set<std::string> shown;
    };
    // The template's own space is in nobody's set: a deleted template is listed as one item,
    // without the space it keeps.
    const Case cases[] = {
        {"ada: everything but the expired document", &ada, {space_doc, team_doc, left.id, kit}},
        {"bob: not the space ada left", &bob, {space_doc, team_doc, kit}},
        {"carol: not the shared space's document", &carol, {team_doc, kit}},
        {"eve: nothing of another team", &eve, {}},
    };
    for (const auto& c : cases) {
        std::set<std::string> shown;
        for (const auto& item : deleted_items(*c.browser)) shown.insert(item["id"].get<std::string>());
        EXPECT_EQ(shown, c.shown) << c.who;
    }
    // The sets above compare ids alone; this pass checks the type and name Ada sees, and that a
    // document also names its space.
    for (const auto& item : deleted_items(ada)) {
        if (item["id"] == space_doc) {
            EXPECT_EQ(item["type"], "doc");
            EXPECT_EQ(item["name"], "Plan");
            EXPECT_EQ(item["project"]["name"], "Shared");
        } else if (item["id"] == left.id) {
            EXPECT_EQ(item["type"], "space");
            EXPECT_EQ(item["name"], "Left behind");
        } else if (item["id"] == kit) {
            EXPECT_EQ(item["type"], "template");
        }
    }

    // Nobody restores or purges what they are not shown, and nothing changes when they try.
    struct Refusal {
        const char* name;
        Browser* who;
        std::string id;
        const char* type;
        // Where the row is looked up, kept apart from `type` because the last case deliberately
        // sends a type that does not match the row's table.
        const char* table;
    };
    // Each case expects the same "Item not found", so a refusal does not reveal whether the item
    // exists. Ada is refused too: for a space that can be reached only through its template, and
    // for a document she may restore, but not under the wrong type.
    const Refusal refusals[] = {
        {"a space someone else left", &bob, left.id, "space", "projects"},
        {"a document of a space not joined", &carol, space_doc, "doc", "docs"},
        {"another team's document", &eve, team_doc, "doc", "docs"},
        {"another team's template", &eve, kit, "template", "templates"},
        {"a template's own space", &ada, kit_space, "space", "projects"},
        {"a document named as a template", &ada, team_doc, "template", "docs"},
    };
    for (const auto& r : refusals) {
        // Holds the exact stored value, so the check below catches a refused call that restores or
        // purges the row, and also one that merely stamps it with a new time.
        std::string before = deleted_at(r.table, r.id);
        EXPECT_EQ(restore(*r.who, r.id, r.type).error(), "Item not found") << r.name;
        EXPECT_EQ(purge(*r.who, r.id, r.type).error(), "Item not found") << r.name;
        EXPECT_EQ(deleted_at(r.table, r.id), before) << r.name;
    }
    // Ada deleted this one herself and could have restored it in time. Once expired it gets the
    // same refusal, and its row is gone altogether rather than still marked as deleted.
    EXPECT_EQ(restore(ada, old_doc, "doc").error(), "Item not found");
    EXPECT_EQ(deleted_at("docs", old_doc), "<gone>") << "expired documents are purged on the way";
}

// Deletes one item of each kind, restores them one after the other, and checks every one twice: in
// its row and through the ordinary query that lists its kind.
TEST_F(TrashKindsTest, RestoringBringsEachKindBackWhereItWas) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    join(bob, team_of(ada));
    const std::string team = team_of(ada);
    auto shared = space(team, {id_of(ada), id_of(bob)});
    auto left = space(team, {id_of(ada)}, {"Backlog"}, "Left behind");
    // Created before Ada leaves and never deleted on its own, so it shows whether a space's tasks
    // can be reached again after the restore.
    auto kept_task = task(ada, {{"project", left.id}, {"name", "still here"}});
    std::string plan = doc(team, shared.id, "Plan");
    auto [kit, kit_space] = template_with_space(team, id_of(ada));
    del_doc(ada, plan);
    leave_space(ada, left.id);
    del_template(ada, kit);

    // Bob, a member of the document's space, brings back what Ada deleted.
    auto doc_answer = restore(bob, plan, "doc");
    ASSERT_EQ(doc_answer.error(), "");
    // The restore answers with the item as it now is, hence without a deletion time; the next line
    // checks that the row agrees.
    EXPECT_TRUE(doc_answer.body["data"]["restoreDeletedItem"]["deletedAt"].is_null());
    EXPECT_EQ(deleted_at("docs", plan), "<null>");
    auto walls = gql(&ada, "query($p:ID){getWalls(project:$p){id}}", {{"p", shared.id}});
    EXPECT_EQ(ids(walls.body["data"]["getWalls"]), std::vector<std::string>{plan}) << walls.body.dump();

    // The space comes back with Ada as its member, and its tasks with it.
    ASSERT_EQ(restore(ada, left.id, "space").error(), "");
    EXPECT_EQ(deleted_at("projects", left.id), "<null>");
    auto spaces = gql(&ada, "{getProjects{id}}");
    auto listed = ids(spaces.body["data"]["getProjects"]);
    // Searches for the space instead of comparing the whole list, since Ada is a member of the
    // shared space too.
    EXPECT_NE(std::find(listed.begin(), listed.end(), left.id), listed.end()) << spaces.body.dump();
    EXPECT_EQ(ids(list(ada, {{"project", left.id}})), std::vector<std::string>{kept_task["id"]});

    // The template comes back with the space it keeps.
    ASSERT_EQ(restore(bob, kit, "template").error(), "");
    // Bob restored it although Ada is the author: being in the team is enough for a template.
    EXPECT_EQ(deleted_at("templates", kit), "<null>");
    EXPECT_EQ(deleted_at("projects", kit_space), "<null>");
    auto templates = gql(&ada, "{getTemplates{id}}");
    EXPECT_EQ(ids(templates.body["data"]["getTemplates"]), std::vector<std::string>{kit}) << templates.body.dump();
    // Nothing may stay behind in the list, neither the three restored items nor the template's
    // space.
    EXPECT_TRUE(deleted_items(ada).empty());
}

// Fills the tables around each item first, then purges a document, a space and a template in turn.
// The counts of zero mean something only because a row was there before.
TEST_F(TrashKindsTest, PurgingRemovesTheRecordWithWhatHangsOffItAndItsRooms) {
    Browser ada = person("ada@example.com");
    const std::string team = team_of(ada);
    auto keep = space(team, {id_of(ada)}, {"Backlog"}, "Kept");
    auto left = space(team, {id_of(ada)}, {"Backlog"}, "Left behind");
    // Assigned to Ada so that task_assignees has a row for the purge to remove.
    auto in_left = task(ada, {{"project", left.id}, {"users", json::array({id_of(ada)})}});
    auto elsewhere = task(ada, {{"project", keep.id}});
    // Puts a task of the kept space under one of the space about to be purged, so the purge meets
    // a child it must not take along.
    sql("UPDATE tasks SET parent_id = ?1 WHERE id = ?2", {in_left["id"], elsewhere["id"]});
    std::string left_doc = doc(team, left.id, "In the space");
    std::string lone_doc = doc(team, "", "Alone");
    // Rooms are named by kind and id, "task:<id>" or "doc:<id>". One snapshot is stored for each,
    // since the purge has to find them by that name.
    for (const auto& room : {"task:" + in_left["id"].get<std::string>(), "doc:" + left_doc, "doc:" + lone_doc}) {
        sql("INSERT INTO collab_snapshots (room, state, through_seq, updated_at) VALUES (?1, 'x', 0, 'x')", {room});
    }
    auto [kit, kit_space] = template_with_space(team, id_of(ada));
    del_doc(ada, lone_doc);
    leave_space(ada, left.id);
    del_template(ada, kit);

    ASSERT_EQ(purge(ada, lone_doc, "doc").error(), "");
    EXPECT_EQ(deleted_at("docs", lone_doc), "<gone>");
    // The prefix is joined on in SQL, which rebuilds the room name from the bare id.
    EXPECT_EQ(count("SELECT COUNT(*) FROM collab_snapshots WHERE room = 'doc:' || ?1", lone_doc), "0");

    // One call must clear the space with its task, document, states, assignees and snapshots.
    // left_doc was never deleted by itself; it goes because its space does.
    ASSERT_EQ(purge(ada, left.id, "space").error(), "");
    EXPECT_EQ(deleted_at("projects", left.id), "<gone>");
    EXPECT_EQ(deleted_at("tasks", in_left["id"]), "<gone>");
    EXPECT_EQ(deleted_at("docs", left_doc), "<gone>");
    EXPECT_EQ(count("SELECT COUNT(*) FROM states WHERE project_id = ?1", left.id), "0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM task_assignees WHERE task_id = ?1", in_left["id"]), "0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM collab_snapshots WHERE room = 'task:' || ?1", in_left["id"]), "0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM collab_snapshots WHERE room = 'doc:' || ?1", left_doc), "0");
    // A task of another space that hung under a purged one stays, on its own.
    EXPECT_EQ(value("SELECT parent_id FROM tasks WHERE id = ?1", elsewhere["id"]), "<null>");
    // The other space must be untouched: still there and not marked as deleted.
    EXPECT_EQ(deleted_at("projects", keep.id), "<null>");

    ASSERT_EQ(purge(ada, kit, "template").error(), "");
    EXPECT_EQ(deleted_at("templates", kit), "<gone>");
    // The kept space goes with its template; otherwise it would remain as a row that no template
    // refers to.
    EXPECT_EQ(deleted_at("projects", kit_space), "<gone>");
    EXPECT_EQ(count("SELECT COUNT(*) FROM template_items WHERE template_id = ?1", kit), "0");
    EXPECT_TRUE(deleted_items(ada).empty());
    // Purging is final: the space is now refused with the same message as an item that was not
    // shown to the caller.
    EXPECT_EQ(restore(ada, left.id, "space").error(), "Item not found");
}

}  // namespace
}  // namespace qv::testing
