/*
 * Runs query texts through the parser and the validator against the shared test schema and
 * compares the first reported error with an expected message, and in places its position. Most
 * rules sit in one table that drives a parameterized test, a row per query. Limits, double
 * locations, long fragment chains and the introspection option need their own Limits or closer
 * checks, so they have separate tests. The last two tests leave queries aside and work on Schema
 * itself: what from_sdl reports for a bad definition, and what its lookups return for a good one.
 */
#include "graphql/validation.h"

#include <gtest/gtest.h>

#include "graphql/parser.h"
#include "test_schema.h"

namespace qv::graphql {
namespace {

using testing::test_schema;

// Parse errors come back in the same form as validation errors, so a mistyped query in a test
// shows up as an unexpected message instead of being validated. The same limits go to both stages,
// which lets a caller set parser and validator limits in one object.
std::vector<GraphQLError> check(const std::string& query, const Limits& limits = {}) {
    auto doc = parse_executable(query, limits);
    if (!doc) {
        return doc.errors();
    }
    return validate(*test_schema(), **doc, limits);
}

// One row of the table. A row without a position still checks the message, and a valid document
// has nothing to locate.
struct Case {
    const char* query;
    const char* error;  // exact message of the first error; nullptr for a valid document
    // Left out, this is value-initialized and its line is 0, which the test reads as "do not check
    // the position". Real positions count from 1.
    Location at{};
};

// Carries no state; it exists to bind Case as the parameter type for the table below.
class ValidationRules : public ::testing::TestWithParam<Case> {};

// Compares the first error alone, so a row also pins which rule reports first when a query breaks
// several. Further errors in the same document go unnoticed here.
TEST_P(ValidationRules, ReportsTheUsualMessage) {
    const Case& c = GetParam();
    auto errors = check(c.query);
    // The streamed front() is evaluated only when the expectation fails, that is, when there is at
    // least one error, so a valid document does not touch an empty vector.
    if (c.error == nullptr) {
        EXPECT_TRUE(errors.empty()) << errors.front().message;
        return;
    }
    // Must be an ASSERT: it leaves the test before front() is called on an empty vector.
    ASSERT_FALSE(errors.empty()) << c.query;
    EXPECT_EQ(errors.front().message, c.error);
    // Columns count from 1 as well. In "{ getTask(id: 1) { nope } }" the field nope starts at the
    // 20th character, hence {1, 20}.
    if (c.at.line != 0) {
        ASSERT_FALSE(errors.front().locations.empty());
        EXPECT_EQ(errors.front().locations[0].line, c.at.line);
        EXPECT_EQ(errors.front().locations[0].column, c.at.column);
    }
}

// Rows often come in pairs that mark both sides of a rule. A variable of type ID is refused where
// ID! is expected, yet accepted once it has the default "1". An [ID] variable does not fit [ID!],
// but an ID! variable inside a list literal does. The alias x may not name both id and name on one
// User, while under the union it may name a Task field and a User field, since no object is both.
// 3000000000 fails because the largest 32-bit signed integer is 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidationRules,
    ::testing::Values(
        Case{"query Q($id: ID!, $skip: Boolean = false) { getTask(id: $id) { id name @skip(if: $skip)"
             " ...F ... on Task { owner { name } } } }"
             " fragment F on Node { id ... on User { email } }",
             nullptr},
        Case{"{ search(text: \"x\") { __typename ... on Task { name } ... on User { name } } }", nullptr},
        Case{"{ getTask(id: 1) { nope } }", "Cannot query field \"nope\" on type \"Task\".", {1, 20}},
        Case{"{ search(text: \"x\") { id } }", "Cannot query field \"id\" on type \"SearchResult\"."},
        Case{"{ getTask(id: 1, bad: 2) { id } }", "Unknown argument \"bad\" on field \"Query.getTask\"."},
        Case{"{ getTask { id } }",
             "Field \"getTask\" argument \"id\" of type \"ID!\" is required, but it was not provided."},
        Case{"{ getTask(id: 1) { id(x: 1) } }", "Unknown argument \"x\" on field \"Task.id\"."},
        Case{"{ getTask(id: 1, id: 2) { id } }", "There can be only one argument named \"id\"."},
        Case{"{ getTask(id: 1) { name { x } } }",
             "Field \"name\" must not have a selection since type \"String!\" has no subfields."},
        Case{"{ getTask(id: 1) }",
             "Field \"getTask\" of type \"Task\" must have a selection of subfields. Did you mean "
             "\"getTask { ... }\"?"},
        Case{"query ($t: Tsk) { me { id } }", "Unknown type \"Tsk\"."},
        Case{"query ($t: Task) { me { id } }", "Variable \"$t\" cannot be non-input type \"Task\"."},
        Case{"query Q { getTask(id: $id) { id } }",
             "Variable \"$id\" is not defined by operation \"Q\".", {1, 23}},
        Case{"query Q($id: ID!, $x: Int) { getTask(id: $id) { id } }",
             "Variable \"$x\" is never used in operation \"Q\"."},
        Case{"query ($x: Int, $x: Int) { echo(n: $x) }", "There can be only one variable named \"$x\"."},
        Case{"query ($id: ID) { getTask(id: $id) { id } }",
             "Variable \"$id\" of type \"ID\" used in position expecting type \"ID!\"."},
        Case{"query ($id: ID = \"1\") { getTask(id: $id) { id } }", nullptr},
        Case{"query ($n: String) { echo(n: $n) }",
             "Variable \"$n\" of type \"String\" used in position expecting type \"Int\"."},
        Case{"query ($ids: [ID]) { echo(ids: $ids) }",
             "Variable \"$ids\" of type \"[ID]\" used in position expecting type \"[ID!]\"."},
        Case{"query ($id: ID!) { echo(ids: [$id]) }", nullptr},
        Case{"query ($n: Int = \"x\") { echo(n: $n) }",
             "Variable \"$n\" has invalid default value: Expected value of type \"Int\", found "
             "\"x\"; Int cannot represent non-integer value: \"x\""},
        Case{"{ echo(n: 1.5) }",
             "Expected value of type \"Int\", found 1.5; Int cannot represent non-integer value: 1.5"},
        Case{"{ echo(n: 3000000000) }",
             "Expected value of type \"Int\", found 3000000000; Int cannot represent non 32-bit "
             "signed integer value: 3000000000"},
        Case{"{ echo(p: PURPLE) }", "Value \"PURPLE\" does not exist in \"Priority\" enum."},
        Case{"{ echo(p: \"HIGH\") }", "Enum \"Priority\" cannot represent non-enum value: \"HIGH\"."},
        Case{"{ echo(input: {priority: HIGH}) }",
             "Field \"TaskInput.name\" of required type \"String!\" was not provided."},
        Case{"{ echo(input: {name: \"a\", nope: 1}) }",
             "Field \"nope\" is not defined by type \"TaskInput\"."},
        Case{"{ echo(input: {name: \"a\", name: \"b\"}) }",
             "There can be only one input field named \"name\"."},
        Case{"{ getTask(id: null) { id } }", "Expected value of type \"ID!\", found null."},
        Case{"{ echo(when: \"yesterday\") }",
             "Expected value of type \"DateTime\", found \"yesterday\"; DateTime cannot represent an "
             "invalid date-time value: \"yesterday\""},
        Case{"{ echo(value: {any: [1, \"two\", {three: null}]}) }", nullptr},
        Case{"{ me { ...Nope } }", "Unknown fragment \"Nope\"."},
        Case{"{ me { id } } fragment F on User { id }", "Fragment \"F\" is never used."},
        Case{"{ me { ...F } } fragment F on Nope { id }", "Unknown type \"Nope\"."},
        Case{"{ me { ...F } } fragment F on Priority { id }",
             "Fragment \"F\" cannot condition on non composite type \"Priority\"."},
        Case{"{ me { ...F } } fragment F on Task { id }",
             "Fragment \"F\" cannot be spread here as objects of type \"User\" can never be of type "
             "\"Task\"."},
        Case{"{ me { ... on Task { id } } }",
             "Fragment cannot be spread here as objects of type \"User\" can never be of type "
             "\"Task\"."},
        Case{"{ me { ... on Int { id } } }",
             "Fragment cannot condition on non composite type \"Int\"."},
        Case{"{ me { ...A } } fragment A on User { ...B } fragment B on User { ...A }",
             "Cannot spread fragment \"A\" within itself via \"B\"."},
        Case{"{ me { ...A } } fragment A on User { id ...A }",
             "Cannot spread fragment \"A\" within itself."},
        Case{"{ me { ...F } } fragment F on User { id } fragment F on User { name }",
             "There can be only one fragment named \"F\"."},
        Case{"query A { me { id } } query A { me { name } }",
             "There can be only one operation named \"A\"."},
        Case{"{ me { id } } query B { me { id } }",
             "This anonymous operation must be the only defined operation."},
        Case{"subscription S { subUser { id } subTask(team: 1) { id } }",
             "Subscription \"S\" must select only one top level field."},
        Case{"subscription { ...R } fragment R on Subscription { subUser { id } subTask(team: 1) { id } }",
             "Anonymous Subscription must select only one top level field."},
        Case{"{ me { id @nope } }", "Unknown directive \"@nope\"."},
        Case{"query @skip(if: true) { me { id } }", "Directive \"@skip\" may not be used on QUERY."},
        Case{"{ me { id @skip(if: true) @skip(if: false) } }",
             "The directive \"@skip\" can only be used once at this location."},
        Case{"{ me { id @include } }",
             "Directive \"@include\" argument \"if\" of type \"Boolean!\" is required, but it was "
             "not provided."},
        Case{"query ($c: String) { me { id @include(if: $c) } }",
             "Variable \"$c\" of type \"String\" used in position expecting type \"Boolean!\"."},
        Case{"{ me { x: id x: name } }",
             "Fields \"x\" conflict because \"id\" and \"name\" are different fields. Use different "
             "aliases on the fields to fetch both if this was intentional."},
        Case{"{ getTask(id: 1) { id } getTask(id: 2) { id } }",
             "Fields \"getTask\" conflict because they have differing arguments. Use different "
             "aliases on the fields to fetch both if this was intentional."},
        Case{"{ search(text: \"a\") { ... on Task { x: name } ... on User { x: email } } }", nullptr},
        Case{"{ me { id } me { id name } }", nullptr},
        Case{"{ __schema { types { name } } }",
             "GraphQL introspection is not allowed, but the query contained __schema or __type."},
        Case{"mutation { setTask(input: {name: \"x\"}) { __typename } }", nullptr}));

// The limits are set low so that short queries reach them. All four stay in force for each query,
// so a query aimed at one limit has to keep within the others or the first message could be a
// different one.
TEST(Validation, LimitsOnDepthRootFieldsAliasesAndPageSize) {
    Limits limits;
    limits.max_query_depth = 3;
    limits.max_root_fields = 2;
    limits.max_aliases = 2;
    limits.max_page_size = 10;
    // Turns the outcome into one string, where an empty string means the query was accepted.
    auto first = [&](const std::string& q) {
        auto errors = check(q, limits);
        return errors.empty() ? std::string() : errors.front().message;
    };
    // Depth counts fields, leaves included: getTask is 1, owner 2, id 3, which is exactly the
    // maximum and passes.
    EXPECT_EQ(first("{ getTask(id: 1) { owner { id } } }"), "");
    // Adding subtasks in between makes getTask 1, subtasks 2, owner 3, id 4, one too many.
    EXPECT_EQ(first("{ getTask(id: 1) { subtasks { owner { id } } } }"),
              "Query depth 4 exceeds the maximum depth of 3.");
    // Depth counts through fragments.
    EXPECT_EQ(first("{ getTask(id: 1) { ...S } } fragment S on Task { subtasks { owner { id } } }"),
              "Query depth 4 exceeds the maximum depth of 3.");
    EXPECT_EQ(first("{ me { id } strict fails }"),
              "Operation selects 3 root fields; the maximum is 2.");
    // The root spread is counted as the three fields it brings in, not as one selection, so moving
    // fields into a fragment does not get them under the limit.
    EXPECT_EQ(first("{ ...R } fragment R on Query { me { id } strict fails }"),
              "Operation selects 3 root fields; the maximum is 2.");
    EXPECT_EQ(first("{ me { a: id b: id c: id } }"), "Operation uses 3 aliases; the maximum is 2.");
    // A fragment spread twice counts its aliases twice.
    EXPECT_EQ(first("{ me { ...A } getTask(id: 1) { owner { ...A } } } fragment A on User { a: id b: name }"),
              "Operation uses 4 aliases; the maximum is 2.");
    // The limit looks at the argument's value and applies to more than one argument name: first
    // here, take in the next query.
    EXPECT_EQ(first("{ getTasks(first: 11) { id } }"),
              "Argument \"first\" exceeds the maximum page size of 10.");
    EXPECT_EQ(first("{ list(take: 11) }"), "Argument \"take\" exceeds the maximum page size of 10.");
    // The maximum itself is allowed; 10 passes where 11 was refused.
    EXPECT_EQ(first("{ list(limit: 10) }"), "");
}

// An ID variable used where ID! is expected involves two places, the declaration and the use. The
// error lists the declaration first. The query is split over lines so that both line and column
// are tested.
TEST(Validation, ErrorsCarryLocationsOfBothDefinitions) {
    auto errors = check("query Q($id: ID) {\n  getTask(id: $id) { id }\n}");
    ASSERT_EQ(errors.size(), 1u);
    // The indexing below relies on exactly two entries. They point at the dollar signs: after the
    // eight characters of "query Q(" comes column 9, and on the second line, two spaces in, column
    // 15.
    ASSERT_EQ(errors[0].locations.size(), 2u);
    EXPECT_EQ(errors[0].locations[0].line, 1u);
    EXPECT_EQ(errors[0].locations[0].column, 9u);
    EXPECT_EQ(errors[0].locations[1].line, 2u);
    EXPECT_EQ(errors[0].locations[1].column, 15u);
}

// Builds 3001 fragments in which each spreads the next and the last one ends the chain. There is
// no cycle, so the cycle rule has nothing to report and the refusal has to come from the nesting
// itself. A validator that followed such a chain by plain recursion would use stack in proportion
// to the length of the document.
TEST(Validation, LongFragmentChainsAreRefusedWithoutDeepRecursion) {
    std::string q = "{ me { ...F0 } }";
    for (int i = 0; i < 3000; ++i) {
        q += " fragment F" + std::to_string(i) + " on User { ...F" + std::to_string(i + 1) + " }";
    }
    // Ends the chain. Without this definition F2999 would spread an unknown fragment, which is a
    // different error.
    q += " fragment F3000 on User { id }";
    Limits limits;
    // The text comes to roughly 100 kB, well within 1 MiB, so the document is not turned away for
    // its size before the fragments are looked at.
    limits.max_document_bytes = 1 << 20;
    auto errors = check(q, limits);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().message, "Fragment spreads are nested too deeply.");
}

