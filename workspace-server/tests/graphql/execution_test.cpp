/*
 * Runs whole GraphQL operations and pins the answer a client receives: which fields appear and in
 * what order, how nulls and errors travel, and how values are written. The fixture's tests use the
 * engine and records of the test schema, mostly through run(), and compare the serialised answer
 * as ordered JSON, so key order is part of what they check. The request context decides who is
 * asking, and some answers depend on it. Where the stock records cannot show a case, a test
 * registers its own resolvers and builds a separate engine from them.
 */
#include <gtest/gtest.h>

#include <map>

#include "test_schema.h"

namespace qv::graphql {
namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;
using testing::run;
using testing::test_engine;

// Builds the context of a signed-in user. Tests that pass no context run without a viewer, which
// is how they reach the "No access token" error and the null unread count.
RequestContext viewer(const std::string& user, const std::string& team = "team1") {
    RequestContext ctx;
    ctx.viewer = Viewer{user, team};
    return ctx;
}

class Execution : public ::testing::Test {
protected:
    // GoogleTest creates the fixture anew for each test, so an engine and anything it holds is not
    // carried from one test to the next.
    std::unique_ptr<Engine> engine = test_engine();
};

TEST_F(Execution, ProjectsExactlyTheSelectionWithAliasesFragmentsAndDirectives) {
    ojson r = run(*engine,
                 "query Q($withOwner: Boolean!, $id: ID!) {"
                 "  task: getTask(id: $id) {"
                 "    ...Basic"
                 "    label: name"
                 "    owner @include(if: $withOwner) { name }"
                 "    done @skip(if: true)"
                 "    ... on Task { tags }"
                 "    ... @skip(if: $withOwner) { priority }"
                 "  }"
                 "}"
                 "fragment Basic on Node { id __typename }",
                 {{"withOwner", true}, {"id", "t1"}});
    // Keys follow the order in which the selection first reaches them, so the fragment's id and
    // __typename come before label. The fragment is written on Node and still applies, as a Task
    // is one.
    EXPECT_EQ(r.dump(),
              R"({"data":{"task":{"id":"t1","__typename":"Task","label":"Write","owner":{"name":"Ada"},"tags":["a","b"]}}})");

    ojson skipped = run(*engine,
                       "query ($w: Boolean!) { getTask(id: \"t1\") { owner @include(if: $w) { name }"
                       " ... @skip(if: $w) { priority } } }",
                       {{"w", false}});
    // With the variable turned to false the two directives swap: owner is left out and the inline
    // fragment with priority comes in.
    EXPECT_EQ(skipped.dump(), R"({"data":{"getTask":{"priority":"HIGH"}}})");
}

// Three separate selections of owner, one of them inside an inline fragment, must give one owner
// object holding the fields of all three.
TEST_F(Execution, MergesSelectionsOfOneResponseKey) {
    ojson r = run(*engine, "{ getTask(id: \"t1\") { owner { id } owner { name } ... on Task { owner { email } } } }");
    EXPECT_EQ(r.dump(),
              R"({"data":{"getTask":{"owner":{"id":"u1","name":"Ada","email":null}}}})");
}

TEST_F(Execution, NullBubblesToTheNearestNullableParent) {
    // t3 has no name; Task.name is String!, so the task is null.
    ojson nullable_parent = run(*engine, "{ me { id } getTask(id: \"t3\") { id name } }", {},
                               viewer("u1"));
    // The null stops at getTask, the nearest field that may be null, so its sibling me keeps its
    // value.
    EXPECT_EQ(nullable_parent["data"].dump(), R"({"me":{"id":"u1"},"getTask":null})");
    ASSERT_EQ(nullable_parent["errors"].size(), 1u);
    EXPECT_EQ(nullable_parent["errors"][0]["message"],
              "Cannot return null for non-nullable field Task.name.");
    EXPECT_EQ(nullable_parent["errors"][0]["path"].dump(), R"(["getTask","name"])");
    // The position counts from 1 and points at the name field that failed, not at getTask where
    // the null ended up.
    EXPECT_EQ(nullable_parent["errors"][0]["locations"].dump(), R"([{"line":1,"column":36}])");

    // getTasks is [Task!]!: the null item voids the list and the list voids all data.
    ojson to_root = run(*engine, "{ getTasks(first: 3) { id name } }");
    EXPECT_TRUE(to_root["data"].is_null());
    ASSERT_EQ(to_root["errors"].size(), 1u);
    // List positions in a path count from 0, so 2 is the third task, t3.
    EXPECT_EQ(to_root["errors"][0]["path"].dump(), R"(["getTasks",2,"name"])");

    // Within the nullable first two tasks nothing bubbles.
    ojson fine = run(*engine, "{ getTasks { id } }");
    EXPECT_EQ(fine.dump(), R"({"data":{"getTasks":[{"id":"t1"},{"id":"t2"}]}})");
}

// Nothing above a non-null root field can take the null, so the whole data member becomes null.
// The message names the parent type and the field, and clients match on that text.
TEST_F(Execution, NonNullRootFieldMessageMatchesWhatClientsLookFor) {
    ojson r = run(*engine, "query GetWall { getWall(id: \"w\") { id title } }");
    EXPECT_TRUE(r["data"].is_null());
    EXPECT_EQ(r["errors"][0]["message"],
              "Cannot return null for non-nullable field Query.getWall.");
    EXPECT_EQ(r["errors"][0]["path"].dump(), R"(["getWall"])");
}

TEST_F(Execution, ResolverErrorsPassThroughExactlyWithExtensions) {
    ojson r = run(*engine, "{ me { id } list }");
    // One failing field does not stop the others: me becomes null and list is still answered.
    EXPECT_EQ(r["data"].dump(), R"({"me":null,"list":[1,2,3]})");
    EXPECT_EQ(r["errors"][0]["message"], "No access token");
    EXPECT_EQ(r["errors"][0]["extensions"].dump(), R"({"code":"UNAUTHENTICATED"})");
    EXPECT_EQ(r["errors"][0]["path"].dump(), R"(["me"])");

    ojson m = run(*engine, "mutation RefreshToken { refreshToken }");
    // The field may be null, so data keeps the key with a null value. An error raised without
    // extensions is written without that member, which comparing the full text checks.
    EXPECT_EQ(m.dump(),
              R"({"data":{"refreshToken":null},"errors":[{"message":"Invalid refresh token","locations":[{"line":1,"column":25}],"path":["refreshToken"]}]})");

    // An error on a non-null field bubbles without a second error.
    ojson strict = run(*engine, "{ strict }");
    EXPECT_EQ(strict["errors"].size(), 1u);
}

TEST_F(Execution, ExceptionsFromResolversDoNotLeakTheirText) {
    ojson r = run(*engine, "{ fails }");
    EXPECT_TRUE(r["data"]["fails"].is_null());
    EXPECT_EQ(r["errors"][0]["message"], "Internal server error");
    // Searches the whole answer and not just the message, so exception text that slipped into
    // another member would be found too.
    EXPECT_EQ(r.dump().find("secret"), std::string::npos);
}

// The same query on the same engine must follow the viewer of each request: an answer kept from u1
// and served to u2 would show here as 4 instead of 0. Without a viewer the count is null, not 0.
TEST_F(Execution, PerViewerComputedField) {
    std::string q = "{ getTask(id: \"t1\") { unread } }";
    EXPECT_EQ(run(*engine, q, {}, viewer("u1"))["data"]["getTask"]["unread"], 4);
    EXPECT_EQ(run(*engine, q, {}, viewer("u2"))["data"]["getTask"]["unread"], 0);
    EXPECT_TRUE(run(*engine, q)["data"]["getTask"]["unread"].is_null());
}

TEST_F(Execution, AbstractTypesResolveFromTypename) {
    ojson r = run(*engine,
                 "{ search(text: \"x\") { __typename ... on Task { name } ... on User { name email } }"
                 "  node(id: \"u1\") { id ... on User { name } } }");
    // The record's own __typename decides which inline fragments apply, so the task gets no email
    // and the user does. Bob's missing email is written as null instead of being dropped.
    EXPECT_EQ(r.dump(),
              R"({"data":{"search":[{"__typename":"Task","name":"Write"},{"__typename":"User","name":"Bob","email":null}],"node":{"id":"u1","name":"Ada"}}})");

    ojson stray = run(*engine, "{ node(id: \"stray\") { id } }");
    // The record claims to be a Wall, which does not belong to Node, so the field becomes null
    // with an error instead of being answered in part.
    EXPECT_TRUE(stray["data"]["node"].is_null());
    EXPECT_EQ(stray["errors"][0]["message"],
              "Runtime Object type \"Wall\" is not a possible type for \"Node\".");
}

// Compares the text of the answer, which pins how values are written as well as what they are: a
// date as UTC text with milliseconds, an enum as its name, 1.5 and 3 as plain numbers, and
// free-form JSON nested as it is.
TEST_F(Execution, ScalarsAreWrittenInTheirWireForm) {
    ojson r = run(*engine,
                 "{ getTask(id: \"t1\") { deadline estimate position priority meta state done } }");
    EXPECT_EQ(r.dump(),
              R"({"data":{"getTask":{"deadline":"2024-05-01T09:30:00.000Z","estimate":1.5,"position":3,"priority":"HIGH","meta":{"k":[1,2]},"state":"AQID","done":false}}})");
}

TEST_F(Execution, QueryRootFieldsWithoutResolversReadTheRootValue) {
    auto prepared = engine->prepare("{ me { id } }", "", json::object());
    ASSERT_TRUE(prepared);
    // "me" has a resolver, so the root value is not consulted for it.
    Response resp = engine->execute(*prepared, viewer("u2"), json{{"me", {{"id", "root"}}}});
    // The root value offers the id "root" for the same field, so seeing u2 proves that the
    // resolver answered.
    EXPECT_EQ(resp.body, R"({"data":{"me":{"id":"u2"}}})");
    EXPECT_EQ(resp.error_count, 0u);
}

TEST_F(Execution, MutationsReceiveCoercedInputWithDefaults) {
    ojson r = run(*engine,
                 "mutation ($in: TaskInput!) { setTask(input: $in) { id name priority tags } }",
                 {{"in", {{"name", "New"}, {"tags", "solo"}}}});
    // Two steps of coercion show in the result: the lone "solo" became a list, and the priority
    // that was not sent took its default.
    EXPECT_EQ(r.dump(),
              R"({"data":{"setTask":{"id":"new","name":"New","priority":"NORMAL","tags":["solo"]}}})");
}

TEST_F(Execution, IntrospectionWhenAllowed) {
    Limits limits;
    // Introspection is switched on through the limits, so this test needs an engine of its own
    // beside the fixture's.
    limits.allow_introspection = true;
    auto open = test_engine(limits);
    ojson r = run(*open,
                 "{ __type(name: \"Task\") { name kind fields { name type { kind name ofType { kind name } } } }"
                 "  __schema { queryType { name } subscriptionType { name } types { name } } }");
    ASSERT_FALSE(r.contains("errors")) << r.dump();
    // Binding ordered JSON to a reference of the plain json type makes a converted copy that lives
    // as long as t. Plain json sorts its keys, so the text expected from t is in alphabetical
    // order, unlike the texts taken from ordered answers.
    const json& t = r["data"]["__type"];
    EXPECT_EQ(t["kind"], "OBJECT");
    EXPECT_EQ(t["fields"][1].dump(),
              R"({"name":"name","type":{"kind":"NON_NULL","name":null,"ofType":{"kind":"SCALAR","name":"String"}}})");
    EXPECT_EQ(r["data"]["__schema"]["queryType"]["name"], "Query");
    bool has_meta = false;
    for (const auto& type : r["data"]["__schema"]["types"]) {
        has_meta = has_meta || type["name"] == "__MetaFields";
    }
    // The type __MetaFields must stay out of the list that clients see.
    EXPECT_FALSE(has_meta);

    ojson enums = run(*open,
                     "{ __type(name: \"Priority\") { enumValues { name } all: enumValues(includeDeprecated: true) { name isDeprecated deprecationReason } } }");
    // Deprecated values are left out unless asked for: the plain list has four entries, and OLD
    // appears as the fifth, at index 4, once includeDeprecated is set.
    EXPECT_EQ(enums["data"]["__type"]["enumValues"].size(), 4u);
    EXPECT_EQ(enums["data"]["__type"]["all"][4].dump(),
              R"({"name":"OLD","isDeprecated":true,"deprecationReason":"gone"})");
}

TEST_F(Execution, RepeatedRequestsGiveTheSameAnswer) {
    std::string q = "query ($id: ID!) { getTask(id: $id) { id name owner { name } } }";
    ojson a = run(*engine, q, {{"id", "t1"}});
    ojson b = run(*engine, q, {{"id", "t2"}});
    ojson c = run(*engine, q, {{"id", "t1"}});
    // The request for t2 runs between two for t1, so a plan reused for the same query text must
    // not keep variables or results from the request before.
    EXPECT_EQ(a, c);
    EXPECT_EQ(b.dump(), R"({"data":{"getTask":{"id":"t2","name":"Read","owner":null}}})");
}

TEST_F(Execution, OutputIsValidJsonWhateverTheRecordsHold) {
    Resolvers r(testing::test_schema());
    // The string mixes a broken UTF-8 sequence, a control character, quotes and a valid four-byte
    // character. By default the JSON library's own dump() throws on the broken sequence, so the
    // engine's output has to cope with it in another way.
    ASSERT_TRUE(r.query("echo", [](const ResolveParams&) {
        return FieldValue::own(json{{"s", std::string("bad \xC3\x28 ctrl \x01 \"q\" \xF0\x9F\x98\x80")}});
    }));
    Engine e(std::move(r));
    Response resp = e.handle_http(R"({"query":"{ echo }"})", RequestContext{});
    EXPECT_EQ(resp.body,
              "{\"data\":{\"echo\":{\"s\":\"bad \xEF\xBF\xBD( ctrl \\u0001 \\\"q\\\" \xF0\x9F\x98\x80\"}}}");
    // Parsing with exceptions switched off turns malformed output into a failed check instead of a
    // thrown error.
    EXPECT_FALSE(json::parse(resp.body, nullptr, false).is_discarded());
}

TEST_F(Execution, ResolverValuesOfTheWrongShapeAreFieldErrors) {
    Resolvers r(testing::test_schema());
    // Each of the fields queried below holds a value that does not suit its type: a fraction for
    // an Int, a string for a list, an unknown enum name, and a string for an object.
    ASSERT_TRUE(r.query("getTask", [](const ResolveParams&) {
        return FieldValue::own(json{{"id", "x"}, {"name", "n"}, {"position", 1.5}, {"tags", "notalist"},
                                    {"priority", "NOPE"}, {"owner", "u1"}});
    }));
    Engine e(std::move(r));
    ojson out = ojson::parse(
        e.handle_http(R"({"query":"{ getTask(id: 1) { position tags priority owner { id } } }"})", {}).body);
    // Each bad field turns null on its own and the object around them survives. Output is stricter
    // than input: a lone string is wrapped into a list when it arrives as an argument, but is an
    // error when a resolver returns it.
    EXPECT_EQ(out["data"].dump(),
              R"({"getTask":{"position":null,"tags":null,"priority":null,"owner":null}})");
    std::vector<std::string> messages;
    for (const auto& e2 : out["errors"]) {
        messages.push_back(e2["message"]);
    }
    // The errors come in the order of the selection, one for each field.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Int cannot represent non-integer value: 1.5",
                            "Expected Iterable, but did not find one for field \"Task.tags\".",
                            "Enum \"Priority\" cannot represent value: \"NOPE\"",
                            "Expected value of type \"User\" to be an object for field \"Task.owner\".",
                        }));
}

