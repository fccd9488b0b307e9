/*
 * Helpers of two kinds work together here: some insert spaces, states and tags by SQL, the others
 * send GraphQL as a given browser. A test usually makes a space first, because its id and state
 * ids go into the variables of the task calls. Creating and editing select the same fields, so
 * their records can be compared with each other and with a later read. For live updates,
 * subscribe_tasks must return before the change is made, and next_task then takes the message from
 * that socket.
 */
#pragma once
// The real server with helpers for the tasks tests: people in teams, spaces with members and
// states written straight into the store (so these tests depend on no other domain), and the
// task operations as the web client sends them.
#include <gtest/gtest.h>

#include "app/secrets.h"
#include "support/live_server.h"

namespace qv::testing {

// Shared by set_task and edit, and usable in a getTask query, so that a write's answer and a read
// have the same members and compare as whole objects.
inline const char* kTaskFields =
    "id idCode name deadline completedAt recurrentFrequency recurrentAmount positionSection positionDuedate "
    "positionAsignee userPosition deletedAt isTemplate stateProject{id value} project{id} parentTask{id} sprint{id} "
    "tags{id} users{id} followers{id} author{id} totalTrackedTime trackingTimes{id duration user{id}}";

class TasksTest : public LiveServerTest {
protected:
    struct Space {
        // Generated afresh for each space, so one test can hold several spaces, even with equal
        // names.
        std::string id;
        std::vector<std::string> states;  // in position order
    };


    // `members` must not be empty: its first entry becomes the space's author, and front() on an
    // empty vector is undefined. The times are stored as the text 'x', so a test that depends on
    // them has to write its own.
    Space space(const std::string& team, const std::vector<std::string>& members,
                const std::vector<std::string>& states = {"Backlog", "In progress", "Completed"},
                const std::string& name = "Space") {
        Space s{qv::app::new_server_id(), {}};
        sql("INSERT INTO projects (id, team_id, name, author_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'x', 'x')",
            {s.id, team, name, members.front()});
        for (const auto& m : members) {
            sql("INSERT INTO project_members (project_id, user_id, joined_at) VALUES (?1, ?2, 'x')", {s.id, m});
        }
        // Positions count from 1, so states[i] has position i + 1: by default Backlog is 1, In
        // progress 2 and Completed 3.
        int position = 1;
        for (const auto& state : states) {
            std::string id = qv::app::new_server_id();
            sql("INSERT INTO states (id, project_id, value, position, icon) VALUES (?1, ?2, ?3, ?4, 100)",
                {id, s.id, state, std::to_string(position++)});
            s.states.push_back(id);
        }
        return s;
    }
    // With `list` set the row is marked is_sprint, which is what a task's sprint refers to. Each
    // tag has the same name, so tests tell them apart by id.
    std::string tag(const std::string& space_id, bool list = false) {
        std::string id = qv::app::new_server_id();
        sql("INSERT INTO tags (id, project_id, name, is_sprint, created_at) VALUES (?1, ?2, 'tag', ?3, 'x')",
            {id, space_id, list ? "1" : "0"});
        return id;
    }

