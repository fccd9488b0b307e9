/*
 * Puts questions to /api/brain on a running server and checks the status, the raw lines and the
 * decoded text. The cases cover the line format, who may ask about which item or space, bodies
 * that are refused, the mark on a refusal, and a server without a model. The expected answers are
 * exact strings, which works because the same input gives the same answer. Where a table expects a
 * status other than 200, it also expects no data line, so a refused request must not carry a piece
 * of an answer.
 */
#include "assistant/brain_fixture.h"

namespace qv::testing {
namespace {

const std::string kParagraph =
    "The launch moves to May. Marketing needs the new date for the launch campaign. "
    "Lunch was good. The launch date depends on the May security review.";

TEST_F(BrainTest, ASummaryStreamsAsEscapedDataLinesThatDecodeToTheChosenSentences) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto d = doc(ada, s);
    auto answer = ask(&ada, {{"message", kParagraph}, {"action", "summarize"}, {"itemId", d}, {"spaceId", s}, {"category", "docs"},
                             {"context", {{"title", "Plan"}, {"blocks", json::array()}}}});
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.content_type.rfind("text/plain", 0), 0U);
    EXPECT_EQ(answer.body.rfind("loading: ", 0), 0U) << "a status line comes first";
    // A status line and a single data line would give two line breaks, so more than three shows
    // that the answer was split.
    EXPECT_GT(std::count(answer.body.begin(), answer.body.end(), '\n'), 3) << "the answer comes in pieces";
    // Of four sentences two stay, in their order: those sharing most words with the rest.
    EXPECT_EQ(decoded(answer.body), "The launch moves to May. The launch date depends on the May security review.");

    // Quotes, backslashes and line breaks survive the line format.
    const std::string tricky = "say \"hi\" to C:\\temp\nthen leave";
    // Upper-casing has to happen before the text is escaped for the stream. The other way round,
    // the escape \n would become \N, which decodes to the letter N and loses the line break.
    auto upper = ask(&ada, {{"message", tricky}, {"action", "make this upper case"}, {"itemId", d}});
    ASSERT_EQ(upper.status, 200) << upper.body;
    EXPECT_EQ(decoded(upper.body), "SAY \"HI\" TO C:\\TEMP\nTHEN LEAVE");
}

TEST_F(BrainTest, OnlySomeoneWhoMayOpenTheItemOrSpaceIsAnswered) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    Browser cat = person("cat@example.com");
    Browser eve = person("eve@example.com");
    const std::string team = team_of(ada);
    // Sessions name the team they were opened in: both sign in again after joining.
    for (auto* who : {&bob, &cat}) {
        // Both join the team, but only bob is put in the space below. That makes cat the case of a
        // team member who still may not open the item.
        join(*who, team);
        auto relogin = gql(who, "mutation($e:String!,$p:String){login(email:$e,password:$p){token}}",
                           {{"e", who == &bob ? "bob@example.com" : "cat@example.com"}, {"p", "correct horse"}});
        EXPECT_EQ(relogin.error(), "");
    }
    auto s = space(team, {id_of(ada), id_of(bob)});
    auto d = doc(ada, s);
    auto eves_space = space(team_of(eve), {id_of(eve)});
    // Never signed in, so it holds no cookies and its request goes out without a session.
    Browser nobody;

    struct Case {
        const char* who;
        Browser* browser;
        // The fields that name an item or a space; the loop adds the same question to each of
        // them, so the cases differ only in who asks about what.
        json extra;
        int status;
    };
    // The refusals are told apart: 401 without a session, 403 for an item or space that exists but
    // is closed to this person, 404 for an item that does not exist. With neither named there is
    // nothing to open, so being signed in is enough.
    const Case cases[] = {
        {"no session", &nobody, {{"itemId", d}}, 401},
        {"the author", &ada, {{"itemId", d}}, 200},
        {"a member of the space", &bob, {{"itemId", d}, {"spaceId", s}}, 200},
        {"a team member outside the space", &cat, {{"itemId", d}}, 403},
        {"another team's user", &eve, {{"itemId", d}}, 403},
        {"another team's user naming only the space", &eve, {{"spaceId", s}}, 403},
        {"a member naming another team's space", &ada, {{"spaceId", eves_space}}, 403},
        {"an unknown item", &ada, {{"itemId", "c0000000000000000000000000"}}, 404},
        {"no item at all", &cat, json::object(), 200},
    };
    for (const auto& c : cases) {
        json body = c.extra;
        body["message"] = "Fix teh spelling.";
        body["action"] = "spelling";
        auto answer = ask(c.browser, body);
        EXPECT_EQ(answer.status, c.status) << c.who << ": " << answer.body;
        if (c.status == 200) {
            EXPECT_EQ(decoded(answer.body), "Fix the spelling.") << c.who;
        } else {
            // The status alone would not show an answer leaking into the body of a refusal.
            EXPECT_EQ(answer.body.find("data:"), std::string::npos) << c.who;
        }
    }
}

