/*
 * Runs the GraphQL executable and schema parsers over tables of documents and then inspects the
 * trees they build. A table row pairs a source text with either no error or a piece of the
 * expected message and its position, and the parameterized tests judge a failure by its first
 * error. The remaining tests walk parsed documents field by field, press on the size, token and
 * nesting limits, and feed generated input to both parsers. Limits go in with the parse call, so a
 * test can change one without affecting its neighbours.
 */
#include "graphql/parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "graphql/lexer.h"

namespace qv::graphql {
namespace {

struct Case {
    const char* source;
    const char* error;  // nullptr when the document is valid; else a part of the message
    Location at{};
};

// The fixture is empty; it exists to give this table its own suite, separate from the schema table
// that reuses the same row type.
class ExecutableDocuments : public ::testing::TestWithParam<Case> {};

TEST_P(ExecutableDocuments, ParseOrFailWithLocation) {
    const Case& c = GetParam();
    auto doc = parse_executable(c.source, Limits{});
    if (c.error == nullptr) {
        // gtest evaluates the streamed message only when the assertion fails, so errors().front()
        // is not reached for a valid document.
        ASSERT_TRUE(doc) << doc.errors().front().message;
        return;
    }
    ASSERT_FALSE(doc) << c.source;
    const GraphQLError& e = doc.errors().front();
    EXPECT_NE(e.message.find(c.error), std::string::npos) << e.message;
    if (c.at.line != 0) {
        // The count is asserted first because the next lines index locations[0], and a failed
        // ASSERT leaves the test before they run.
        ASSERT_EQ(e.locations.size(), 1u);
        EXPECT_EQ(e.locations[0].line, c.at.line) << e.message;
        EXPECT_EQ(e.locations[0].column, c.at.column) << e.message;
    }
}

// Positions name the first character that cannot be accepted, not the start of the token. In "{
// a(x: 01) }" the 0 is column 8 and the error is at 9; an unterminated string is reported where
// the line or input ends, and a bad escape at its backslash. Valid rows also pin that a leading
// byte order mark, commas and comments are skipped. Schema definitions are refused here, as is a
// variable used as a default value.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecutableDocuments,
    ::testing::Values(
        Case{"{ a }", nullptr},
        Case{"query Q($id: ID! = \"x\", $n: [[Int!]]! @dir) @d { a: b(id: $id) @skip(if: true) }",
             nullptr},
        Case{"mutation { set(v: {a: [1, -2.5e3, \"s\", \"\"\"block\"\"\", ENUM, null, true, $v]}) }",
             nullptr},
        Case{"subscription S { sub { ...F ... on T { x } ... @include(if: $c) { y } } }"
             " fragment F on T { z }",
             nullptr},
        Case{"\xEF\xBB\xBF { a, b, } # comment\n", nullptr},
        Case{"{ a(s: \"\\u00e9\\uD83D\\uDE00\\n\") }", nullptr},
        Case{"", "Unexpected <EOF>", {1, 1}},
        Case{"{", "Expected Name, found <EOF>", {1, 2}},
        Case{"{ }", "Expected Name, found \"}\"", {1, 3}},
        Case{"{ a }\n  }", "Unexpected \"}\"", {2, 3}},
        Case{"query { a(x: $) }", "Expected Name, found \")\"", {1, 15}},
        Case{"{ a(x: 01) }", "Invalid number, unexpected digit after 0", {1, 9}},
        Case{"{ a(x: 1.) }", "Invalid number, expected digit", {1, 10}},
        Case{"{ a(x: 1a) }", "Invalid number", {1, 9}},
        Case{"{ a(x: \"abc) }", "Unterminated string", {1, 15}},
        Case{"{ a(x: \"a\nb\") }", "Unterminated string", {1, 10}},
        Case{"{ a(x: \"\\q\") }", "Invalid character escape sequence", {1, 9}},
        Case{"{ a(x: \"\\uD800\") }", "Invalid Unicode escape sequence", {1, 9}},
        Case{"{ a(x: \"\"\"never closed) }", "Unterminated string", {1, 26}},
        Case{"{ a ? }", "Unexpected character: \"?\"", {1, 5}},
        Case{"{ a .. }", "Unexpected \".\"", {1, 5}},
        Case{"{ a\x01 }", "Unexpected character: U+0001", {1, 4}},
        Case{"fragment on on T { a }", "Unexpected Name \"on\"", {1, 10}},
        Case{"fragment F T { a }", "Expected \"on\"", {1, 12}},
        Case{"type Query { a: Int }", "Unexpected Name \"type\"", {1, 1}},
        Case{"query ($a: Int = $b) { a }", "Unexpected \"$\"", {1, 18}},
        Case{"{ a(x: [1, 2) }", "Unexpected \")\"", {1, 13}},
        Case{"{ a }\n\n  query { b(x: {c: }) }", "Unexpected \"}\"", {3, 20}}));

TEST(Parser, KeepsNamesAliasesArgumentsAndValues) {
    auto doc = parse_executable(
        "query Q($v: [ID!] = [\"1\"]) { alias: field(a: 1, b: {c: [RED, null]}) { ...F } }"
        " fragment F on T { x }",
        Limits{});
    ASSERT_TRUE(doc);
    const OperationDefinition& op = (*doc)->operations.at(0);
    EXPECT_EQ(op.name, "Q");
    ASSERT_EQ(op.variables.size(), 1u);
    EXPECT_EQ(op.variables[0].name, "v");
    // Type wrappers nest from the outside in: [ID!] is a List whose `of` is NonNull, and named()
    // passes through both to reach ID.
    EXPECT_EQ(op.variables[0].type.kind, TypeRef::Kind::List);
    EXPECT_EQ(op.variables[0].type.of->kind, TypeRef::Kind::NonNull);
    EXPECT_EQ(op.variables[0].type.named().name, "ID");
    const Selection& f = op.selections.at(0);
    EXPECT_EQ(f.alias, "alias");
    EXPECT_EQ(f.name, "field");
    // The response key is the alias when there is one, so the result would appear under "alias"
    // and not "field".
    EXPECT_EQ(f.response_key(), "alias");
    ASSERT_EQ(f.arguments.size(), 2u);
    const Value& b = f.arguments[1].value;
    // Kinds are asserted before the children are read, since `fields` and `items` only have
    // content for the matching kind of value.
    ASSERT_EQ(b.kind, ValueKind::Object);
    ASSERT_EQ(b.fields.at(0).value.kind, ValueKind::List);
    EXPECT_EQ(b.fields[0].value.items.at(0).kind, ValueKind::Enum);
    EXPECT_EQ(b.fields[0].value.items.at(1).kind, ValueKind::Null);
    EXPECT_EQ(f.selections.at(0).kind, SelectionKind::FragmentSpread);
    EXPECT_EQ((*doc)->fragments.at(0).type_condition, "T");
}

TEST(Parser, DecodesEscapesAndBlockStrings) {
    auto doc = parse_executable(
        "{ a(x: \"tab\\t\\\"q\\\" \\u00e9 \\uD83D\\uDE00\", y: \"\"\"\n    first\n      indented\n"
        "    \\\"\"\" quoted\n  \"\"\") }",
        Limits{});
    ASSERT_TRUE(doc);
    const auto& args = (*doc)->operations[0].selections[0].arguments;
    EXPECT_EQ(args[0].value.text, "tab\t\"q\" \xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(args[1].value.text, "first\n  indented\n\"\"\" quoted");
}

// The first line takes no part in the common indent and is not stripped. In the second call it
// keeps its two spaces, while "    x" loses all four of its own.
TEST(Parser, BlockStringValueRemovesCommonIndentAndBlankLines) {
    EXPECT_EQ(block_string_value("\n\n    a\n      b\n    c\n  \n"), "a\n  b\nc");
    EXPECT_EQ(block_string_value("  first line kept\n    x"), "  first line kept\nx");
    EXPECT_EQ(block_string_value(""), "");
}

TEST(Parser, LocationsCountLinesAfterBlockStrings) {
    auto doc = parse_executable("{ a(x: \"\"\"one\ntwo\"\"\") ?}", Limits{});
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.errors()[0].locations[0].line, 2u);
    EXPECT_EQ(doc.errors()[0].locations[0].column, 9u);
}

