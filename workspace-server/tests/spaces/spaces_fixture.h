#pragma once
// The real server with helpers for the spaces tests: teams with members, spaces, and rows the
// tasks domain would write (inserted straight into the store).
#include <gtest/gtest.h>

#include "support/live_server.h"

namespace qv::testing {

class SpacesTest : public LiveServerTest {
protected:
    // A second person who joins `owner`'s team through the mailed invitation.
    Browser teammate(Browser& owner, const std::string& email) {
        EXPECT_EQ(gql(&owner, "mutation E($e:String){addUserTeam(email:$e){id}}", {{"e", email}}).error(), "");
        Browser member;
        EXPECT_EQ(gql(&member, "mutation C($id:ID!,$e:String!){ediUserBasic(id:$id,firstname:\"T\",lastname:\"M\",email:$e,"
                               "password:\"long enough\"){token}}",
                      {{"id", find(last_mail(email), "/signup/user/u/")}, {"e", email}}).error(), "");
        return member;
    }

    // A new space of `owner` with `members` besides them; its id.
    std::string space(Browser& owner, const std::string& name, const std::vector<std::string>& members = {}) {
        auto answer = gql(&owner, "mutation S($n:String!,$u:[ID!]){setProject(name:$n,users:$u){id}}",
                          {{"n", name}, {"u", members}});
        EXPECT_EQ(answer.error(), "") << name;
        return answer.body["data"]["setProject"]["id"].get<std::string>();
    }

    json projects(Browser& b) {
        auto answer = gql(&b, "{getProjects{id name isPersonal position users{id isAuth}}}");
        EXPECT_EQ(answer.error(), "");
        return answer.body["data"]["getProjects"];
    }
    std::vector<std::string> project_names(Browser& b) {
        std::vector<std::string> names;
        for (const auto& p : projects(b)) names.push_back(p["name"]);
        return names;
    }
    json states(Browser& b, const std::string& space_id) {
        auto answer = gql(&b, "query Q($p:ID){getStatesProject(project:$p){id value position icon}}", {{"p", space_id}});
        EXPECT_EQ(answer.error(), "");
        return answer.body["data"]["getStatesProject"];
    }

    // A task row as the tasks domain keeps it.
    void insert_task(const std::string& id, const std::string& space_id, const std::string& state_id,
                     const std::string& sprint_id = "") {
        auto db = store_->connection();
        auto q = (*db)->prepare(
            "INSERT INTO tasks (id, project_id, name, state_id, sprint_id, created_at, updated_at) "
            "VALUES (?1, ?2, 'task', ?3, NULLIF(?4, ''), 'now', 'now')");
        ASSERT_TRUE(q) << q.error();
        ASSERT_TRUE(q->bind(1, id).bind(2, space_id).bind(3, state_id).bind(4, sprint_id).run());
    }
    std::string column_of(const char* sql, const std::string& id) {
        auto db = store_->connection();
        auto q = (*db)->prepare(sql);
        EXPECT_TRUE(q) << q.error();
        if (!q || !q->bind(1, id).step() || q->is_null(0)) return "<null>";
        return q->text(0);
    }

    // A socket signed in as `b` with `query` subscribed under id "s" and registered.
    std::unique_ptr<websocket::stream<tcp::socket>> subscribed(Browser& b, const std::string& query) {
        auto ws = socket(signed_in_payload(b));
        beast::error_code ec;
        EXPECT_EQ(read(*ws, ec), R"({"type":"connection_ack"})");
        ws->write(asio::buffer(json{{"id", "s"}, {"type", "subscribe"}, {"payload", {{"query", query}}}}.dump()));
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
        EXPECT_EQ(read(*ws, ec), R"({"type":"pong"})");
        return ws;
    }
    static json next_event(websocket::stream<tcp::socket>& ws) {
        beast::error_code ec;
        auto text = read(ws, ec);
        return text.empty() ? json() : json::parse(text);
    }
};

}  // namespace qv::testing