    // Returns the raw answer, so a test can also check a refusal. Variables missing from `vars`
    // are simply not sent; name is the one declared as required, so a call without it is an
    // invalid request.
    Answer set_task(Browser& b, json vars) {
        return gql(&b,
                   std::string("mutation S($id:ID,$name:String!,$project:ID,$stateProject:ID,$users:[ID!],$tags:[ID],"
                               "$sprint:ID,$parentTask:ID,$deadline:DateTime,$recurrentFrequency:String,$recurrentAmount:Int,"
                               "$positionSection:Float,$positionDuedate:Float,$positionAsignee:Float,$priority:Int){"
                               "setTask(id:$id,name:$name,project:$project,stateProject:$stateProject,users:$users,tags:$tags,"
                               "sprint:$sprint,parentTask:$parentTask,deadline:$deadline,recurrentFrequency:$recurrentFrequency,"
                               "recurrentAmount:$recurrentAmount,positionSection:$positionSection,positionDuedate:$positionDuedate,"
                               "positionAsignee:$positionAsignee,priority:$priority){") +
                       kTaskFields + "}}",
                   vars);
    }
    // Creates a task and returns its record; fails the test when refused.
    json task(Browser& b, json vars) {
        // The creating side supplies the id, so one is made up unless the test brings its own.
        // `vars` is a copy, and the defaults do not reach the caller.
        if (!vars.contains("id")) vars["id"] = "c" + qv::app::random_hex(12);
        if (!vars.contains("name")) vars["name"] = "Task";
        auto answer = set_task(b, vars);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return void and cannot be used in a
        // function with a result. A refused call therefore marks the test failed but carries on.
        EXPECT_EQ(answer.error(), "") << vars.dump();
        return answer.body["data"]["setTask"];
    }
    // The `id` argument overwrites any id inside `vars`. Unlike in set_task the name is optional,
    // so a single member can be sent alone.
    Answer edit(Browser& b, const std::string& id, json vars) {
        vars["id"] = id;
        return gql(&b,
                   std::string("mutation E($id:ID!,$name:String,$stateProject:ID,$project:ID,$newproject:ID,$users:[ID],"
                               "$tags:[ID],$sprint:ID,$parentTask:ID,$deadline:DateTime,$priority:Int){ediTask(id:$id,name:$name,"
                               "stateProject:$stateProject,project:$project,newproject:$newproject,users:$users,tags:$tags,"
                               "sprint:$sprint,parentTask:$parentTask,deadline:$deadline,priority:$priority){") +
                       kTaskFields + "}}",
                   vars);
    }
    json list(Browser& b, json vars) {
        auto answer = gql(&b,
                          "query L($project:ID,$stateProject:ID,$assignees:[ID],$duedate:String,$first:Int,$skip:Int,"
                          "$sort:String,$sortDirection:String,$name:String,$timeZone:String){getTasksNew(project:$project,"
                          "stateProject:$stateProject,assignees:$assignees,duedate:$duedate,first:$first,skip:$skip,sort:$sort,"
                          "sortDirection:$sortDirection,name:$name,timeZone:$timeZone){id name}}",
                          vars);
        EXPECT_EQ(answer.error(), "") << vars.dump();
        return answer.body["data"]["getTasksNew"];
    }
    // Keeps the order of the answer, for tests that check sorting.
    static std::vector<std::string> ids(const json& tasks) {
        std::vector<std::string> out;
        for (const auto& t : tasks) out.push_back(t["id"]);
        return out;
    }
    // Sorts the ids, for references whose order is not being checked; the expected list must be
    // sorted as well.
    static std::vector<std::string> ref_ids(const json& refs) {
        std::vector<std::string> out;
        for (const auto& r : refs) out.push_back(r["id"]);
        std::sort(out.begin(), out.end());
        return out;
    }

    // A socket signed in as `b` with subTask(team) subscribed under `id` and registered.
    std::unique_ptr<websocket::stream<tcp::socket>> subscribe_tasks(Browser& b, const std::string& team) {
        auto ws = socket(signed_in_payload(b));
        beast::error_code ec;
        EXPECT_EQ(read(*ws, ec), R"({"type":"connection_ack"})");
        ws->write(asio::buffer(json{{"id", "t"},
                                    {"type", "subscribe"},
                                    {"payload", {{"query", "subscription($t:ID!){subTask(team:$t){id name deletedAt}}"},
                                                 {"variables", {{"t", team}}}}}}
                                   .dump()));
        // The pong serves as a barrier: the ping follows the subscribe message on the same socket,
        // so once it is answered the subscription has been taken in and a change made next is not
        // missed.
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
        EXPECT_EQ(read(*ws, ec), R"({"type":"pong"})");
        return ws;
    }
    // An empty read gives a null JSON value instead of a parse error, so a test can tell that no
    // message came.
    static json next_task(websocket::stream<tcp::socket>& ws) {
        beast::error_code ec;
        auto text = read(ws, ec);
        return text.empty() ? json() : json::parse(text)["payload"]["data"]["subTask"];
    }
};

}  // namespace qv::testing
