/*
 * Checks how the GraphQL engine turns request variables and query literals into the values a
 * resolver receives, and which message a client gets when a value does not fit. The coercion tests
 * send their values through the echo field, which answers with the arguments it was given, so the
 * response shows the coerced result. Unfit values are refused by prepare(), before anything is
 * executed. The page size cap is tested at the same stage, while the date helpers are called
 * directly, without an engine.
 */
#include <gtest/gtest.h>

#include "graphql/datetime.h"
#include "test_schema.h"

namespace qv::graphql {
namespace {

using json = nlohmann::json;

// One row of the table. With ok true, expected is parsed and compared as JSON, so spacing and key
// order do not count; with ok false it is the full text of the first error. var_type is pasted
// into the query as it stands, which is how a row can carry a default such as "Int = 3".
struct Case {
    const char* var_type;  // the variable's declared type
    const char* arg;       // the echo argument it feeds
    const char* input;     // JSON of the variable; "<absent>" leaves it out
    const char* expected;  // JSON of the coerced argument, or an error message
    bool ok;
};

class VariableCoercion : public ::testing::TestWithParam<Case> {};

TEST_P(VariableCoercion, CoercesOrExplains) {
    // Static, so the rows that run in one process share a single engine instead of building one
    // each.
    static auto engine = testing::test_engine();
    const Case& c = GetParam();
    std::string query = std::string("query ($v: ") + c.var_type + ") { echo(" + c.arg + ": $v) }";
    json vars = json::object();
    // An absent variable leaves vars as {}, which is different from {"v": null}: for "Int = 3" the
    // first gives 3 and the second gives null.
    if (std::string(c.input) != "<absent>") {
        vars["v"] = json::parse(c.input);
    }
    auto prepared = engine->prepare(query, "", vars);
    if (!c.ok) {
        ASSERT_FALSE(prepared) << c.var_type << " " << c.input;
        EXPECT_EQ(prepared.errors().front().message, c.expected);
        return;
    }
    // The streamed message is evaluated only when the assertion fails, so errors() is not read
    // from a successful result.
    ASSERT_TRUE(prepared) << prepared.errors().front().message;
    Response r = engine->execute(*prepared, RequestContext{});
    json out = json::parse(r.body);
    // An explicit null reaches the resolver as null; an absent variable leaves the argument out.
    json want = std::string(c.expected) == "<absent>" ? json::object()
                                                      : json{{c.arg, json::parse(c.expected)}};
    // Compared as JSON values, so numbers match by value: 2 and 2.0 count as equal here.
    EXPECT_EQ(out["data"]["echo"], want) << r.body;
}

// The rows pin the edges. Int takes -2147483648 but refuses 2147483648, one above its maximum. A
// lone value is wrapped to fit a list at the level where it stands, so [[1], 2] becomes [[1],
// [2]]. Errors inside a value name the place, as in "v[1]" or "v.length.hours", while an error
// about the whole value names no place. Values quoted in messages have their keys sorted, which is
// why "extra" comes before "name". Bytes may arrive as base64 text, an index-keyed object or an
// array, and come out as base64 text.
INSTANTIATE_TEST_SUITE_P(
    Table, VariableCoercion,
    ::testing::Values(
        Case{"Int", "n", "7", "7", true},
        Case{"Int", "n", "7.0", "7", true},
        Case{"Int", "n", "<absent>", "<absent>", true},
        Case{"Int", "n", "null", "null", true},
        Case{"Int", "n", "7.5", "Variable \"$v\" got invalid value 7.5; Int cannot represent non-integer value: 7.5", false},
        Case{"Int", "n", "\"7\"", "Variable \"$v\" got invalid value \"7\"; Int cannot represent non-integer value: \"7\"", false},
        Case{"Int", "n", "2147483648", "Variable \"$v\" got invalid value 2147483648; Int cannot represent non 32-bit signed integer value: 2147483648", false},
        Case{"Int", "n", "-2147483648", "-2147483648", true},
        Case{"Int!", "n", "<absent>", "Variable \"$v\" of required type \"Int!\" was not provided.", false},
        Case{"Int!", "n", "null", "Variable \"$v\" of non-null type \"Int!\" must not be null.", false},
        Case{"Int = 3", "n", "<absent>", "3", true},
        Case{"Int = 3", "n", "null", "null", true},
        Case{"Float", "f", "2", "2.0", true},
        Case{"Float", "f", "true", "Variable \"$v\" got invalid value true; Float cannot represent non numeric value: true", false},
        Case{"String", "s", "\"x\"", "\"x\"", true},
        Case{"String", "s", "1", "Variable \"$v\" got invalid value 1; String cannot represent a non string value: 1", false},
        Case{"Boolean", "b", "0", "Variable \"$v\" got invalid value 0; Boolean cannot represent a non boolean value: 0", false},
        Case{"[ID!]", "ids", "[\"a\", 12]", "[\"a\", \"12\"]", true},
        Case{"[ID!]", "ids", "\"solo\"", "[\"solo\"]", true},
        Case{"[ID!]", "ids", "[\"a\", null]", "Variable \"$v\" got invalid value null at \"v[1]\"; Expected non-nullable type \"ID!\" not to be null.", false},
        Case{"[ID!]", "ids", "[true]", "Variable \"$v\" got invalid value true at \"v[0]\"; ID cannot represent value: true", false},
        Case{"[[Int!]]", "big", "[[1], 2]", "[[1], [2]]", true},
        Case{"Priority", "p", "\"HIGH\"", "\"HIGH\"", true},
        Case{"Priority", "p", "\"PURPLE\"", "Variable \"$v\" got invalid value \"PURPLE\"; Value \"PURPLE\" does not exist in \"Priority\" enum.", false},
        Case{"Priority", "p", "1", "Variable \"$v\" got invalid value 1; Enum \"Priority\" cannot represent non-string value: 1.", false},
        Case{"TaskInput", "input", "{\"name\": \"a\", \"length\": {\"hours\": 2}}",
             "{\"name\": \"a\", \"priority\": \"NORMAL\", \"length\": {\"hours\": 2}}", true},
        Case{"TaskInput", "input", "{\"name\": \"a\", \"extra\": 1}",
             "Variable \"$v\" got invalid value {\"extra\":1,\"name\":\"a\"}; Field \"extra\" is not defined by type \"TaskInput\".", false},
        Case{"TaskInput", "input", "{\"priority\": \"LOW\"}",
             "Variable \"$v\" got invalid value {\"priority\":\"LOW\"}; Field \"name\" of required type \"String!\" was not provided.", false},
        Case{"TaskInput", "input", "{\"name\": \"a\", \"length\": {\"hours\": \"2\"}}",
             "Variable \"$v\" got invalid value \"2\" at \"v.length.hours\"; Int cannot represent non-integer value: \"2\"", false},
        Case{"TaskInput", "input", "[]", "Variable \"$v\" got invalid value []; Expected type \"TaskInput\" to be an object.", false},
        Case{"DateTime", "when", "\"2024-05-01T11:30:00+02:00\"", "\"2024-05-01T09:30:00.000Z\"", true},
        Case{"DateTime", "when", "\"2024-02-29\"", "\"2024-02-29T00:00:00.000Z\"", true},
        Case{"DateTime", "when", "\"2023-02-29T00:00:00Z\"", "Variable \"$v\" got invalid value \"2023-02-29T00:00:00Z\"; DateTime cannot represent an invalid date-time value: \"2023-02-29T00:00:00Z\"", false},
        Case{"Uint8Array", "bytes", "\"AQID\"", "\"AQID\"", true},
        Case{"Uint8Array", "bytes", "{\"0\": 1, \"1\": 2, \"2\": 3}", "\"AQID\"", true},
        Case{"Uint8Array", "bytes", "[1, 2, 3]", "\"AQID\"", true},
        Case{"Uint8Array", "bytes", "\"not base64!\"", "Variable \"$v\" got invalid value \"not base64!\"; Uint8Array cannot represent a non base64 value: \"not base64!\"", false},
        Case{"Uint8Array", "bytes", "[1, 256]", "Variable \"$v\" got invalid value [1,256]; Uint8Array cannot represent value: [1,256]", false},
        Case{"JSON", "value", "{\"any\": [1, {\"x\": null}]}", "{\"any\": [1, {\"x\": null}]}", true}));

// Literals follow the same rules as variables, and variables may sit inside them. The number 7
// becomes the one-item list ["7"], the missing priority takes its default NORMAL, and a half
// second is written as .500. Inside the free-form JSON argument, $h is replaced by 2 and the bare
// enum name turns into a string.
TEST(LiteralArguments, CoercedWithVariablesAndDefaults) {
    auto engine = testing::test_engine();
    auto prepared = engine->prepare(
        "query ($h: Int, $name: String!) { echo(input: {name: $name, length: {hours: $h, minutes: 5}},"
        " ids: 7, value: {a: [$h, ENUMISH]}, when: \"2024-01-01T00:00:00.5Z\") }",
        "", {{"h", 2}, {"name", "x"}});
    ASSERT_TRUE(prepared) << prepared.errors().front().message;
    json out = json::parse(engine->execute(*prepared, RequestContext{}).body);
    EXPECT_EQ(out["data"]["echo"],
              json::parse(R"({"input":{"name":"x","priority":"NORMAL","length":{"minutes":5,"hours":2}},
                               "ids":["7"],"value":{"a":[2,"ENUMISH"]},"when":"2024-01-01T00:00:00.500Z"})"));
}

TEST(LiteralArguments, AbsentNullableVariableLeavesTheArgumentOut) {
    auto engine = testing::test_engine();
    auto prepared = engine->prepare("query ($n: Int) { echo(n: $n, s: \"k\") }", "", json::object());
    ASSERT_TRUE(prepared);
    json out = json::parse(engine->execute(*prepared, RequestContext{}).body);
    // The key n must be missing altogether; an answer with "n": null would fail, because a
    // resolver can tell the two apart.
    EXPECT_EQ(out["data"]["echo"], json({{"s", "k"}}));
}

TEST(PageSize, VariablesAboveTheCapAreRefused) {
    Limits limits;
    // The cap is inclusive: 50 passes and 51 is refused.
    limits.max_page_size = 50;
    auto engine = testing::test_engine(limits);
    std::string q = "query ($n: Int) { getTasks(first: $n) { id } }";
    EXPECT_TRUE(engine->prepare(q, "", {{"n", 50}}));
    auto over = engine->prepare(q, "", {{"n", 51}});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.errors()[0].message, "Variable \"$n\" exceeds the maximum page size of 50.");
    // Through a fragment and a default value too.
    auto fragment = engine->prepare(
        "query ($n: Int = 99) { ...Q } fragment Q on Query { list(limit: $n) }", "", json::object());
    // No value is sent, so the default of 99 is what breaks the cap. The check also has to follow
    // the fragment spread to find the argument, and it covers "limit" as well as "first".
    ASSERT_FALSE(fragment);
    EXPECT_EQ(fragment.errors()[0].message, "Variable \"$n\" exceeds the maximum page size of 50.");
}

TEST(DateTime, ParsesAndFormatsInUtcWithMilliseconds) {
    EXPECT_EQ(parse_iso8601("1970-01-01T00:00:00Z"), 0);
    // Digits beyond the millisecond are cut off: .123456 seconds gives 123.
    EXPECT_EQ(parse_iso8601("1970-01-01T00:00:00.123456Z"), 123);
    // Times before 1970 count backwards, so the last millisecond of 1969 is -1.
    EXPECT_EQ(parse_iso8601("1969-12-31T23:59:59.999Z"), -1);
    // The offset is subtracted to reach UTC: 01:00 at +01:00 is midnight, 946684800000.
    EXPECT_EQ(parse_iso8601("2000-01-01T01:00:00+01:00"), 946684800000);
    EXPECT_EQ(format_iso8601(-1), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(format_iso8601(951782400000), "2000-02-29T00:00:00.000Z");
    EXPECT_EQ(format_iso8601(1'781'234'567'089), "2026-06-12T03:22:47.089Z");
    EXPECT_EQ(format_iso8601(-62'167'219'200'000), "0000-01-01T00:00:00.000Z");
    EXPECT_EQ(format_iso8601(253'402'300'799'999), "9999-12-31T23:59:59.999Z");
    // One millisecond past year 9999 the year grows to five digits instead of wrapping or being
    // cut.
    EXPECT_EQ(format_iso8601(253'402'300'800'000), "10000-01-01T00:00:00.000Z");
    // One millisecond before year 0 gives year -1, written as a sign and three digits.
    EXPECT_EQ(format_iso8601(-62'167'219'200'001), "-001-12-31T23:59:59.999Z");
    // Month 13, day 32 and hour 24 are out of range. A time needs its zone, so "10:00:00" without
    // Z or an offset is refused, as are trailing text and a dot with no digits after it.
    for (const char* bad : {"", "2024", "2024-13-01", "2024-01-32", "2024-01-01T24:00:00Z",
                            "2024-01-01T10:00:00", "2024-01-01T10:00:00Zjunk", "2024-01-01T10:00:00."}) {
        EXPECT_FALSE(parse_iso8601(bad)) << bad;
    }
}

}  // namespace
}  // namespace qv::graphql