// The table refuses __schema under default limits; here the option lets both __schema and __type
// through.
TEST(Validation, IntrospectionAllowedByOption) {
    Limits limits;
    limits.allow_introspection = true;
    EXPECT_TRUE(check("{ __schema { queryType { name } } __type(name: \"Task\") { name } }", limits).empty());
    // The option does not make __schema a field of every type. It belongs to the query root, so
    // under me it is still an error.
    EXPECT_FALSE(check("{ me { __schema { types { name } } } }", limits).empty());
}

// Each definition breaks one rule of schema building, and from_sdl must return an error instead of
// a schema. The last row is cut off before its closing brace, showing that syntax errors arrive
// the same way as semantic ones.
TEST(Schema, BuildErrorsNameTheDefinition) {
    struct Bad {
        const char* sdl;
        const char* error;
    };
    for (const Bad& b : {
             // The prefix is line and column: Nope starts at the 17th character of the first line.
             Bad{"type Query { a: Nope }", "1:17: Unknown type \"Nope\"."},
             Bad{"type Query { a: Int } type Query { b: Int }", "There can be only one type named \"Query\"."},
             Bad{"type Query { a(x: Query): Int }", "must be Input Type but got: Query."},
             Bad{"input I { a: Int } type Query { a: I }", "must be Output Type but got: I."},
             Bad{"interface N { id: ID } type Query implements N { a: Int }",
                 "Interface field N.id expected but Query does not provide it."},
             Bad{"type Mutation { a: Int }", "Query root type must be provided."},
             Bad{"type __Q { a: Int } type Query { a: Int }", "reserved by GraphQL introspection"},
             Bad{"type Query { a: Int a: Int }", "Field \"Query.a\" can only be defined once."},
             Bad{"type Query { a: Int", "Expected Name, found <EOF>"},
         }) {
        auto s = Schema::from_sdl(b.sdl);
        // Stops here if the schema was accepted, since there would be no error text to search.
        ASSERT_FALSE(s) << b.sdl;
        // Searches for a part of the message, so most rows can leave out the position and
        // surrounding words.
        EXPECT_NE(s.error().find(b.error), std::string::npos) << s.error();
    }
}