TEST(Parser, RefusesOversizedDocumentsAndTooManyTokens) {
    Limits limits;
    limits.max_document_bytes = 64;
    // The text is 104 bytes: 100 letters plus two characters at each end, which is over the limit
    // of 64.
    auto big = parse_executable("{ " + std::string(100, 'a') + " }", limits);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.errors()[0].message, "Document exceeds the maximum size of 64 bytes.");

    Limits tokens;
    tokens.max_tokens = 10;
    // Twelve names and two braces make 14 tokens, over the limit of 10.
    auto many = parse_executable("{ a b c d e f g h i j k l }", tokens);
    ASSERT_FALSE(many);
    EXPECT_NE(many.errors()[0].message.find("more than 10 tokens"), std::string::npos);
}

TEST(Parser, DeepNestingIsAnErrorNotACrash) {
    Limits limits;
    // Both limits are raised to 1,048,576 so that the long inputs below are not turned away for
    // size or token count before the nesting cap can act.
    limits.max_document_bytes = 1 << 20;
    limits.max_tokens = 1 << 20;
    // A run of "{" is refused at the second brace; the others reach the nesting cap.
    EXPECT_FALSE(parse_executable(std::string(100000, '{'), limits));
    EXPECT_FALSE(parse_executable(std::string(100000, '['), limits));
    // Four places where the grammar nests: list values, object values, list types and selection
    // sets. Each must stop at the cap, since nesting that follows the input without bound could
    // exhaust the stack. The list of strings lives until the loop ends, so the reference stays
    // valid.
    for (const std::string& text :
         {"{ a(x: " + std::string(100000, '[') + ") }",
          "{ a(x: " + [] {
              std::string s;
              for (int i = 0; i < 50000; ++i) {
                  s += "{b: ";
              }
              return s;
          }() + ") }",
          "query ($v: " + std::string(100000, '[') + "Int) { a }",
          "{ a " + [] {
              std::string s;
              for (int i = 0; i < 20000; ++i) {
                  s += "{ a ";
              }
              return s;
          }()}) {
        auto doc = parse_executable(text, limits);
        ASSERT_FALSE(doc);
        EXPECT_NE(doc.errors()[0].message.find("nesting exceeds"), std::string::npos)
            << doc.errors()[0].message;
    }
    // The same list type nesting, this time through the schema parser; here only the failure is
    // checked, not its message.
    std::string deep_sdl = "type Query { a: " + std::string(100000, '[') + "Int }";
    auto sdl = parse_schema_definition(deep_sdl, limits);
    ASSERT_FALSE(sdl);
}

