// Who may read and write which chat, and the per-person unread counts and read marks.
#include "chats/chats_fixture.h"

namespace qv::testing {
namespace {

class ChatAccessTest : public ChatsTest {
protected:
    void SetUp() override {
        ChatsTest::SetUp();
        a = person("a@access.test");
        b = person("b@access.test");
        outsider = person("c@access.test");  // same team, not in the space
        stranger = person("d@other.test");   // another team
        join(b, team_of(a));
        join(outsider, team_of(a));
        room = space(team_of(a), {id_of(a), id_of(b)});
        work = task(room);
        auto p = set_privat(a, {{"id", id_of(b)}, {"text", "psst"}});
        EXPECT_EQ(p.error(), "");
        privat = p.body["data"]["setPrivat"]["id"];
    }
    Browser a, b, outsider, stranger;
    std::string room, work, privat;
};

TEST_F(ChatAccessTest, NoOneOutsideAChatReadsOrWritesIt) {
    auto m = sent(a, {{"project", room}}, "members only");
    auto reaction = react(a, m["id"], "👀").body["data"]["setReaction"]["id"];
    struct Who {
        const char* name;
        Browser* browser;
    };
    for (Who who : {Who{"same team, not a member", &outsider}, Who{"another team", &stranger}}) {
        for (const json& chat : {json{{"project", room}}, json{{"task", work}}, json{{"privat", privat}}}) {
            SCOPED_TRACE(std::string(who.name) + " " + chat.dump());
            EXPECT_EQ(messages(*who.browser, chat).error(), "Chat not found");
            EXPECT_EQ(send(*who.browser, chat, "let me in").error(), "Chat not found");
            EXPECT_EQ(last_viewed(*who.browser, chat).error(), "Chat not found");
        }
        SCOPED_TRACE(who.name);
        EXPECT_EQ(send(*who.browser, {{"project", room}}, "sneaky reply", {{"parentId", m["id"]}}).error(), "Chat not found");
        EXPECT_EQ(react(*who.browser, m["id"], "👎").error(), "Message not found");
        EXPECT_EQ(unreact(*who.browser, reaction).error(), "Reaction not found");
        EXPECT_EQ(edit(*who.browser, m["id"], "defaced").error(), "Message not found");
        EXPECT_EQ(remove(*who.browser, m["id"]).error(), "Message not found");
    }
    EXPECT_EQ(bodies(b, {{"project", room}}), std::vector<std::string>{"members only"});
    EXPECT_EQ(bodies(b, {{"privat", privat}}), std::vector<std::string>{"psst"});
    Browser signed_out;
    EXPECT_EQ(messages(signed_out, {{"project", room}}).error(), "No access token");
}

TEST_F(ChatAccessTest, ALeftMemberLosesTheChat) {
    sent(a, {{"task", work}}, "before");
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
    EXPECT_EQ(project(b, room)["unread"], 2);
    EXPECT_EQ(project(a, room)["unread"], 1);
    EXPECT_FALSE(project(b, room)["lastMessage"].is_null());

    ASSERT_EQ(last_viewed(b, {{"project", room}}).error(), "");
    EXPECT_EQ(project(b, room)["unread"], 0);
    EXPECT_FALSE(project(b, room)["updated"].is_null());
    EXPECT_EQ(project(a, room)["unread"], 1);

    sent(a, {{"project", room}}, "three");
    ASSERT_EQ(remove(a, second["id"]).error(), "");
    EXPECT_EQ(project(b, room)["unread"], 1);
}

TEST_F(ChatAccessTest, TaskAndConversationChatsKeepTheirOwnCounts) {
    sent(a, {{"task", work}}, "task news");
    EXPECT_EQ(task_chat(b, work)["unread"], 1);
    EXPECT_FALSE(task_chat(b, work)["lastMessage"].is_null());
    EXPECT_TRUE(task_chat(b, work)["updated"].is_null());
    EXPECT_EQ(project(b, room)["unread"], 0);
    ASSERT_EQ(last_viewed(b, {{"task", work}}).error(), "");
    EXPECT_EQ(task_chat(b, work)["unread"], 0);
    EXPECT_FALSE(task_chat(b, work)["updated"].is_null());

    auto mine = privats(b);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["unread"], 1);
    ASSERT_EQ(last_viewed(b, {{"privat", privat}}).error(), "");
    EXPECT_EQ(privats(b)[0]["unread"], 0);
    EXPECT_EQ(privats(a)[0]["unread"], 0);
}

TEST_F(ChatAccessTest, AConversationIsReusedAndNamedAfterTheOtherPerson) {
    auto again = set_privat(b, {{"email", "A@Access.test"}, {"text", "hi back"}});
    ASSERT_EQ(again.error(), "");
    EXPECT_EQ(again.body["data"]["setPrivat"]["id"], privat);
    EXPECT_EQ(bodies(a, {{"privat", privat}}), (std::vector<std::string>{"hi back", "psst"}));
    EXPECT_EQ(privats(a)[0]["name"], "Ada L");
    EXPECT_TRUE(privats(outsider).empty());

    EXPECT_EQ(set_privat(a, {{"id", id_of(stranger)}, {"text", "hi"}}).error(), "No such user found");
    EXPECT_EQ(set_privat(a, {{"id", id_of(a)}, {"text", "me"}}).error(), "Choose someone else to write to");
    EXPECT_EQ(set_privat(a, {{"email", "nobody@else.test"}, {"text", "hi"}}).error(), "Invite this person to the team first");
    EXPECT_EQ(privats(a).size(), 1u);
}

}  // namespace
}  // namespace qv::testing