// Checks links inside the built schema by comparing pointers: a type or field reached by different
// routes must be the same object, not an equal copy.
TEST(Schema, LooksUpTypesFieldsAndPossibleTypes) {
    auto s = test_schema();
    const TypeDef* task = s->type("Task");
    ASSERT_NE(task, nullptr);
    ASSERT_NE(task->field("owner"), nullptr);
    // The wrappers have to survive parsing in the right order: a non-null list of non-null users.
    EXPECT_EQ(type_to_string(*task->field("assignees")->type), "[User!]!");
    EXPECT_EQ(task->field("owner")->type->def, s->type("User"));
    EXPECT_EQ(s->type("DateTime")->scalar, ScalarKind::DateTime);
    // The test SDL uses JSON without declaring it, unlike DateTime, so the schema has to supply
    // this scalar itself.
    EXPECT_EQ(s->type("JSON")->scalar, ScalarKind::JSON);
    // Possible types come from two sources: Task names Node in its implements clause, while
    // SearchResult lists its members. Wall does neither for SearchResult.
    EXPECT_TRUE(s->type("Node")->is_possible_type(task));
    EXPECT_TRUE(s->type("SearchResult")->is_possible_type(s->type("User")));
    EXPECT_FALSE(s->type("SearchResult")->is_possible_type(s->type("Wall")));
    EXPECT_EQ(s->subscription_type()->name, "Subscription");
    // A field's id must lead back to that same field.
    EXPECT_EQ(s->field_by_id(task->field("id")->id), task->field("id"));
}

}  // namespace
}  // namespace qv::graphql