// Name and id are each asked for twice, so writing the first must not use up the value that the
// later alias needs.
TEST_F(Execution, OneMemberAnswersEveryAliasThatAsksForIt) {
    ojson r = run(*engine, "{ getTask(id: \"t1\") { a: name id b: name done c: id } }");
    EXPECT_EQ(r.dump(), R"({"data":{"getTask":{"a":"Write","id":"t1","b":"Write","done":false,"c":"t1"}}})");
}

// A resolver may build only what the selection asks of the object it returns: it is told the
// asked fields of the returned type, through aliases, fragments and directives, and nothing
// where the type is not one known object type.
TEST(ExecutionSelection, ResolversAreToldWhatTheSelectionAsksOfTheirObjects) {
    // The field names put to asks_for(), one by one. Their order here, not the order in the query,
    // sets the order of words in the expected strings below.
    const std::vector<std::string> names = {"id", "name", "done", "priority", "tags", "owner", "unread"};
    std::map<std::string, std::string> told;  // field -> the names it was asked for, or "all"
    auto tell = [&](const ResolveParams& p) {
        std::string asked;
        for (const auto& n : names) {
            if (p.asks_for(n)) asked += (asked.empty() ? "" : " ") + n;
        }
        // Stored under the response key, so the aliased calls appear as "page" and "one". A null
        // selected pointer means that the engine cannot say what is asked, and is noted as "all".
        told[std::string(p.response_key)] = p.selected == nullptr ? "all" : asked;
    };
    Resolvers r(testing::test_schema());
    ASSERT_TRUE(r.query("getTasks", [&](const ResolveParams& p) {
        tell(p);
        // The record holds just id and name although done and owner are asked for as well; the
        // missing members come out as null and raise no error.
        return FieldValue::own(json::array({{{"id", "t1"}, {"name", "Write"}}}));
    }));
    ASSERT_TRUE(r.query("getTask", [&](const ResolveParams& p) {
        tell(p);
        return FieldValue::own(json{{"id", "t1"}, {"name", "Write"}});
    }));
    ASSERT_TRUE(r.query("node", [&](const ResolveParams& p) {
        tell(p);
        return FieldValue::own(json{{"__typename", "Task"}, {"id", "t1"}});
    }));
    ASSERT_TRUE(r.query("list", [&](const ResolveParams& p) {
        tell(p);
        return FieldValue::own(json::array());
    }));
    // The resolvers moved into the engine hold references to told, tell and names, so these must
    // be declared before it and outlive it.
    Engine engine(std::move(r));
    ojson answer = run(engine,
                       "query Q($on: Boolean!) {"
                       "  page: getTasks { label: name ...Flags ... on Task { owner { id } } priority @skip(if: $on) }"
                       "  one: getTask(id: \"t1\") { __typename unread tags @include(if: $on) }"
                       "  node(id: \"t1\") { id }"
                       "  list"
                       "}"
                       "fragment Flags on Task { done }",
                       {{"on", true}});
    ASSERT_FALSE(answer.contains("errors")) << answer.dump();
    // The alias label counts as name, the field it reads. Done comes from the named fragment and
    // owner from the inline one, while priority is absent because its @skip is true.
    EXPECT_EQ(told["page"], "name done owner");
    // With $on true, tags is included. __typename is not among the names tried, so it does not
    // show up here.
    EXPECT_EQ(told["one"], "tags unread");
    EXPECT_EQ(told["node"], "all");  // an interface: the object type is known only afterwards
    EXPECT_EQ(told["list"], "all");  // a list of scalars
}

}  // namespace
}  // namespace qv::graphql
