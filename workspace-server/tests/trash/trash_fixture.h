/*
 * Adds to the tasks fixture the calls that delete, list, restore and purge, plus a direct look at
 * the stored deletion mark. A test deletes through the API, may move deleted_at back with
 * days_ago, and then checks both the answer and the row.
 */
#pragma once
// The recently-deleted operations as the web client sends them, on the tasks tests' server.
#include <chrono>

#include "graphql/datetime.h"
#include "tasks/tasks_fixture.h"

namespace qv::testing {

inline constexpr const char* kItemFields = "id type name deletedAt expiresAt project{id name}";

// Takes fractions: 30.5 days is 2,635,200,000 milliseconds before now, written in the server's own
// time format.
inline std::string days_ago(double days) {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return qv::graphql::format_iso8601(now.count() - static_cast<std::int64_t>(days * 86'400'000));
}

class TrashTest : public TasksTest {
protected:
    Answer restore(Browser& b, const std::string& id, const std::string& type) {
        return gql(&b, std::string("mutation R($id:ID!,$type:String!){restoreDeletedItem(id:$id,type:$type){") + kItemFields + "}}",
                   {{"id", id}, {"type", type}});
    }
    Answer purge(Browser& b, const std::string& id, const std::string& type) {
        return gql(&b, "mutation P($id:ID!,$type:String!){purgeDeletedItem(id:$id,type:$type){id}}", {{"id", id}, {"type", type}});
    }
    json deleted_items(Browser& b) {
        auto answer = gql(&b, std::string("query GetDeletedItems{getDeletedItems{") + kItemFields + "}}");
        EXPECT_EQ(answer.error(), "");
        return answer.body["data"]["getDeletedItems"];
    }
    // A failed ASSERT leaves only this helper; the test is marked failed but goes on.
    void del_task(Browser& b, const std::string& id, bool subtasks = false) {
        ASSERT_EQ(gql(&b, "mutation($t:ID!,$s:Boolean){delTask(task:$t,delSubtasks:$s){id}}", {{"t", id}, {"s", subtasks}}).error(), "");
    }
    void del_list(Browser& b, const std::string& id) {
        ASSERT_EQ(gql(&b, "mutation($id:ID!){delTag(id:$id){id}}", {{"id", id}}).error(), "");
    }
    // The row's deleted_at, "<null>" while alive, "<gone>" once purged.
    std::string deleted_at(const std::string& table, const std::string& id) {
        // Counting first separates a missing row from one whose deleted_at is NULL. The table name
        // is joined into the statement, so pass a literal.
        if (value("SELECT COUNT(*) FROM " + table + " WHERE id = ?1", id) == "0") return "<gone>";
        return value("SELECT deleted_at FROM " + table + " WHERE id = ?1", id);
    }
    std::unique_ptr<websocket::stream<tcp::socket>> subscribe_tags(Browser& b) {
        auto ws = socket(signed_in_payload(b));
        beast::error_code ec;
        EXPECT_EQ(read(*ws, ec), R"({"type":"connection_ack"})");
        ws->write(asio::buffer(json{{"id", "g"}, {"type", "subscribe"}, {"payload", {{"query", "subscription{subTag{id name deletedAt}}"}}}}.dump()));
        // As in subscribe_tasks, the pong shows that the subscription was handled before the
        // helper returns.
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
        EXPECT_EQ(read(*ws, ec), R"({"type":"pong"})");
        return ws;
    }
};

}  // namespace qv::testing
