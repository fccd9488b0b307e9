/*
 * Each chat operation is one GraphQL call made through a signed-in Browser, and its raw Answer is
 * returned so that a test can check either the data or the error text. A chat is passed around as
 * a JSON object with one key, which doubles as the start of the request's variables, so the same
 * helper serves spaces, tasks and conversations. Some helpers wrap others, check that no error
 * came back and unpack the data for tests that expect success. Live delivery is tested over
 * websockets, where a ping and its pong mark a known point in the stream of frames: events can be
 * awaited or shown to be absent without any sleeping.
 */
#pragma once
// The real server with helpers for the chats tests: people in teams, spaces and tasks written
// straight into the store (so these tests depend on no other domain's writes), and the chat
// operations as the web client sends them.
#include <gtest/gtest.h>

#include "app/secrets.h"
#include "support/live_server.h"

namespace qv::testing {

// Sending, editing, deleting and reading all select these same fields, so a message from one
// operation can be compared whole with the same message from another. The text is spliced in after
// an opening brace, and each caller adds the closing ones.
inline const char* kMessageFields =
    "id body type author{id} file{id name type location} createdAt privat{id} project{id} task{id name} "
    "entities{id type idMention start end label} "
    "reactions{id emoji user{id}} parent{id body author{id}} parentId replies{id createdAt} deletedAt";

class ChatsTest : public LiveServerTest {
protected:
    std::string space(const std::string& team, const std::vector<std::string>& members) {
        return seed_space(team, members);
    }
    std::string task(const std::string& space_id, const std::string& name = "Task") {
        // The id is drawn afresh on each call, so a test can make several tasks with the same
        // name.
        std::string id = "c" + qv::app::random_hex(12);
        sql("INSERT INTO tasks (id, project_id, name, created_at, updated_at) VALUES (?1, ?2, ?3, 'x', 'x')", {id, space_id, name});
        return id;
    }

    // `chat` holds the one chat argument, e.g. {{"project", id}}; `extra` adds id, type, parentId...
    Answer send(Browser& b, const json& chat, const std::string& body, json extra = json::object()) {
        // The chat's key becomes the first variable. The query declares every kind of chat, so
        // {"task", id} simply leaves the other chat variables unset, and a test can name two chats
        // or none to provoke a refusal.
        json vars = chat;
        vars["body"] = body;
        // Entries of `extra` go in last and would replace a body or chat of the same name. A null
        // `extra` has no items and adds nothing, which the table tests rely on when they pass {}.
        for (auto& [k, v] : extra.items()) vars[k] = v;
        return gql(&b,
                   std::string("mutation SetMessage($id:ID,$body:String,$project:ID,$meetingroom:ID,$privat:ID,$task:ID,"
                               "$type:String,$file:ID,$entities:[EntityInput],$parentId:ID){setMessage(id:$id,body:$body,"
                               "project:$project,meetingroom:$meetingroom,privat:$privat,task:$task,type:$type,file:$file,"
                               "entities:$entities,parentId:$parentId){") +
                       kMessageFields + "}}",
                   vars);
    }
    // For sends that must succeed. It uses EXPECT because gtest's ASSERT macros need a function
    // returning void, so after a failure the test runs on with whatever data came back; the body
    // is printed to show which send it was.
    json sent(Browser& b, const json& chat, const std::string& body, json extra = json::object()) {
        auto answer = send(b, chat, body, std::move(extra));
        EXPECT_EQ(answer.error(), "") << body;
        return answer.body["data"]["setMessage"];
    }
    Answer messages(Browser& b, const json& chat, std::optional<int> first = std::nullopt) {
        json vars = chat;
        // `first` is how many of the newest messages to skip, not how many to fetch: with 45
        // messages, 20 starts the page at the 21st newest. Left out, the page starts at the
        // newest.
        if (first) vars["first"] = *first;
        return gql(&b,
                   std::string("query GetMessages($project:ID,$invitation:ID,$meetingroom:ID,$task:ID,$privat:ID,$first:Int){"
                               "getMessages(project:$project,invitation:$invitation,meetingroom:$meetingroom,task:$task,"
                               "privat:$privat,first:$first){") +
                       kMessageFields + "}}",
                   vars);
    }
    // Keeps the order the server answered in, newest first, so front() is the latest message of
    // the page.
    std::vector<std::string> bodies(Browser& b, const json& chat, std::optional<int> first = std::nullopt) {
        auto answer = messages(b, chat, first);
        EXPECT_EQ(answer.error(), "");
        std::vector<std::string> out;
        for (const auto& m : answer.body["data"]["getMessages"]) out.push_back(m["body"]);
        return out;
    }
    Answer edit(Browser& b, const std::string& id, const std::string& body, json extra = json::object()) {
        // The id and body are written over `extra`, which in practice carries only `entities`.
        // Leaving `entities` out keeps the stored mentions, while an empty array clears them.
        extra["id"] = id;
        extra["body"] = body;
        return gql(&b,
                   std::string("mutation EdiMessage($id:ID!,$body:String,$entities:[EntityInput]){ediMessage(id:$id,body:$body,"
                               "entities:$entities){") +
                       kMessageFields + "}}",
                   extra);
    }
    Answer remove(Browser& b, const std::string& id) {
        return gql(&b, std::string("mutation DelMessage($id:ID!){delMessage(id:$id){") + kMessageFields + "}}", {{"id", id}});
    }
    Answer react(Browser& b, const std::string& message, const std::string& emoji) {
        return gql(&b, "mutation SetReaction($messageId:ID!,$emoji:String!){setReaction(messageId:$messageId,emoji:$emoji){id emoji user{id}}}",
                   {{"messageId", message}, {"emoji", emoji}});
    }
    Answer unreact(Browser& b, const std::string& id) {
        return gql(&b, "mutation DelReaction($id:ID!){delReaction(id:$id){id}}", {{"id", id}});
    }
    Answer last_viewed(Browser& b, const json& chat) {
        return gql(&b, "mutation LastViewed($project:ID,$task:ID,$privat:ID,$meetingroom:ID){lastViewed(project:$project,"
                       "task:$task,privat:$privat,meetingroom:$meetingroom)}",
                   chat);
    }
    // The tests pass the other person's user id as `id`, with an optional first `text`. The id in
    // the answer is the conversation's own, and that is the one to use as {"privat", id}.
    Answer set_privat(Browser& b, json vars) {
        return gql(&b, "mutation SetPrivat($text:String,$email:String,$id:ID){setPrivat(text:$text,email:$email,id:$id){"
                       "id name logo lastMessage updated unread users{id}}}",
                   vars);
    }
    json privats(Browser& b) {
        auto answer = gql(&b, "query GetPrivats{getPrivats{id name lastMessage updated unread users{id}}}");
        EXPECT_EQ(answer.error(), "");
        return answer.body["data"]["getPrivats"];
    }
    // The space as getProjects shows it to `b`; null when it is not listed.
    json project(Browser& b, const std::string& id) {
        auto answer = gql(&b, "query GetProjects{getProjects{id unread lastMessage updated}}");
        EXPECT_EQ(answer.error(), "");
        for (const auto& p : answer.body["data"]["getProjects"]) {
            if (p["id"] == id) return p;
        }
        // Becomes a JSON null, so a test can ask is_null() to learn that the space is not listed.
        return nullptr;
    }
    json task_chat(Browser& b, const std::string& id) {
        auto answer = gql(&b, "query GetTask($id:ID!){getTask(id:$id){id unread lastMessage updated}}", {{"id", id}});
        EXPECT_EQ(answer.error(), "");
        return answer.body["data"]["getTask"];
    }

