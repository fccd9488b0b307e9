// Messages of space and task chats: sending under client ids, paging, editing and deleting
// one's own, threads, reactions, and what input is refused.
#include "chats/chats_fixture.h"

namespace qv::testing {
namespace {

// A and B are both members of one team and one space, so when B is refused something here, the
// cause is authorship or ownership and not access to the chat.
class MessagesTest : public ChatsTest {
protected:
    void SetUp() override {
        ChatsTest::SetUp();
        a = person("a@chat.test");
        b = person("b@chat.test");
        join(b, team_of(a));
        room = space(team_of(a), {id_of(a), id_of(b)});
    }
    Browser a, b;
    std::string room;
    json chat() const { return {{"project", room}}; }
    // A stored picture of the space, written straight into the store.
    std::string file_in(const std::string& space_id, const std::string& author, const std::string& name = "f.png") {
        std::string id = "c" + qv::app::random_hex(12);
        // The team is looked up from the space, so that the file row and its location agree with
        // where the space really belongs.
        const std::string team = value("SELECT team_id FROM projects WHERE id = ?1", space_id);
        // The location reuses the bound team and space: for team T and space S it becomes
        // T/S/files/code1, the path the attachment test expects to read back. The code is the same
        // for every file, so only the ids tell two files of one space apart.
        sql("INSERT INTO files (id, team_id, project_id, author_id, name, type, size, code, location, category, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'image/png', 10, 'code1', ?2 || '/' || ?3 || '/files/code1', 'media', 'x', 'x')",
            {id, team, space_id, author, name});
        return id;
    }
};

TEST_F(MessagesTest, KeepsTheClientIdAndTakesTheAuthorFromTheSession) {
    // The request has no author variable at all, so the author checked below can only come from
    // A's session.
    auto m = sent(a, chat(), "hello", {{"id", "cmsg000000000000000000001"}});
    EXPECT_EQ(m["id"], "cmsg000000000000000000001");
    EXPECT_EQ(m["author"]["id"], id_of(a));
    // No type was sent; a message without one is stored as text.
    EXPECT_EQ(m["type"], "text");
    EXPECT_EQ(m["project"]["id"], room);
    auto seen = messages(b, chat());
    ASSERT_EQ(seen.error(), "");
    ASSERT_EQ(seen.body["data"]["getMessages"].size(), 1u);
    EXPECT_EQ(seen.body["data"]["getMessages"][0]["id"], "cmsg000000000000000000001");
}

TEST_F(MessagesTest, ATakenIdIsRefusedUnlessTheSameSendIsRepeated) {
    sent(a, chat(), "first", {{"id", "cdup"}});
    // A retry of the very same send answers the stored message and stores nothing new.
    auto again = send(a, chat(), "first", {{"id", "cdup"}});
    EXPECT_EQ(again.error(), "");
    EXPECT_EQ(again.body["data"]["setMessage"]["body"], "first");
    // The id alone does not make a retry. The same id with another body is refused, and so is the
    // same id and body from another person on the next line.
    EXPECT_EQ(send(a, chat(), "changed", {{"id", "cdup"}}).error(), "A message with this id already exists");
    EXPECT_EQ(send(b, chat(), "first", {{"id", "cdup"}}).error(), "A message with this id already exists");
    // Four sends under one id have left exactly one message, with its first text.
    EXPECT_EQ(bodies(a, chat()), std::vector<std::string>{"first"});
}

TEST_F(MessagesTest, PagesOfTwentyNewestFirstOffsetByFirst) {
    // Sends m0 to m44. Newest first, the pages are m44 to m25 at offset 0, m24 to m5 at 20, and
    // the remaining five, m4 to m0, at 40. An offset past the end, such as 60, gives an empty page
    // and no error.
    for (int i = 0; i < 45; ++i) sent(a, chat(), "m" + std::to_string(i));
    auto page = bodies(b, chat());
    ASSERT_EQ(page.size(), 20u);
    EXPECT_EQ(page.front(), "m44");
    EXPECT_EQ(page.back(), "m25");
    EXPECT_EQ(bodies(b, chat(), 20).front(), "m24");
    auto last = bodies(b, chat(), 40);
    EXPECT_EQ(last, (std::vector<std::string>{"m4", "m3", "m2", "m1", "m0"}));
    EXPECT_TRUE(bodies(b, chat(), 60).empty());
}

TEST_F(MessagesTest, OnlyTheAuthorEditsAndDeletes) {
    auto m = sent(a, chat(), "draft");
    // B can read the chat, as the listing below shows, but being a member of the space does not
    // give the right to change another's message.
    EXPECT_EQ(edit(b, m["id"], "hijacked").error(), "Not allowed");
    EXPECT_EQ(remove(b, m["id"]).error(), "Not allowed");
    auto edited = edit(a, m["id"], "final");
    ASSERT_EQ(edited.error(), "");
    EXPECT_EQ(edited.body["data"]["ediMessage"]["body"], "final");
    EXPECT_EQ(bodies(b, chat()), std::vector<std::string>{"final"});

    auto removed = remove(a, m["id"]);
    ASSERT_EQ(removed.error(), "");
    EXPECT_FALSE(removed.body["data"]["delMessage"]["deletedAt"].is_null());
    EXPECT_TRUE(bodies(b, chat()).empty());
    // Once deleted, the message counts as missing even for its author, so the answer is "not
    // found" and not "Not allowed".
    EXPECT_EQ(edit(a, m["id"], "again").error(), "Message not found");
}

TEST_F(MessagesTest, FilesAreNotEditedAsText) {
    auto m = sent(a, chat(), "📁 Shared a File", {{"type", "file"}, {"file", file_in(room, id_of(a))}});
    // The author himself is refused, so it is the message's type that decides here and not who is
    // asking.
    EXPECT_EQ(edit(a, m["id"], "other").error(), "Only written messages can be edited");
}

TEST_F(MessagesTest, AnAttachmentArrivesWithItsFileAndReadsAsGoneOnceDeleted) {
    const std::string file = file_in(room, id_of(a), "photo.png");
    auto m = sent(a, chat(), "📁 Shared a File", {{"type", "file"}, {"file", file}});
    EXPECT_EQ(m["file"]["name"], "photo.png");
    auto seen = messages(b, chat());
    ASSERT_EQ(seen.error(), "");
    // This refers into `seen`, so it must not be used after `seen` is assigned again further down.
    const json& got = seen.body["data"]["getMessages"][0]["file"];
    EXPECT_EQ(got["id"], file);
    EXPECT_EQ(got["name"], "photo.png");
    EXPECT_EQ(got["type"], "image/png");
    EXPECT_EQ(got["location"], team_of(a) + "/" + room + "/files/code1");
    // Only the file's row is marked as deleted; the message is not touched. The next read still
    // lists the message but with a null file, which shows that the file's state is looked up when
    // messages are read.
    sql("UPDATE files SET deleted_at = 'x' WHERE id = ?1", {file});
    seen = messages(b, chat());
    ASSERT_EQ(seen.error(), "");
    EXPECT_TRUE(seen.body["data"]["getMessages"][0]["file"].is_null());
}

TEST_F(MessagesTest, AnAttachmentMustBeAFileTheSenderCanOpenInTheChatsTeam) {
    // C stays in a team of his own, so his file fails on the team. The file in `closed` is in A's
    // team but in a space whose only member is B, so it fails on the space.
    Browser c = person("c@chat.test");
    const std::string elsewhere = space(team_of(c), {id_of(c)});
    const std::string foreign = file_in(elsewhere, id_of(c), "secret.pdf");
    // A space of the same team that the sender has not joined.
    const std::string closed = file_in(space(team_of(a), {id_of(b)}), id_of(b), "closed.pdf");
    // The third id matches no file at all. All three get the same error, so the answer does not
    // tell the sender whether a file he cannot open exists.
    for (const std::string& file : {foreign, closed, std::string("cmissing1")}) {
        auto answer = send(a, chat(), "📁 Shared a File", {{"type", "file"}, {"file", file}});
        EXPECT_EQ(answer.error(), "File not found") << file;
    }
    // A refused attachment stops the whole send; no message is left behind without its file.
    EXPECT_TRUE(bodies(b, chat()).empty());
}

TEST_F(MessagesTest, RepliesJoinTheirParentsThreadOneLevelDeep) {
    auto parent = sent(a, chat(), "question");
    auto reply = sent(b, chat(), "answer", {{"parentId", parent["id"]}});
    EXPECT_EQ(reply["parentId"], parent["id"]);
    EXPECT_EQ(reply["parent"]["body"], "question");
    EXPECT_EQ(reply["parent"]["author"]["id"], id_of(a));

    auto list = messages(a, chat()).body["data"]["getMessages"];
    ASSERT_EQ(list.size(), 2u);
    // The reply is a message in the list like any other and, being newer, stands at index 0. The
    // parent follows at index 1 and names the reply in its `replies`.
    EXPECT_EQ(list[1]["id"], parent["id"]);
    ASSERT_EQ(list[1]["replies"].size(), 1u);
    EXPECT_EQ(list[1]["replies"][0]["id"], reply["id"]);

    // The thread is one level deep: a message that has a parent cannot be a parent.
    EXPECT_EQ(send(a, chat(), "deeper", {{"parentId", reply["id"]}}).error(), "A reply cannot be answered in its own thread");
    auto elsewhere = space(team_of(a), {id_of(a)});
    // A may write in this other space, but the parent is not in that chat, so it is treated as if
    // it did not exist.
    EXPECT_EQ(send(a, {{"project", elsewhere}}, "cross", {{"parentId", parent["id"]}}).error(), "Message not found");
}

TEST_F(MessagesTest, ReactionsAreOnePerPersonAndEmojiAndRemovedByTheirOwner) {
    auto m = sent(a, chat(), "ship it?");
    auto first = react(b, m["id"], "👍");
    ASSERT_EQ(first.error(), "");
    // The same person with the same emoji gets the existing reaction back, with its id, and no
    // second one is made. A's thumb on the same message is a separate reaction, hence two in the
    // list below.
    auto twice = react(b, m["id"], "👍");
    EXPECT_EQ(twice.body["data"]["setReaction"]["id"], first.body["data"]["setReaction"]["id"]);
    ASSERT_EQ(react(a, m["id"], "👍").error(), "");

    auto reactions = messages(a, chat()).body["data"]["getMessages"][0]["reactions"];
    ASSERT_EQ(reactions.size(), 2u);
    EXPECT_EQ(reactions[0]["user"]["id"], id_of(b));

    std::string id = first.body["data"]["setReaction"]["id"];
    // A wrote the message, yet that gives no right to remove B's reaction from it.
    EXPECT_EQ(unreact(a, id).error(), "Not allowed");
    ASSERT_EQ(unreact(b, id).error(), "");
    reactions = messages(a, chat()).body["data"]["getMessages"][0]["reactions"];
    ASSERT_EQ(reactions.size(), 1u);
    EXPECT_EQ(reactions[0]["user"]["id"], id_of(a));
}

TEST_F(MessagesTest, RefusesMalformedInput) {
    // One refused send per row. An `extra` of {} is a null JSON value, which adds no variables to
    // the request.
    struct Case {
        const char* what;
        json chat;
        std::string body;
        json extra;
        const char* error;
    };
    std::string long_body(100'001, 'x');
    // Starts at 5 and ends at 2. The other fields are well formed, so the range is the only ground
    // for refusal.
    json bad_mention = json::array({{{"type", "user"}, {"idMention", "u1"}, {"label", "Ada"}, {"start", 5}, {"end", 2}}});
    // Here the range is in order and the type is what must be refused, so that markup cannot be
    // stored as a mention's kind.
    json odd_kind = json::array({{{"type", "<b>"}, {"idMention", "u1"}, {"label", "Ada"}, {"start", 0}, {"end", 4}}});
    std::vector<Case> cases{
        {"blank body", chat(), "  \n ", {}, "A message needs some text"},
        {"oversized body", chat(), long_body, {}, "The message is too long"},
        {"activity written by a client", chat(), "joined", {{"type", "Activity"}}, "Unknown message type"},
        {"assistant answer written by a client", chat(), "sure", {{"type", "ai"}}, "Unknown message type"},
        {"range ending before it starts", chat(), "hi @Ada", {{"entities", bad_mention}}, "Invalid mention"},
        {"mention of no known kind", chat(), "hi @Ada", {{"entities", odd_kind}}, "Invalid mention"},
        {"two chats", {{"project", room}, {"task", "c1"}}, "hi", {}, "Name exactly one chat"},
        {"no chat", json::object(), "hi", {}, "Name exactly one chat"},
        {"meeting room", {{"meetingroom", "c1"}}, "hi", {}, "Chat not found"},
        {"id with quotes", chat(), "hi", {{"id", "x' OR 1=1"}}, "Invalid message id"},
    };
    for (const auto& c : cases) EXPECT_EQ(send(a, c.chat, c.body, c.extra).error(), c.error) << c.what;
    // Every row above left the chat empty. This has to come before the last check, which stores
    // the message "ok" to have something to react to.
    EXPECT_TRUE(bodies(a, chat()).empty());
    EXPECT_EQ(react(a, sent(a, chat(), "ok")["id"], "").error(), "Invalid emoji");
}

TEST_F(MessagesTest, MentionsAreStoredWithFreshIds) {
    json mention = json::array({{{"type", "user"}, {"idMention", id_of(b)}, {"label", "Ada L"}, {"start", 0}, {"end", 7}}});
    auto m = sent(a, chat(), "@Ada L hello", {{"entities", mention}});
    ASSERT_EQ(m["entities"].size(), 1u);
    EXPECT_EQ(m["entities"][0]["idMention"], id_of(b));
    EXPECT_EQ(m["entities"][0]["end"], 7);
    // The client sent no id for the mention; the 24 characters were given by the server. The
    // person and the range come back as they were sent.
    EXPECT_EQ(m["entities"][0]["id"].get<std::string>().size(), 24u);
}

TEST_F(MessagesTest, AnEditCarriesTheMentionsOfTheNewText) {
    json ada = json::array({{{"type", "user"}, {"idMention", id_of(b)}, {"label", "Ada L"}, {"start", 0}, {"end", 7}}});
    auto m = sent(a, chat(), "@Ada L hello", {{"entities", ada}});
    const std::string id = m["id"];
    // Reads the column itself and not an answer of the API, so the checks below see what an edit
    // really stored. It queries again on each call.
    auto stored = [&] { return json::parse(value("SELECT entities FROM messages WHERE id = ?1", id)); };

    // No mentions sent: the stored ones stay.
    ASSERT_EQ(edit(a, id, "@Ada L hello again").error(), "");
    ASSERT_EQ(stored().size(), 1u);

    // In "hi @Bo" the @ is character 3 and the o is character 5, so the range 3 to 6 has an end
    // that lies just past the mention.
    json moved = json::array({{{"type", "user"}, {"idMention", id_of(a)}, {"label", "Bo"}, {"start", 3}, {"end", 6}}});
    auto edited = edit(a, id, "hi @Bo", {{"entities", moved}});
    ASSERT_EQ(edited.error(), "");
    ASSERT_EQ(edited.body["data"]["ediMessage"]["entities"].size(), 1u);
    EXPECT_EQ(edited.body["data"]["ediMessage"]["entities"][0]["idMention"], id_of(a));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0]["start"], 3);

