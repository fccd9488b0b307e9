// Client-chosen ids are one namespace across kinds of record: a task, document, message, time
// entry or setting is refused an id that any record already holds, whoever holds it, so an id
// always names one record (collaboration rooms, mentions and links look records up by it).
#include <functional>

#include "docs/docs_fixture.h"

namespace qv::testing {
namespace {

class RecordIdCollisionTest : public DocsTest {
protected:
    std::string task(Browser& b, const std::string& space, const std::string& id) {
        auto answer = set_task(b, space, id);
        EXPECT_EQ(answer.error(), "") << id;
        return id;
    }
    Answer set_task(Browser& b, const std::string& space, const std::string& id) {
        return gql(&b, "mutation($id:ID,$p:ID){setTask(id:$id,name:\"T\",project:$p){id}}", {{"id", id}, {"p", space}});
    }
};

TEST_F(RecordIdCollisionTest, AnIdAnyRecordHoldsIsRefusedToEveryKindAndTeam) {
    Browser ada = person("ada@example.com");
    Browser carl = person("carl@example.com");
    ASSERT_NE(team_of(ada), team_of(carl));
    auto ada_space = space(team_of(ada), {id_of(ada)});
    auto carl_space = space(team_of(carl), {id_of(carl)});
    // Ada's document, whose id a public share address shows; her task and message.
    const std::string doc_id = doc(ada, {{"title", "Plan"}, {"project", ada_space}})["id"];
    const std::string task_id = task(ada, ada_space, "c" + qv::app::random_hex(12));
    const std::string message_id = "c" + qv::app::random_hex(12);
    auto sent = gql(&ada, "mutation($id:ID,$p:ID){setMessage(id:$id,body:\"hi\",project:$p){id}}",
                    {{"id", message_id}, {"p", ada_space}});
    ASSERT_EQ(sent.error(), "");
    const std::string carl_task = task(carl, carl_space, "c" + qv::app::random_hex(12));

    struct Case {
        const char* name;
        std::function<Answer()> write;
    };
    const std::vector<Case> cases = {
        {"another team's task under a document's id", [&] { return set_task(carl, carl_space, doc_id); }},
        {"the owner's own task under her document's id", [&] { return set_task(ada, ada_space, doc_id); }},
        {"a task under a message's id", [&] { return set_task(carl, carl_space, message_id); }},
        {"a document under another team's task id",
         [&] { return set_workspace(carl, {{"id", task_id}, {"title", "x"}, {"project", carl_space}}); }},
        {"a document under a space's id",
         [&] { return set_workspace(carl, {{"id", carl_space}, {"title", "x"}, {"project", carl_space}}); }},
        {"a duplicated task under a document's id",
         [&] { return gql(&carl, "mutation($id:ID,$t:ID!){duplicateTask(id:$id,task:$t){id}}", {{"id", doc_id}, {"t", carl_task}}); }},
        {"a message under a document's id",
         [&] {
             return gql(&carl, "mutation($id:ID,$p:ID){setMessage(id:$id,body:\"hi\",project:$p){id}}",
                        {{"id", doc_id}, {"p", carl_space}});
         }},
        {"a time entry under a document's id",
         [&] {
             return gql(&carl, "mutation($id:ID!,$t:ID!){addTimeEntry(task:$t,duration:60,startTime:\"2026-01-01T00:00:00Z\",id:$id){id}}",
                        {{"id", doc_id}, {"t", carl_task}});
         }},
        {"a setting under a task's id",
         [&] { return gql(&carl, "mutation($id:ID){setSetting(id:$id,name:\"n\",active:true){id}}", {{"id", task_id}}); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.write().error(), "This id is already in use") << c.name;
    }
    // Nothing was written under the taken ids, and the document is still Ada's alone.
    EXPECT_EQ(value("SELECT COUNT(*) FROM tasks WHERE id = ?1", doc_id), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM docs WHERE id = ?1", task_id), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM messages WHERE id = ?1", doc_id), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM time_entries WHERE id = ?1", doc_id), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM user_settings WHERE id = ?1", task_id), "0");
    EXPECT_EQ(get_wall(ada, doc_id).body["data"]["getWall"]["title"], "Plan");

    // A fresh id is fine, and a create sent again is still answered with what it made.
    const std::string fresh = "c" + qv::app::random_hex(12);
    EXPECT_EQ(set_task(carl, carl_space, fresh).error(), "");
    EXPECT_EQ(set_task(carl, carl_space, fresh).error(), "");
}

}  // namespace
}  // namespace qv::testing