TEST(Parser, NestingWithinTheCapParses) {
    Limits limits;
    std::string text;
    // Builds exactly max_nesting levels: the loop opens one fewer, the "{ a }" after it is the
    // innermost, and the last line closes the rest. With a cap of 3 the text is "{ a { a { a }}}".
    for (std::uint32_t i = 0; i + 1 < limits.max_nesting; ++i) {
        text += "{ a ";
    }
    text += "{ a }";
    text += std::string(limits.max_nesting - 1, '}');
    EXPECT_TRUE(parse_executable(text, limits));
}

TEST(Parser, RandomBytesNeverCrash) {
    // The fixed seed gives the same inputs on each run of a build, so a failing round can be
    // reproduced.
    std::mt19937 rng(12345);
    // The distribution is over int because the standard does not allow char types there; the value
    // is cast back when it is appended.
    std::uniform_int_distribution<int> byte(0, 255);
    const std::string alphabet = "{}[]()$:!@.\"\\ \n#=|&abcon0123456789-eE";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        std::size_t len = static_cast<std::size_t>(byte(rng)) * 2;
        for (std::size_t i = 0; i < len; ++i) {
            // Even rounds use arbitrary bytes, including NUL and broken UTF-8. Odd rounds draw
            // from GraphQL punctuation, digits and a few letters, which form real tokens far more
            // often. Lengths are even numbers from 0 to 510.
            text += round % 2 == 0 ? static_cast<char>(byte(rng)) : alphabet[pick(rng)];
        }
        auto doc = parse_executable(text, Limits{});
        if (!doc) {
            // A failed parse must carry at least one error, because callers such as the table
            // tests read errors().front() without checking.
            EXPECT_FALSE(doc.errors().empty());
        }
        (void)parse_schema_definition(text, Limits{});
    }
}

