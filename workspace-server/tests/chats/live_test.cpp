// Live delivery of messages, reactions and conversations: only the people who may read a chat
// receive its changes.
#include "chats/chats_fixture.h"

namespace qv::testing {
namespace {

// Four people at growing distance from one space: A and B are its members, the outsider shares
// their team but not the space, and the stranger belongs to another team. A leak can thus be
// traced to the missing space check or the missing team check.
class ChatLiveTest : public ChatsTest {
protected:
    void SetUp() override {
        ChatsTest::SetUp();
        a = person("a@live.test");
        b = person("b@live.test");
        outsider = person("c@live.test");
        stranger = person("d@elsewhere.test");
        join(b, team_of(a));
        join(outsider, team_of(a));
        room = space(team_of(a), {id_of(a), id_of(b)});
    }
    Browser a, b, outsider, stranger;
    std::string room;
};

TEST_F(ChatLiveTest, MessagesReachTheChatsReadersOnly) {
    // The listeners subscribe before anything is sent, so whatever the server delivers to them
    // from here on is waiting on their sockets.
    auto to_b = subscribe_messages(b);
    auto to_outsider = subscribe_messages(outsider);
    auto to_stranger = subscribe_messages(stranger);
    auto t = task(room);

    auto m = sent(a, {{"task", t}}, "in the task");
    auto got = next(*to_b, "subMessage");
    EXPECT_EQ(got["id"], m["id"]);
    EXPECT_EQ(got["body"], "in the task");
    EXPECT_EQ(got["task"]["id"], t);
    EXPECT_EQ(got["author"]["id"], id_of(a));

    // B answers; A (listening now) receives the answer, and the edit and deletion after it.
    auto to_a = subscribe_messages(a);
    auto answer = sent(b, {{"task", t}}, "thanks");
    EXPECT_EQ(next(*to_a, "subMessage")["body"], "thanks");
    // The author's own subscription receives the message too.
    EXPECT_EQ(next(*to_b, "subMessage")["body"], "thanks");
    ASSERT_EQ(edit(b, answer["id"], "thanks!").error(), "");
    EXPECT_EQ(next(*to_a, "subMessage")["body"], "thanks!");
    ASSERT_EQ(remove(b, answer["id"]).error(), "");
    // A deletion comes through the same subscription as a new message, told apart by `deletedAt`
    // being set.
    EXPECT_FALSE(next(*to_a, "subMessage")["deletedAt"].is_null());

    // Checked last, so that one pong for each socket covers the send, the answer, the edit and the
    // deletion together.
    expect_quiet(*to_outsider);
    expect_quiet(*to_stranger);
}

TEST_F(ChatLiveTest, ReactionsAndConversationsReachTheirPeopleOnly) {
    auto reactions_b = subscribe(b, "subscription{subReaction{id emoji user{id} message{id} deletedAt}}");
    auto reactions_outsider = subscribe(outsider, "subscription{subReaction{id emoji}}");
    auto m = sent(b, {{"project", room}}, "lunch?");
    auto r = react(a, m["id"], "🍕");
    ASSERT_EQ(r.error(), "");
    auto got = next(*reactions_b, "subReaction");
    EXPECT_EQ(got["emoji"], "🍕");
    EXPECT_EQ(got["message"]["id"], m["id"]);
    EXPECT_TRUE(got["deletedAt"].is_null());
    // Removal goes by the reaction's own id from the answer above, not by message and emoji.
    ASSERT_EQ(unreact(a, r.body["data"]["setReaction"]["id"]).error(), "");
    EXPECT_FALSE(next(*reactions_b, "subReaction")["deletedAt"].is_null());
    expect_quiet(*reactions_outsider);

    auto privats_b = subscribe(b, "subscription{subPrivat{id name unread}}");
    auto privats_outsider = subscribe(outsider, "subscription{subPrivat{id}}");
    // Opened after "lunch?" was sent, to watch for the conversation's first text leaking as a
    // message; the socket above watches for the conversation itself.
    auto messages_outsider = subscribe_messages(outsider);
    ASSERT_EQ(set_privat(a, {{"id", id_of(b)}, {"text", "a word?"}}).error(), "");
    auto conversation = next(*privats_b, "subPrivat");
    EXPECT_EQ(conversation["name"], "Ada L");
    expect_quiet(*privats_outsider);
    expect_quiet(*messages_outsider);
}

}  // namespace
}  // namespace qv::testing