    // Mentions all taken out of the text leave none; bad ones change nothing.
    json bad = json::array({{{"type", "user"}, {"idMention", id_of(a)}, {"label", "Bo"}, {"start", 5}, {"end", 1}}});
    EXPECT_EQ(edit(a, id, "hi", {{"entities", bad}}).error(), "Invalid mention");
    // The new text "hi" was sent along with the bad mention and was not stored either: an edit is
    // taken whole or not at all.
    EXPECT_EQ(value("SELECT body FROM messages WHERE id = ?1", id), "hi @Bo");
    // An empty array is a statement that there are no mentions, unlike the edit above that left
    // `entities` out and kept them.
    ASSERT_EQ(edit(a, id, "hi", {{"entities", json::array()}}).error(), "");
    EXPECT_TRUE(stored().empty());
}

TEST_F(MessagesTest, TaskChatsBelongToTheTasksSpace) {
    auto t = task(room, "Fix the login");
    auto m = sent(a, {{"task", t}}, "on it");
    EXPECT_EQ(m["task"]["id"], t);
    EXPECT_EQ(m["task"]["name"], "Fix the login");
    // B was never added to the task itself; being in its space is enough to read the chat.
    EXPECT_EQ(bodies(b, {{"task", t}}), std::vector<std::string>{"on it"});
    // The space's own chat holds none of it.
    EXPECT_TRUE(bodies(b, chat()).empty());
}

// The answer to a send is built from what was written, not read back: it must be the message
// exactly as its readers read it, whatever the message holds.
TEST_F(MessagesTest, TheAnswerToASendIsTheMessageAsItsReadersReadIt) {
    // Sent before the cases run, so it is older than all of them and never the first message of a
    // page.
    auto parent = sent(a, chat(), "question");
    const std::string t = task(room, "Fix the login");
    // Opens a conversation without a first text, so the message sent in the last case is the
    // newest there.
    auto opened = set_privat(a, {{"id", id_of(b)}});
    ASSERT_EQ(opened.error(), "");
    const std::string privat = opened.body["data"]["setPrivat"]["id"];
    json mention = json::array({{{"type", "user"}, {"idMention", id_of(b)}, {"label", "B"}, {"start", 0}, {"end", 2}}});
    struct Case {
        const char* what;
        json chat;
        json extra;
    };
    const Case cases[] = {
        {"a reply with a mention", chat(), {{"parentId", parent["id"]}, {"entities", mention}}},
        {"an attachment", chat(), {{"type", "file"}, {"file", file_in(room, id_of(a), "photo.png")}}},
        {"in a task's chat", {{"task", t}}, json::object()},
        {"in a conversation", {{"privat", privat}}, json::object()},
    };
    // Two of the cases share the space's chat. That does no harm, because each is read back right
    // after it was sent and the newest message comes first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json answer = sent(a, c.chat, "hello", c.extra);
        auto read = messages(a, c.chat);
        ASSERT_EQ(read.error(), "");
        ASSERT_FALSE(read.body["data"]["getMessages"].empty());
        // Compares the whole JSON, nested author, file, task, mentions and thread included. A
        // field added to the shared selection is therefore covered here without another check.
        EXPECT_EQ(answer, read.body["data"]["getMessages"][0]);
    }
}

}  // namespace
}  // namespace qv::testing
