/*
 * Wraps the GraphQL calls and subscriptions of the documents tests around a live server. Helpers
 * that return an Answer leave the error to the test, so refusals can be checked; those that return
 * json or an id expect success themselves and hand back the unwrapped data. Spaces are seeded
 * directly, while folders and documents are created through mutations. The subscription helpers
 * use a ping and its pong as a marker in the message stream, which relies on one socket's messages
 * being handled in order.
 */
#pragma once
// The real server with helpers for the documents tests: people in teams and spaces written
// straight into the store (so these tests depend on no other domain), and the document
// operations as the web client sends them.
#include <gtest/gtest.h>

#include "app/secrets.h"
#include "support/live_server.h"

namespace qv::testing {

// A bare selection list: each query that uses it opens the braces before it and adds the closing
// pair after it.
inline const char* kDocFields = "id title emoji cover shared description preview folder{id} project{id} author{id} updatedAt deletedAt";

class DocsTest : public LiveServerTest {
protected:
    // A space of `team`; `invited` are listed but have not joined yet.
    std::string space(const std::string& team, const std::vector<std::string>& members,
                      const std::vector<std::string>& invited = {}) {
        return seed_space(team, members, invited);
    }

    // Variables missing from vars are not sent at all, which the server can tell apart from an
    // explicit null.
    Answer set_workspace(Browser& b, json vars) {
        return gql(&b,
                   std::string("mutation SetWorkspace($id:ID,$title:String,$project:ID,$folder:ID,$description:String,$cover:String){"
                               "setWorkspace(id:$id,title:$title,project:$project,folder:$folder,description:$description,cover:$cover){") +
                       kDocFields + "}}",
                   vars);
    }
    // A documents folder of `space`, or a files folder when `type` says so.
    std::string folder(Browser& b, const std::string& space, const char* type = "docs") {
        // The type is sent as a variable in both cases; a test passes "files" to get a folder that
        // documents may not be put in.
        auto answer = gql(&b, "mutation($p:ID!,$t:String){setFolder(name:\"Folder\",project:$p,type:$t){id}}",
                          {{"p", space}, {"t", type}});
        EXPECT_EQ(answer.error(), "");
        return answer.body["data"]["setFolder"]["id"];
    }
    json doc(Browser& b, json vars) {
        // An id chosen by the test is kept; otherwise a random one is made, because the client
        // names the document. vars is a copy, so the caller's object does not gain the id.
        if (!vars.contains("id")) vars["id"] = "c" + qv::app::random_hex(12);
        auto answer = set_workspace(b, vars);
        EXPECT_EQ(answer.error(), "") << vars.dump();
        return answer.body["data"]["setWorkspace"];
    }
    Answer get_wall(Browser& b, const std::string& id) {
        return gql(&b, std::string("query GetWall($id:ID!){getWall(id:$id){") + kDocFields + "}}", {{"id", id}});
    }
    Answer update_wall(Browser& b, const std::string& id, json vars) {
        // The document's id travels as "wall" beside the changes. A key left out keeps its field
        // as it is, while a null is sent on and can clear it.
        vars["wall"] = id;
        return gql(&b,
                   std::string("mutation UpdateWall($wall:ID!,$description:String,$cover:String,$title:String,$emoji:String,"
                               "$shared:Boolean,$folder:ID,$project:ID){updateWall(wall:$wall,description:$description,cover:$cover,"
                               "title:$title,emoji:$emoji,shared:$shared,folder:$folder,project:$project){") +
                       kDocFields + "}}",
                   vars);
    }
    Answer duplicate(Browser& b, const std::string& id) {
        return gql(&b, std::string("mutation DuplicateWorkspace($id:ID!){duplicateWorkspace(id:$id){") + kDocFields + "}}", {{"id", id}});
    }
    Answer del(Browser& b, const std::string& id) {
        return gql(&b, "mutation DelWorkspace($wall:ID!){delWorkspace(wall:$wall){id deletedAt}}", {{"wall", id}});
    }
    // With an empty object neither a space nor a folder is named, which asks for the unscoped
    // list.
    json walls(Browser& b, json vars) {
        auto answer = gql(&b, "query GetWalls($project:ID,$folder:ID,$limit:Int,$offset:Int){getWalls(project:$project,"
                              "folder:$folder,limit:$limit,offset:$offset){id title}}",
                          vars);
        EXPECT_EQ(answer.error(), "") << vars.dump();
        return answer.body["data"]["getWalls"];
    }
    static std::vector<std::string> titles(const json& docs) {
        std::vector<std::string> out;
        for (const auto& d : docs) out.push_back(d["title"]);
        return out;
    }

    // Returns once the subscription is in place. The acknowledgement has to be read first, as it
    // is the first message on the socket; the pong then shows that the server has got past the
    // subscribe message sent before the ping. Without that wait, a change made right afterwards
    // could be missed.
    std::unique_ptr<websocket::stream<tcp::socket>> subscribe_docs(Browser& b, const std::string& team) {
        auto ws = socket(signed_in_payload(b));
        beast::error_code ec;
        EXPECT_EQ(read(*ws, ec), R"({"type":"connection_ack"})");
        ws->write(asio::buffer(json{{"id", "d"},
                                    {"type", "subscribe"},
                                    {"payload", {{"query", "subscription($t:ID!){subDoc(team:$t){id title deletedAt}}"},
                                                 {"variables", {{"t", team}}}}}}
                                   .dump()));
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
        EXPECT_EQ(read(*ws, ec), R"({"type":"pong"})");
        return ws;
    }
    // Takes the next message off the socket and strips its envelope. An empty read becomes a null
    // json instead of a parse error, so the test's own expectations report the missing delivery.
    static json next_doc(websocket::stream<tcp::socket>& ws) {
        beast::error_code ec;
        auto text = read(ws, ec);
        return text.empty() ? json() : json::parse(text)["payload"]["data"]["subDoc"];
    }
    // Nothing was delivered on `ws` before now.
    static void expect_quiet(websocket::stream<tcp::socket>& ws) {
        // A delivery sent earlier would be read in place of the pong and fail the comparison, so
        // no timeout is needed to show silence.
        ws.write(asio::buffer(std::string(R"({"type":"ping"})")));
        beast::error_code ec;
        EXPECT_EQ(read(ws, ec), R"({"type":"pong"})");
    }
};

// The error of a getWall that finds nothing for the caller. Tests expect the same text for a
// deleted document and for one in a space the caller has not joined.
inline constexpr const char* kGone = "Cannot return null for non-nullable field Query.getWall.";

}  // namespace qv::testing
