/*
 * Checks the path from an HTTP body to a JSON response. Table rows go through handle_http and
 * compare the first error message exactly, while other tests call parse_request_body and hold its
 * result against what nlohmann's parser makes of the same text. Well-formed and malformed bodies
 * take different readers, so values, number types and the depth limit have to agree between them.
 * The last tests cover the writer that produces JSON text, including its escaping, UTF-8 repair
 * and depth cap.
 */
#include "graphql/request.h"

#include <gtest/gtest.h>

#include <limits>

#include "graphql/json_writer.h"
#include "test_schema.h"

namespace qv::graphql {
namespace {

using json = nlohmann::json;

// The strings own their text because some rows build theirs at run time, such as 100,000 brackets.
struct Case {
    std::string body;
    std::string error;  // exact first message
};

class HttpBodies : public ::testing::TestWithParam<Case> {};

TEST_P(HttpBodies, RequestErrorsAreClear) {
    // Static, so the rows share one engine instead of building the resolvers again for each.
    static auto engine = testing::test_engine();
    const Case& c = GetParam();
    Response r = engine->handle_http(c.body, RequestContext{});
    EXPECT_TRUE(r.request_error);
    json out = json::parse(r.body);
    // A request error leaves the "data" key out altogether; a null under that key would fail here
    // too.
    EXPECT_FALSE(out.contains("data"));
    EXPECT_EQ(out["errors"][0]["message"], c.error) << r.body;
}

// Messages must match in full, parser detail included: the truncated first body is 10 characters
// long, so its error is at column 11. An empty query is treated like a missing one. The runs of
// 100,000 brackets are malformed as well as deep, and the expected message shows that depth is
// reported ahead of syntax.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpBodies,
    ::testing::Values(
        Case{"{\"query\": ", "Request body is not valid JSON: parse error at line 1, column 11: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        Case{"", "Request body is not valid JSON: parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        // Found by the fuzzer: a number beyond double range is a JSON error of its own kind.
        Case{"{\"query\": 1e5000}", "Request body is not valid JSON: number overflow parsing '1e5000'"},
        Case{"[]", "GraphQL request must be a JSON object."},
        Case{"{}", "Must provide query string."},
        Case{"{\"query\": \"\"}", "Must provide query string."},
        Case{"{\"query\": 5}", "The \"query\" field must be a string."},
        Case{"{\"query\": \"{ me { id } }\", \"variables\": [1]}", "Variables must be provided as an object."},
        Case{"{\"query\": \"{ me { id } }\", \"operationName\": 3}", "The \"operationName\" field must be a string."},
        Case{"{\"query\": \"query A { me { id } }\", \"operationName\": \"B\"}", "Unknown operation named \"B\"."},
        Case{"{\"query\": \"query A { me { id } } query B { me { name } }\"}",
             "Must provide operation name if query contains multiple operations."},
        Case{"{\"query\": \"{ me { id }\"}", "Syntax Error: Expected Name, found <EOF>."},
        Case{"{\"query\": \"{ me { nope } }\"}", "Cannot query field \"nope\" on type \"User\"."},
        Case{"{\"query\": \"{ me { id } }\", \"variables\": " + std::string(100000, '[') + "}",
             "Request body is nested too deeply."},
        // Well-formed, so the fast reader takes it; the limit must hold there too.
        Case{"{\"query\": \"{ me { id } }\", \"variables\": {\"v\": " + std::string(200, '[') + std::string(200, ']') + "}}",
             "Request body is nested too deeply."},
        Case{std::string(100000, '['), "Request body is nested too deeply."},
        Case{std::string(100000, '{'), "Request body is nested too deeply."}));

TEST(HttpBodies, OperationNameSelectsAmongSeveral) {
    auto engine = testing::test_engine();
    RequestContext ctx;
    ctx.viewer = Viewer{"u1", "team1"};
    // An explicit null for "variables" counts as not given, and unused "extensions" must not
    // disturb the request. Operation B asks for the name alone, so the response also shows that A
    // did not run.
    json body = {{"query", "query A { me { id } } query B { me { name } }"},
                 {"operationName", "B"},
                 {"variables", nullptr},
                 {"extensions", {{"persistedQuery", nullptr}}}};
    Response r = engine->handle_http(body.dump(), ctx);
    EXPECT_FALSE(r.request_error);
    EXPECT_EQ(r.body, R"({"data":{"me":{"name":"Ada"}}})");
}

TEST(HttpBodies, ParsedFieldsAreKept) {
    // Only the envelope is read at this stage. The query has no operation called "X", yet the call
    // succeeds, because matching the name to the document happens later.
    auto r = parse_request_body(R"({"query":"{a}","operationName":"X","variables":{"v":1},"extensions":{"e":true}})",
                                Limits{});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->query, "{a}");
    EXPECT_EQ(r->operation_name, "X");
    // Within the outer braces, a two-element list that starts with a string is read by nlohmann as
    // a key and value, so this is the object {"v": 1}.
    EXPECT_EQ(r->variables, json({{"v", 1}}));
    EXPECT_EQ(r->extensions, json({{"e", true}}));
}

// Same value and the same JSON type throughout: nlohmann's == calls 5 and 5u equal, but
// coercion tells unsigned, signed and floating numbers apart.
bool same_json(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            // Equal sizes plus each key of a found in b means the key sets match. contains() has
            // to come first, because operator[] on a const object must not be given a missing key.
            if (!b.contains(it.key()) || !same_json(*it, b[it.key()])) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!same_json(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

// Bodies are read by a fast parser with nlohmann's as the fallback; whichever reads a body,
// the request must be the one nlohmann alone would have read.
TEST(HttpBodies, EveryBodyReadsAsTheStandardParserReadsIt) {
    // The numbers sit on the edges where nlohmann changes type: 9223372036854775807 is the largest
    // signed 64-bit value, 18446744073709551615 the largest unsigned one, and one more than that
    // becomes a double. Other rows cover -0, repeated keys, surrounding whitespace, invalid UTF-8,
    // trailing text and a trailing comma.
    const std::vector<std::string> bodies = {
        R"({"query":"{ a }\n# \u00e9 \"q\" \\ \ud83d\ude00","variables":{"s":"\t\u0000x"}})",
        R"({"query":"{a}","variables":{"zero":0,"minus_zero":-0,"small":5,"negative":-5,"i64":9223372036854775807,)"
        R"("past_i64":9223372036854775808,"u64":18446744073709551615,"past_u64":18446744073709551616,)"
        R"("real":1.5,"big":1e300,"tiny":-1e-300,"exp":2E3}})",
        R"({"query":"{a}","variables":{"list":[1,[2,[3,{"x":null}]],true,false,"s"],"object":{"a":{"b":{}}}}})",
        R"({"query":"{first}","query":"{second}","variables":{"k":1,"k":2}})",
        "  \n\t{\"query\" : \"{a}\" , \"operationName\" : null , \"variables\" : null}  \n",
        R"({"query":"{a}","extensions":{"persistedQuery":{"version":1,"sha256Hash":"abc"}}})",
        "{\"query\":\"{a}\",\"variables\":{\"bad\":\"\xff\"}}",
        R"({"query":"{a}"} trailing)",
        R"({"query":"{a}",})",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        auto read = parse_request_body(body, Limits{});
        json expected;
        try {
            // nlohmann's parser decides what is right: if it throws, the request reader must fail
            // too, and otherwise the values are compared below.
            expected = json::parse(body);
        } catch (const json::exception&) {
            ASSERT_FALSE(read);
            const std::string& message = read.errors().front().message;
            // rfind with position 0 can match only at the start, so this is a prefix test; the
            // detail after the prefix is left free.
            EXPECT_TRUE(message.rfind("Request body is not valid JSON: ", 0) == 0) << message;
            continue;
        }
        ASSERT_TRUE(read) << read.errors().front().message;
        EXPECT_EQ(read->query, expected["query"].get<std::string>());
        // operator[] on this non-const object adds a null when the key is absent, so missing and
        // null variables take the same path and both expect an empty object. Missing extensions,
        // in contrast, are expected to stay null.
        const json& variables = expected["variables"];
        EXPECT_TRUE(same_json(read->variables, variables.is_null() ? json::object() : variables))
            << read->variables.dump();
        EXPECT_TRUE(same_json(read->extensions, expected.value("extensions", json())));
    }
}

// A well-formed body is read by the fast reader and a malformed one by the fallback after its
// text scan: both must draw the depth line at the same place.
TEST(HttpBodies, TheDepthLimitIsTheSameForBothReaders) {
    Limits limits;
    // With 4 set here, a body of 6 levels passes and one of 7 fails: the two levels of the
    // envelope come on top of the setting.
    limits.max_json_depth = 4;
    // `tail` goes just before the last brace. A "," there makes the body malformed without
    // changing its depth, which sends it to the fallback.
    auto body = [](int depth, const std::string& tail) {
        // The body object and "extensions" are two levels; the rest are nested arrays. (The
        // variables have a tighter limit of their own.)
        return "{\"query\":\"{a}\",\"extensions\":{\"e\":" + std::string(depth - 2, '[') + std::string(depth - 2, ']') +
               "}" + tail + "}";
    };
    auto within = parse_request_body(body(6, ""), limits);
    EXPECT_TRUE(within) << within.errors().front().message;
    auto deep = parse_request_body(body(7, ""), limits);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.errors().front().message, "Request body is nested too deeply.");

    auto malformed_within = parse_request_body(body(6, ","), limits);
    ASSERT_FALSE(malformed_within);
    EXPECT_EQ(malformed_within.errors().front().message.rfind("Request body is not valid JSON: ", 0), 0U);
    // This body breaks both rules, and the depth message has to win over the syntax message.
    auto malformed_deep = parse_request_body(body(7, ","), limits);
    ASSERT_FALSE(malformed_deep);
    EXPECT_EQ(malformed_deep.errors().front().message, "Request body is nested too deeply.");
}

TEST(HttpBodies, DepthScanIgnoresBracketsInStrings) {
    // The escaped quote does not end the string, so the bracket after it is still text and the
    // real depth is 1. The next check shows that the scan needs no closing brackets: three open
    // ones already exceed 2.
    EXPECT_TRUE(json_text_depth_within("{\"q\": \"" + std::string(1000, '[') + "\\\"[\"}", 2));
    EXPECT_FALSE(json_text_depth_within("[[[", 2));
}

TEST(JsonWriter, EscapesControlCharactersAndRepairsUtf8) {
    struct Text {
        std::string in;
        std::string out;
    };
    // Each byte that cannot be part of valid UTF-8 is replaced by its own U+FFFD (EF BF BD): a
    // cut-off E2 82 gives two, and a four-byte form beyond U+10FFFF gives four. The NUL row needs
    // an explicit length, and the literals are split before "b" because a hex escape would
    // otherwise swallow it.
    for (const Text& c : {
             Text{"plain", "\"plain\""},
             Text{"q\"b\\s/", "\"q\\\"b\\\\s/\""},
             Text{"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
             Text{std::string("\x00\x1f", 2), "\"\\u0000\\u001f\""},
             Text{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
             Text{"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
             Text{"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},          // overlong
             Text{"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
             Text{"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
             Text{"cut \xE2\x82", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
         }) {
        std::string out;
        JsonWriter(out).string(c.in);
        EXPECT_EQ(out, c.out);
        // With exceptions off, a failed parse returns a discarded value. nlohmann also rejects
        // invalid UTF-8, so this confirms the repaired bytes as well as the escapes.
        EXPECT_FALSE(json::parse(out, nullptr, false).is_discarded()) << out;
    }
}

TEST(JsonWriter, NumbersAndDepthCap) {
    std::string out;
    JsonWriter w(out);
    w.number(0.1);
    w.raw(',');
    // JSON has no notation for infinity, so null is written in its place.
    w.number(std::numeric_limits<double>::infinity());
    w.raw(',');
    w.integer(-42);
    EXPECT_EQ(out, "0.1,null,-42");

    json deep = json::array();
    json* cur = &deep;
    // Adds 100 arrays inside the outer one, 101 levels in all: over the cap of 64 and under 200.
    // `cur` stays valid because after each step only the newest, innermost array is changed.
    for (int i = 0; i < 100; ++i) {
        cur->push_back(json::array());
        cur = &(*cur)[0];
    }
    std::string text;
    EXPECT_FALSE(JsonWriter(text).value(deep, 64));
    // The writer appends to the string it is given, so the second attempt needs it emptied.
    text.clear();
    EXPECT_TRUE(JsonWriter(text).value(deep, 200));
}

}  // namespace
}  // namespace qv::graphql