class SchemaDocuments : public ::testing::TestWithParam<Case> {};

TEST_P(SchemaDocuments, ParseOrFail) {
    const Case& c = GetParam();
    auto doc = parse_schema_definition(c.source, Limits{});
    if (c.error == nullptr) {
        ASSERT_TRUE(doc) << doc.errors().front().message;
        return;
    }
    ASSERT_FALSE(doc) << c.source;
    EXPECT_NE(doc.errors().front().message.find(c.error), std::string::npos)
        << doc.errors().front().message;
    if (c.at.line != 0) {
        EXPECT_EQ(doc.errors()[0].locations[0].line, c.at.line);
        EXPECT_EQ(doc.errors()[0].locations[0].column, c.at.column);
    }
}

// A type without a field block is accepted, while type extensions and executable documents are
// refused. The second schema block is reported at its own keyword, column 21, not at the first
// one. A description with nothing after it fails at the end of input: the quoted text is 22
// characters long, so the position is column 23.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemaDocuments,
    ::testing::Values(
        Case{"scalar DateTime @specifiedBy(url: \"x\")", nullptr},
        Case{"\"\"\"Doc\"\"\" type Query implements & A & B @key(f: \"id\") {\n"
             "  \"field doc\" a(x: Int = 1 @deprecated, y: [String!]! = [\"a\"]): [Int!]! @deprecated(reason: \"old\")\n}",
             nullptr},
        Case{"interface Node { id: ID! } type T implements Node { id: ID! }", nullptr},
        Case{"union U = | A | B union V = C", nullptr},
        Case{"enum E { A B @deprecated C }", nullptr},
        Case{"input I { a: Int = 1, b: [I!] }", nullptr},
        Case{"schema { query: Q mutation: M subscription: S }", nullptr},
        Case{"directive @auth(role: String) repeatable on FIELD_DEFINITION | OBJECT", nullptr},
        Case{"type Empty", nullptr},
        Case{"extend type Query { b: Int }", "Unexpected Name \"extend\"", {1, 1}},
        Case{"type Query { a Int }", "Expected \":\"", {1, 16}},
        Case{"type Query { a: }", "Expected Name, found \"}\"", {1, 17}},
        Case{"enum E { true }", "Unexpected Name \"true\"", {1, 10}},
        Case{"schema { query: Q } schema { query: R }", "only one schema definition", {1, 21}},
        Case{"schema { other: Q }", "Unexpected Name \"other\"", {1, 10}},
        Case{"{ a }", "Unexpected \"{\"", {1, 1}},
        Case{"\"dangling description\"", "Unexpected <EOF>", {1, 23}}));

TEST(Parser, SchemaKeepsDescriptionsAndDeprecation) {
    auto doc = parse_schema_definition(
        "\"\"\"\n  Type doc\n\"\"\"\ntype Q { \"f doc\" f: Int @deprecated(reason: \"use g\") g: Int "
        "@deprecated }\nenum E { A @deprecated }",
        Limits{});
    ASSERT_TRUE(doc);
    const TypeDefinition& q = (*doc)->types.at(0);
    EXPECT_EQ(q.description, "Type doc");
    EXPECT_EQ(q.fields.at(0).description, "f doc");
    EXPECT_TRUE(q.fields[0].deprecated);
    EXPECT_EQ(q.fields[0].deprecation_reason, "use g");
    // @deprecated without a reason still fills in a default text, so an empty reason is not what
    // marks a field as current; the `deprecated` flag is.
    EXPECT_EQ(q.fields.at(1).deprecation_reason, "No longer supported");
    EXPECT_TRUE((*doc)->types.at(1).enum_values.at(0).deprecated);
}

}  // namespace
}  // namespace qv::graphql
