// The estimate of an operation's work, and the limit the engine holds requests to.
#include <gtest/gtest.h>

#include "graphql/cost.h"
#include "graphql/parser.h"
#include "graphql/validation.h"
#include "test_schema.h"

namespace qv::graphql {
namespace {

using json = nlohmann::json;

// Runs a query through parsing and validation before estimating it, and uses the first operation,
// so a query should hold just one. A helper that returns a value cannot use ASSERT, so a failed
// parse is recorded and then left early with 0; a validation error is recorded and the estimate
// still runs.
std::uint64_t cost(const std::string& query, const json& variables = json::object(), Limits limits = {}) {
    auto doc = parse_executable(query, limits);
    EXPECT_TRUE(doc) << query;
    if (!doc) return 0;
    auto errors = validate(*testing::test_schema(), **doc, limits);
    EXPECT_TRUE(errors.empty()) << query << ": " << (errors.empty() ? "" : errors.front().message);
    return estimate_cost((*doc)->operations.front(), variables, limits);
}

TEST(Cost, ListsMultiplyWhatTheySelectByTheirPage) {
    Limits limits;
    // The page size assumed for a list that is asked for without one.
    limits.unpaged_list_estimate = 10;
    struct Case {
        const char* what;
        std::string query;
        json variables;
        std::uint64_t expected;
    };
    // A field costs 1, and a list field costs 1 plus its page size times the cost of what it
    // selects. For the nested pages, a subtask costs 3 (id, owner, owner's id), four of them 12,
    // and a task 1 + 12 = 13, so five tasks and the list field come to 66.
    const Case cases[] = {
        {"one object", "{ me { id name } }", json::object(), 3},
        {"__typename is free", "{ __typename me { __typename id } }", json::object(), 2},
        {"a literal page", "{ getTasks(first: 20) { id name } }", json::object(), 1 + 20 * 2},
        {"a page from a variable", "query ($n: Int) { getTasks(first: $n) { id } }", {{"n", 7}}, 1 + 7},
        {"an unpaged list", "{ getTasks { id } }", json::object(), 1 + 10},
        {"nested pages multiply", "{ getTasks(first: 5) { subtasks(first: 4) { id owner { id } } } }", json::object(),
         1 + 5 * (1 + 4 * 3)},
        {"unpaged lists inside a page", "{ getTasks(first: 3) { assignees { id } } }", json::object(), 1 + 3 * (1 + 10)},
        {"every alias counts", "{ a: getTasks(first: 2) { id } b: getTasks(first: 2) { id } }", json::object(), 2 * (1 + 2)},
        {"through fragments", "query { ...Q } fragment Q on Query { getTasks(first: 2) { ... on Task { id name } } }",
         json::object(), 1 + 2 * 2},
        {"skipped fields are free", "query ($s: Boolean!) { me @skip(if: $s) { id } getTask(id: \"t\") @include(if: $s) { id } }",
         {{"s", true}}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(cost(c.query, c.variables, limits), c.expected) << c.what;
}

TEST(Cost, ManyLargePagesInOneRequestAreRefusedBeforeAnythingRuns) {
    Limits limits;
    limits.max_cost = 5'000;
    auto engine = testing::test_engine(limits);
    // Five fields per task make this 1 + 500 * 5 = 2501: one fits under 5000, and thirty come to
    // 75030.
    std::string one = "getTasks(first: 500) { id name owner { id name } }";
    std::string many = "{";
    // Distinct aliases t0 to t29 keep the thirty pages apart as separate response keys.
    for (int i = 0; i < 30; ++i) many += " t" + std::to_string(i) + ": " + one;
    many += " }";
    auto refused = engine->prepare(many, "", json::object());
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.errors()[0].message.find("too costly"), std::string::npos) << refused.errors()[0].message;
    // The same page once is within the limit; through a variable, its value is what counts.
    EXPECT_TRUE(engine->prepare("{ " + one + " }", "", json::object()));
    auto by_variable = engine->prepare("query ($n: Int) { a: getTasks(first: $n) { id } b: getTasks(first: $n) { id } }", "",
                                       {{"n", 500}});
    // Costs 2 * (1 + 500) = 1002, well within the limit.
    EXPECT_TRUE(by_variable);
    auto too_many = engine->prepare(
        "query ($n: Int) { a: getTasks(first: $n) { id name owner { id name } } b: getTasks(first: $n) { id name owner { id name } } }",
        "", {{"n", 500}});
    // Costs 2 * 2501 = 5002, just over the limit of 5000.
    EXPECT_FALSE(too_many) << "the variable's value counts, not only literals";
}

}  // namespace
}  // namespace qv::graphql
