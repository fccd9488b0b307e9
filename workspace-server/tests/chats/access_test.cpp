// Who may read and write which chat, and the per-person unread counts and read marks.
#include <map>

#include "chats/chats_fixture.h"

namespace qv::testing {
namespace {

// Sets up one space with a and b in it and two people outside it at different distances, plus the
// three kinds of chat: the space's own, a task's, and a conversation between a and b.
class ChatAccessTest : public ChatsTest {
protected:
    void SetUp() override {
        // Runs first, because the helpers below build on what the base fixture prepares.
        ChatsTest::SetUp();
        a = person("a@access.test");
        b = person("b@access.test");
        outsider = person("c@access.test");  // same team, not in the space
        stranger = person("d@other.test");   // another team
        join(b, team_of(a));
        join(outsider, team_of(a));
        room = space(team_of(a), {id_of(a), id_of(b)});
        work = task(room);
        // Opening a conversation also sends its first message, so b starts each test with one
        // unread message there.
        auto p = set_privat(a, {{"id", id_of(b)}, {"text", "psst"}});
        EXPECT_EQ(p.error(), "");
        privat = p.body["data"]["setPrivat"]["id"];
    }
    Browser a, b, outsider, stranger;
    std::string room, work, privat;
};

// Refusals are worded as "not found" and not as "forbidden", so they do not confirm that the chat
// or message exists.
TEST_F(ChatAccessTest, NoOneOutsideAChatReadsOrWritesIt) {
    auto m = sent(a, {{"project", room}}, "members only");
    // A real reaction, so that the attempt to remove it fails on access and not on an unknown id.
    auto reaction = react(a, m["id"], "👀").body["data"]["setReaction"]["id"];
    struct Who {
        const char* name;
        Browser* browser;
    };
    for (Who who : {Who{"same team, not a member", &outsider}, Who{"another team", &stranger}}) {
        // Each kind of chat is tried, since each finds its members in its own way: by the space,
        // by the task's space, or by the two people.
        for (const json& chat : {json{{"project", room}}, json{{"task", work}}, json{{"privat", privat}}}) {
            SCOPED_TRACE(std::string(who.name) + " " + chat.dump());
            EXPECT_EQ(messages(*who.browser, chat).error(), "Chat not found");
            EXPECT_EQ(send(*who.browser, chat, "let me in").error(), "Chat not found");
            EXPECT_EQ(last_viewed(*who.browser, chat).error(), "Chat not found");
        }
        SCOPED_TRACE(who.name);
        // Naming a real message as the parent must not open a way into the chat.
        EXPECT_EQ(send(*who.browser, {{"project", room}}, "sneaky reply", {{"parentId", m["id"]}}).error(), "Chat not found");
        EXPECT_EQ(react(*who.browser, m["id"], "👎").error(), "Message not found");
        EXPECT_EQ(unreact(*who.browser, reaction).error(), "Reaction not found");
        EXPECT_EQ(edit(*who.browser, m["id"], "defaced").error(), "Message not found");
        EXPECT_EQ(remove(*who.browser, m["id"]).error(), "Message not found");
    }
    // An error alone does not prove that nothing was stored. A member's view shows that no message
    // was added, changed or removed.
    EXPECT_EQ(bodies(b, {{"project", room}}), std::vector<std::string>{"members only"});
    EXPECT_EQ(bodies(b, {{"privat", privat}}), std::vector<std::string>{"psst"});
    Browser signed_out;
    // Without a session the request fails earlier and with another error, before the chat matters.
    EXPECT_EQ(messages(signed_out, {{"project", room}}).error(), "No access token");
}

TEST_F(ChatAccessTest, ALeftMemberLosesTheChat) {
    sent(a, {{"task", work}}, "before");
    // Removes the membership row directly. Access to the task's chat follows from the space, so
    // both chats must close at once, although b could open them before.
    sql("DELETE FROM project_members WHERE project_id = ?1 AND user_id = ?2", {room, id_of(b)});
    EXPECT_EQ(messages(b, {{"task", work}}).error(), "Chat not found");
    EXPECT_EQ(messages(b, {{"project", room}}).error(), "Chat not found");
}

TEST_F(ChatAccessTest, UnreadCountsOthersMessagesSinceTheLastView) {
    EXPECT_EQ(project(b, room)["unread"], 0);
    EXPECT_TRUE(project(b, room)["lastMessage"].is_null());
    sent(a, {{"project", room}}, "one");
    auto second = sent(a, {{"project", room}}, "two");
    sent(b, {{"project", room}}, "mine does not count");
    // Of three messages two are from others, so b has 2 unread; a sees only b's one. A person's
    // own messages do not count.
    EXPECT_EQ(project(b, room)["unread"], 2);
    EXPECT_EQ(project(a, room)["unread"], 1);
    EXPECT_FALSE(project(b, room)["lastMessage"].is_null());

    ASSERT_EQ(last_viewed(b, {{"project", room}}).error(), "");
    EXPECT_EQ(project(b, room)["unread"], 0);
    EXPECT_FALSE(project(b, room)["updated"].is_null());
    // A read mark belongs to one person: b's view leaves a's count as it was.
    EXPECT_EQ(project(a, room)["unread"], 1);

    sent(a, {{"project", room}}, "three");
    ASSERT_EQ(remove(a, second["id"]).error(), "");
    // The deleted message was older than b's view and no longer counted, so its removal must not
    // lower the number: only "three" is unread.
    EXPECT_EQ(project(b, room)["unread"], 1);
}

TEST_F(ChatAccessTest, TaskAndConversationChatsKeepTheirOwnCounts) {
    sent(a, {{"task", work}}, "task news");
    EXPECT_EQ(task_chat(b, work)["unread"], 1);
    EXPECT_FALSE(task_chat(b, work)["lastMessage"].is_null());
    // Stays null until the person first views the chat, even when messages are waiting.
    EXPECT_TRUE(task_chat(b, work)["updated"].is_null());
    // News in a task's chat does not add to the chat of the space that holds the task.
    EXPECT_EQ(project(b, room)["unread"], 0);
    ASSERT_EQ(last_viewed(b, {{"task", work}}).error(), "");
    EXPECT_EQ(task_chat(b, work)["unread"], 0);
    EXPECT_FALSE(task_chat(b, work)["updated"].is_null());

    auto mine = privats(b);
    ASSERT_EQ(mine.size(), 1u);
    // The one unread message is the "psst" that opened the conversation in SetUp.
    EXPECT_EQ(mine[0]["unread"], 1);
    ASSERT_EQ(last_viewed(b, {{"privat", privat}}).error(), "");
    EXPECT_EQ(privats(b)[0]["unread"], 0);
    EXPECT_EQ(privats(a)[0]["unread"], 0);
}

// A page of tasks reads every task's count in one go; each must be the count the task's own
// view gives, for each person.
TEST_F(ChatAccessTest, APageOfTasksCountsEachTasksUnreadAsTheTaskItselfDoes) {
    sql("INSERT INTO states (id, project_id, value, position) VALUES ('st-open', ?1, 'Open', 0)", {room});
    const std::vector<std::string> tasks = {work, task(room, "Second"), task(room, "Third")};
    for (const auto& t : tasks) sql("UPDATE tasks SET state_id = 'st-open' WHERE id = ?1", {t});
    sent(a, {{"task", tasks[0]}}, "one");
    sent(a, {{"task", tasks[0]}}, "two");
    // Sent after b's last view and then deleted, so it would raise b's count to 3 if deleted
    // messages were included.
    auto gone = sent(a, {{"task", tasks[0]}}, "deleted");
    ASSERT_EQ(remove(a, gone["id"]).error(), "");
    sent(a, {{"task", tasks[1]}}, "seen");
    // Puts the read mark between two messages of the same task, so that one counts and one does
    // not.
    ASSERT_EQ(last_viewed(b, {{"task", tasks[1]}}).error(), "");
    sent(a, {{"task", tasks[1]}}, "after the view");
    sent(b, {{"task", tasks[2]}}, "mine does not count");

    for (Browser* who : {&a, &b}) {
        auto page = gql(who, "query($p:ID){getTasksNew(project:$p){id unread}}", {{"p", room}});
        ASSERT_EQ(page.error(), "");
        // An empty page would let the loop below pass without comparing anything.
        ASSERT_EQ(page.body["data"]["getTasksNew"].size(), tasks.size());
        for (const auto& listed : page.body["data"]["getTasksNew"]) {
            EXPECT_EQ(listed["unread"], task_chat(*who, listed["id"])["unread"]) << listed.dump();
        }
    }
    auto counts = [&](Browser& who) {
        std::map<std::string, int> out;
        auto page = gql(&who, "query($p:ID){getTasksNew(project:$p){id unread}}", {{"p", room}});
        for (const auto& listed : page.body["data"]["getTasksNew"]) out[listed["id"]] = listed["unread"];
        return out;
    };
    // Fixed numbers as well, because the page and the single task could agree on the same wrong
    // count. For b these are two messages left after the deletion, one after the view, and none
    // for b's own.
    EXPECT_EQ(counts(b), (std::map<std::string, int>{{tasks[0], 2}, {tasks[1], 1}, {tasks[2], 0}}));
    EXPECT_EQ(counts(a), (std::map<std::string, int>{{tasks[0], 0}, {tasks[1], 0}, {tasks[2], 1}}));
}

TEST_F(ChatAccessTest, AConversationIsReusedAndNamedAfterTheOtherPerson) {
    // Written from the other side and with capitals in the address, yet it must find the
    // conversation that a began.
    auto again = set_privat(b, {{"email", "A@Access.test"}, {"text", "hi back"}});
    ASSERT_EQ(again.error(), "");
    EXPECT_EQ(again.body["data"]["setPrivat"]["id"], privat);
    // Messages are listed newest first.
    EXPECT_EQ(bodies(a, {{"privat", privat}}), (std::vector<std::string>{"hi back", "psst"}));
    EXPECT_EQ(privats(a)[0]["name"], "Ada L");
    EXPECT_TRUE(privats(outsider).empty());

    // An id from another team is answered as if there were no such user, while an unknown address
    // gets the advice to invite the person.
    EXPECT_EQ(set_privat(a, {{"id", id_of(stranger)}, {"text", "hi"}}).error(), "No such user found");
    EXPECT_EQ(set_privat(a, {{"id", id_of(a)}, {"text", "me"}}).error(), "Choose someone else to write to");
    EXPECT_EQ(set_privat(a, {{"email", "nobody@else.test"}, {"text", "hi"}}).error(), "Invite this person to the team first");
    // None of the three refused attempts may leave an empty conversation behind.
    EXPECT_EQ(privats(a).size(), 1u);
}

}  // namespace
}  // namespace qv::testing