TEST_F(BrainTest, MalformedQuestionsAreRefusedWithoutAnAnswer) {
    Browser ada = person("ada@example.com");
    struct Case {
        const char* what;
        // Raw text instead of a json value, because a cut-off document such as the first case
        // cannot be held in one.
        std::string body;
        int status;
        // Only the last case sets a method; the others are posts.
        bhttp::verb method = bhttp::verb::post;
    };
    // Each body breaks one thing, mostly the type of a field. The blank message shows that
    // whitespace and line breaks alone do not count as a question.
    const Case cases[] = {
        {"not JSON", "{\"message\":", 400},
        {"a list", "[]", 400},
        {"no message", R"({"action":"summarize"})", 400},
        {"a number for a message", R"({"message":3})", 400},
        {"a blank message", R"({"message":"  \n "})", 400},
        {"an object for the action", R"({"message":"x","action":{}})", 400},
        {"blocks that are not a list", R"({"message":"x","context":{"blocks":"<p>"}})", 400},
        {"deep thinking as text", R"({"message":"x","deepThiking":"yes"})", 400},
        {"a message over the limit", json{{"message", std::string(100'001, 'a')}}.dump(), 400},
        {"a read", "", 405, bhttp::verb::get},
    };
    for (const auto& c : cases) {
        // Ada is signed in, so a 400 is about the body and not about a lacking session.
        auto answer = brain(&ada, c.body, c.method);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        EXPECT_EQ(answer.body.find("data:"), std::string::npos) << c.what;
    }
}

TEST_F(BrainTest, ARefusalIsMarkedAsOneBeforeItsReasonAndAnEditIsNot) {
    Browser ada = person("ada@example.com");
    auto refused = ask(&ada, {{"message", "Some text."}, {"action", "translate to french"}});
    // A refusal is still a 200: the request was fine, and the reason is streamed as the answer
    // text.
    ASSERT_EQ(refused.status, 200) << refused.body;
    // The line breaks around the mark require a line of its own that is not the first, since a
    // status line has to precede it.
    const auto mark = refused.body.find("\nrefusal: true\n");
    ASSERT_NE(mark, std::string::npos) << refused.body;
    // A body without any data line would give npos and pass here, so the decoded reason is checked
    // next.
    EXPECT_LT(mark, refused.body.find("data:")) << "the mark comes before the reason";
    EXPECT_NE(decoded(refused.body).find("cannot translate"), std::string::npos);

    auto edited = ask(&ada, {{"message", "Some text."}, {"action", "spelling"}});
    ASSERT_EQ(edited.status, 200) << edited.body;
    EXPECT_EQ(edited.body.find("refusal:"), std::string::npos) << edited.body;
}

class SwitchedOffBrainTest : public BrainTest {
    // Runs this fixture's server with the model set to none, leaving the other settings as the
    // base fixture has them.
    void configure(qv::Settings& settings) override { settings.assistant_model = "none"; }
};

TEST_F(SwitchedOffBrainTest, AnInstallationWithoutAModelSaysSoInsteadOfAnsweringEmpty) {
    Browser ada = person("ada@example.com");
    // The failure has to be in the status, where a client sees it without reading a stream.
    EXPECT_EQ(ask(&ada, {{"message", "Summarize this. And that."}, {"action", "summarize"}}).status, 503);
}

}  // namespace
}  // namespace qv::testing
