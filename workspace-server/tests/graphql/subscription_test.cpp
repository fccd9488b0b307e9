/*
 * Covers subscriptions in their two stages: prepare() checks the document and binds the variables
 * once, then execute_event() runs the result for an event and a subscriber. An empty result from
 * the second stage means that this subscriber gets nothing, which differs from a response that
 * holds errors. The events are records from the shared test data or JSON built in place.
 */
#include <gtest/gtest.h>

#include "test_schema.h"

namespace qv::graphql {
namespace {

using json = nlohmann::json;

RequestContext subscriber(const std::string& user, const std::string& team) {
    RequestContext ctx;
    ctx.viewer = Viewer{user, team};
    return ctx;
}

TEST(Subscriptions, PreparedOnceThenRunPerEventAndSubscriber) {
    auto engine = testing::test_engine();
    // The variables are bound here; execute_event() below receives only the event and the context.
    // That is why root_arguments() can already show "team1" in place of $team.
    auto prepared = engine->prepare(
        "subscription SubTask($team: ID!) { subTask(team: $team) { id name unread ...Own } }"
        " fragment Own on Task { owner { name } }",
        "SubTask", {{"team", "team1"}});
    ASSERT_TRUE(prepared) << prepared.errors().front().message;
    EXPECT_EQ(prepared->type(), OperationType::Subscription);
    EXPECT_EQ(prepared->root_field(), "subTask");
    EXPECT_EQ(prepared->root_arguments(), json({{"team", "team1"}}));

    const json& task = testing::test_records()["tasks"][0];
    auto for_ada = engine->execute_event(*prepared, task, subscriber("u1", "team1"));
    auto for_bob = engine->execute_event(*prepared, task, subscriber("u2", "team1"));
    // Both results are checked before they are dereferenced, since an event that is filtered out
    // yields an empty one.
    ASSERT_TRUE(for_ada && for_bob);
    // `unread` depends on the viewer: the record's unread_by map holds 4 for u1 and 0 for u2, so
    // one prepared operation gives two different bodies.
    EXPECT_EQ(for_ada->body,
              R"({"data":{"subTask":{"id":"t1","name":"Write","unread":4,"owner":{"name":"Ada"}}}})");
    EXPECT_EQ(json::parse(for_bob->body)["data"]["subTask"]["unread"], 0);

    // The root resolver filters: a subscriber of another team never sees the event.
    EXPECT_FALSE(engine->execute_event(*prepared, task, subscriber("u9", "team2")));
    // Nor does anyone see an event of another team.
    EXPECT_FALSE(engine->execute_event(*prepared, testing::test_records()["tasks"][2],
                                       subscriber("u1", "team1")));
}

TEST(Subscriptions, WithoutResolverTheEventIsTheRootValue) {
    auto engine = testing::test_engine();
    auto prepared = engine->prepare("subscription { user: subUser { id name } }", "", json::object());
    ASSERT_TRUE(prepared);
    // root_field() gives the schema's field name, while the response further down uses the alias
    // "user".
    EXPECT_EQ(prepared->root_field(), "subUser");
    // The email is in the event but not in the selection, so it must not appear in the response.
    json event = {{"id", "u5"}, {"name", "Eve"}, {"email", "hidden@example.com"}};
    auto r = engine->execute_event(*prepared, event, RequestContext{});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"data":{"user":{"id":"u5","name":"Eve"}}})");
}

TEST(Subscriptions, NonNullViolationsInEventsAreReported) {
    auto engine = testing::test_engine();
    auto prepared = engine->prepare("subscription { subUser { id } }", "", json::object());
    ASSERT_TRUE(prepared);
    auto r = engine->execute_event(*prepared, json{{"name", "no id"}}, RequestContext{});
    ASSERT_TRUE(r);
    // The null in the non-null `id` moves up to the nearest nullable field, subUser, and the error
    // keeps the place of `id` in the query, column 26. The subscriber still gets a response.
    EXPECT_EQ(r->body,
              R"({"data":{"subUser":null},"errors":[{"message":"Cannot return null for non-nullable field User.id.","locations":[{"line":1,"column":26}],"path":["subUser","id"]}]})");
    EXPECT_EQ(r->error_count, 1u);
}

TEST(Subscriptions, RootArgumentsMustCoerce) {
    auto engine = testing::test_engine();
    // The missing variable is caught at prepare(), before any event arrives.
    auto missing = engine->prepare("subscription ($t: ID!) { subTask(team: $t) { id } }", "", json::object());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.errors()[0].message, "Variable \"$t\" of required type \"ID!\" was not provided.");
}

}  // namespace
}  // namespace qv::graphql