    std::unique_ptr<websocket::stream<tcp::socket>> subscribe(Browser& b, const std::string& query) {
        auto ws = socket(signed_in_payload(b));
        beast::error_code ec;
        // The acknowledgement has to be taken off the socket first, or the read below would find
        // it in place of the pong.
        EXPECT_EQ(read(*ws, ec), R"({"type":"connection_ack"})");
        // Every subscription uses the id "s", which is enough because each call opens a socket of
        // its own.
        ws->write(asio::buffer(json{{"id", "s"}, {"type", "subscribe"}, {"payload", {{"query", query}}}}.dump()));
        // The pong proves the subscription is in place before the test goes on.
        ws->write(asio::buffer(std::string(R"({"type":"ping"})")));
        EXPECT_EQ(read(*ws, ec), R"({"type":"pong"})");
        return ws;
    }
    std::unique_ptr<websocket::stream<tcp::socket>> subscribe_messages(Browser& b) {
        return subscribe(b, "subscription{subMessage{id body deletedAt author{id} project{id} task{id} privat{id}}}");
    }
    // Waits for the next frame and takes one field out of its payload. An empty read or a frame
    // without that field gives null, so a missed event shows up as a failed comparison in the
    // test.
    static json next(websocket::stream<tcp::socket>& ws, const std::string& field) {
        beast::error_code ec;
        auto text = read(ws, ec);
        return text.empty() ? json() : json::parse(text)["payload"]["data"][field];
    }
    // Nothing was delivered on `ws` before now.
    static void expect_quiet(websocket::stream<tcp::socket>& ws) {
        // Frames arrive in order, so an event delivered earlier would be read here instead of the
        // pong and fail the check. It reads one frame only, so events the test does expect must be
        // taken with next() beforehand.
        ws.write(asio::buffer(std::string(R"({"type":"ping"})")));
        beast::error_code ec;
        EXPECT_EQ(read(ws, ec), R"({"type":"pong"})");
    }
};

}  // namespace qv::testing
