/*
 * Turns GraphQL text, either a request or a schema, into a Document tree by recursive descent.
 * Both entry points go through one runner, which checks the byte size, gives the source to a heap
 * Document and lets a parser append definitions to it. The parser holds one current token;
 * productions test it, and consuming it pulls the next one from the lexer. Token and nesting
 * limits are enforced as the text is read, before the tree can grow past them. A failure at any
 * depth is thrown, caught by the runner and returned as a GraphQLError with its location.
 */
#include "graphql/parser.h"

#include <utility>

#include "graphql/lexer.h"

namespace qv::graphql {

namespace {

// Thrown inside the parser only and caught at its entry points: a syntax error ends the parse
// from any depth without threading failure flags through every production.
struct SyntaxError {
    std::string message;
    Location at;
};

// One parser serves one document. On entry to a production the current token is its first token;
// on return the current token is the first one after it. Callers depend on that hand-over instead
// of re-reading or backing up.
class Parser {
public:
    Parser(Document& doc, const Limits& limits) : doc_(doc), lexer_(doc), limits_(limits) {
        // Loads the first token, so the entry methods can test tok_ at once. This can already
        // throw on a lexical error, which is why the parser has to be constructed inside the
        // runner's try block.
        advance();
    }

    void parse_executable_document() {
        // The loop below accepts zero definitions, so empty input needs its own check to become an
        // error.
        if (at(TokenKind::End)) {
            fail("Syntax Error: Unexpected <EOF>.", tok_.loc);
        }
        while (!at(TokenKind::End)) {
            // A bare selection set is an operation without a keyword, name, variables or
            // directives. Only op.type as constructed applies to it.
            if (at(TokenKind::BraceL)) {
                OperationDefinition op;
                op.loc = tok_.loc;
                op.selections = parse_selection_set();
                doc_.operations.push_back(std::move(op));
            } else if (at_name("query") || at_name("mutation") || at_name("subscription")) {
                // Definitions are appended as they come. Names are not compared here, so two
                // operations or fragments with the same name both stay in the Document.
                doc_.operations.push_back(parse_operation());
            } else if (at_name("fragment")) {
                doc_.fragments.push_back(parse_fragment());
            } else {
                unexpected();
            }
        }
    }

    void parse_schema_document() {
        if (at(TokenKind::End)) {
            fail("Syntax Error: Unexpected <EOF>.", tok_.loc);
        }
        while (!at(TokenKind::End)) {
            // The description precedes the keyword, so it is read before the kind of definition is
            // known and then handed on. For a schema block it is read but not stored.
            std::string_view description = parse_description();
            if (!at(TokenKind::Name)) {
                unexpected();
            }
            // The keyword is only looked at here. Each branch consumes it itself, through
            // start_type or its own advance, after taking its location.
            std::string_view keyword = tok_.text;
            if (keyword == "schema") {
                parse_schema_block();
            } else if (keyword == "scalar") {
                TypeDefinition t = start_type(TypeKind::Scalar, description);
                // Directives on a type are parsed for their syntax and then dropped; only those on
                // fields, input values and enum values are inspected, for deprecation.
                parse_directives(true);
                doc_.types.push_back(std::move(t));
            } else if (keyword == "type" || keyword == "interface") {
                TypeDefinition t = start_type(
                    keyword == "type" ? TypeKind::Object : TypeKind::Interface, description);
                parse_implements(t);
                parse_directives(true);
                // The body is optional: "type A" alone gives a type with no fields, while "type A
                // {}" fails because parse_fields wants at least one.
                if (at(TokenKind::BraceL)) {
                    parse_fields(t);
                }
                doc_.types.push_back(std::move(t));
            } else if (keyword == "union") {
                TypeDefinition t = start_type(TypeKind::Union, description);
                parse_directives(true);
                if (skip(TokenKind::Equals)) {
                    // A leading pipe is allowed, so "= | A | B" and "= A | B" both give the
                    // members A and B.
                    skip(TokenKind::Pipe);
                    t.members.push_back(expect_name());
                    while (skip(TokenKind::Pipe)) {
                        t.members.push_back(expect_name());
                    }
                }
                doc_.types.push_back(std::move(t));
            } else if (keyword == "enum") {
                TypeDefinition t = start_type(TypeKind::Enum, description);
                parse_directives(true);
                if (at(TokenKind::BraceL)) {
                    parse_enum_values(t);
                }
                doc_.types.push_back(std::move(t));
            } else if (keyword == "input") {
                TypeDefinition t = start_type(TypeKind::InputObject, description);
                parse_directives(true);
                // This skip has already consumed the brace, so the loop starts at the first input
                // field. As in the other do-while lists, an empty pair of braces is an error.
                if (skip(TokenKind::BraceL)) {
                    do {
                        t.input_fields.push_back(parse_input_value());
                    } while (!skip(TokenKind::BraceR));
                }
                doc_.types.push_back(std::move(t));
            } else if (keyword == "directive") {
                parse_directive_definition(description);
            } else {
                unexpected();
            }
        }
    }

private:
    // Counts one level of nesting for as long as it lives.
    class Nest {
    public:
        // Selection sets, list and object values, and types all share this counter. An argument
        // holding a list within a list, inside a third-level selection set, reaches 5. With a cap
        // of 64, level 64 passes and level 65 throws. Since these are the productions that
        // recurse, the cap also bounds the call stack.
        explicit Nest(Parser& p) : p_(p) {
            if (++p_.depth_ > p_.limits_.max_nesting) {
                p_.fail("Document nesting exceeds the maximum depth of " +
                            std::to_string(p_.limits_.max_nesting) + ".",
                        p_.tok_.loc);
            }
        }
        // A copy would decrement the depth twice for one increment.
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        // Does not run when the constructor throws, leaving depth_ one too high. That is harmless
        // because the throw ends the whole parse.
        ~Nest() { --p_.depth_; }

    private:
        Parser& p_;
    };

    [[noreturn]] void fail(std::string message, Location at) {
        // Control never returns to the production that called this, so callers need no return or
        // cleanup after a failure.
        throw SyntaxError{std::move(message), at};
    }
    [[noreturn]] void unexpected() {
        fail("Syntax Error: Unexpected " + describe(tok_) + ".", tok_.loc);
    }

    void advance() {
        // Counts before reading, and the end token counts too: with a limit of 50,000, a document
        // may hold 49,999 tokens plus the end. The location reported is that of the last token
        // read, since the next one has not been fetched.
        if (++tokens_ > limits_.max_tokens) {
            fail("Document has more than " + std::to_string(limits_.max_tokens) + " tokens.",
                 tok_.loc);
        }
        if (!lexer_.next(tok_)) {
            fail(lexer_.error(), lexer_.error_at());
        }
    }
    [[nodiscard]] bool at(TokenKind kind) const { return tok_.kind == kind; }
    [[nodiscard]] bool at_name(std::string_view name) const {
        return tok_.kind == TokenKind::Name && tok_.text == name;
    }
    bool skip(TokenKind kind) {
        // Consumes the token only on a match, so it works both as an optional-token test and as
        // the end condition of the list loops. At the end of input those loops do not spin: skip
        // returns false and the next item fails on the end token.
        if (at(kind)) {
            advance();
            return true;
        }
        return false;
    }
    void expect(TokenKind kind, std::string_view what) {
        if (!at(kind)) {
            // The caller passes the expected token with its quotes, so a missing colon reads:
            // Expected ":", found Name "foo".
            fail("Syntax Error: Expected " + std::string(what) + ", found " + describe(tok_) + ".",
                 tok_.loc);
        }
        advance();
    }
    std::string_view expect_name() {
        // Keywords are ordinary Name tokens, so a field may be called query, type or on. Places
        // where a word is reserved check for it themselves.
        if (!at(TokenKind::Name)) {
            fail("Syntax Error: Expected Name, found " + describe(tok_) + ".", tok_.loc);
        }
        // Copied out before advance() overwrites tok_. The view stays valid because it refers to
        // the Document's text, not to the token.
        std::string_view name = tok_.text;
        advance();
        return name;
    }
    void expect_keyword(std::string_view word) {
        if (!at_name(word)) {
            fail("Syntax Error: Expected \"" + std::string(word) + "\", found " + describe(tok_) +
                     ".",
                 tok_.loc);
        }
        advance();
    }

    OperationDefinition parse_operation() {
        OperationDefinition op;
        op.loc = tok_.loc;
        // Must look at the text before advance() replaces it. The caller has matched one of three
        // keywords, so "query" is the case that leaves op.type untouched.
        if (tok_.text == "mutation") {
            op.type = OperationType::Mutation;
        } else if (tok_.text == "subscription") {
            op.type = OperationType::Subscription;
        }
        advance();
        if (at(TokenKind::Name)) {
            op.name = expect_name();
        }
        // Parentheses are optional, but "()" is refused: the first pass demands a "$".
        if (skip(TokenKind::ParenL)) {
            do {
                op.variables.push_back(parse_variable_definition());
            } while (!skip(TokenKind::ParenR));
        }
        op.directives = parse_directives(false);
        op.selections = parse_selection_set();
        return op;
    }

    VariableDefinition parse_variable_definition() {
        VariableDefinition v;
        v.loc = tok_.loc;
        expect(TokenKind::Dollar, "\"$\"");
        v.name = expect_name();
        expect(TokenKind::Colon, "\":\"");
        v.type = parse_type();
        if (skip(TokenKind::Equals)) {
            // A default is parsed as a constant, so it cannot refer to another variable, not even
            // inside a list or object.
            v.default_value = parse_value(true);
        }
        v.directives = parse_directives(true);
        return v;
    }

    FragmentDefinition parse_fragment() {
        FragmentDefinition f;
        f.loc = tok_.loc;
        advance();
        // "on" cannot be a fragment name, because parse_selection reads "... on" as the start of
        // an inline fragment. Thus "fragment on User" is reported at "on".
        if (at_name("on")) {
            unexpected();
        }
        f.name = expect_name();
        expect_keyword("on");
        f.condition_loc = tok_.loc;
        f.type_condition = expect_name();
        f.directives = parse_directives(false);
        f.selections = parse_selection_set();
        return f;
    }

    std::vector<Selection> parse_selection_set() {
        // Lives until the closing brace is consumed, so sibling sets do not add up: only sets
        // inside one another do.
        Nest nest(*this);
        expect(TokenKind::BraceL, "\"{\"");
        std::vector<Selection> items;
        do {
            items.push_back(parse_selection());
        } while (!skip(TokenKind::BraceR));
        return items;
    }

    Selection parse_selection() {
        Selection s;
        s.loc = tok_.loc;
        if (skip(TokenKind::Spread)) {
            // After the dots, a name other than "on" is a spread of that fragment. Anything else
            // is an inline fragment, whose type condition may be missing, as in "... @include(if:
            // $x) { a }".
            if (at(TokenKind::Name) && tok_.text != "on") {
                s.kind = SelectionKind::FragmentSpread;
                s.name = expect_name();
                s.directives = parse_directives(false);
                return s;
            }
            s.kind = SelectionKind::InlineFragment;
            if (skip_keyword("on")) {
                s.type_condition = expect_name();
            }
            s.directives = parse_directives(false);
            s.selections = parse_selection_set();
            s.has_selection_set = true;
            return s;
        }
        s.kind = SelectionKind::Field;
        s.name = expect_name();
        // Whether the first name is an alias is known only when a colon follows. For "small:
        // picture", name is first "small", then moves to alias and becomes "picture".
        if (skip(TokenKind::Colon)) {
            s.alias = s.name;
            s.name = expect_name();
        }
        s.arguments = parse_arguments(false);
        s.directives = parse_directives(false);
        // Leaf fields have no braces. Whether a field's type needs a selection is not decided
        // here; has_selection_set records what was written.
        if (at(TokenKind::BraceL)) {
            s.selections = parse_selection_set();
            s.has_selection_set = true;
        }
        return s;
    }

    bool skip_keyword(std::string_view word) {
        if (at_name(word)) {
            advance();
            return true;
        }
        return false;
    }

    std::vector<Argument> parse_arguments(bool constant) {
        std::vector<Argument> args;
        // No parenthesis means no arguments and gives an empty vector, so callers call this
        // unconditionally.
        if (!skip(TokenKind::ParenL)) {
            return args;
        }
        do {
            Argument a;
            a.loc = tok_.loc;
            a.name = expect_name();
            expect(TokenKind::Colon, "\":\"");
            a.value = parse_value(constant);
            args.push_back(std::move(a));
        } while (!skip(TokenKind::ParenR));
        return args;
    }

    std::vector<Directive> parse_directives(bool constant) {
        std::vector<Directive> dirs;
        while (at(TokenKind::At)) {
            Directive d;
            d.loc = tok_.loc;
            advance();
            d.name = expect_name();
            d.arguments = parse_arguments(constant);
            dirs.push_back(std::move(d));
        }
        return dirs;
    }

    // With constant set, variables are refused at every level, since the flag is passed down to
    // list items and object fields. Numbers keep their source text; no conversion or range check
    // happens here.
    Value parse_value(bool constant) {
        Value v;
        v.loc = tok_.loc;
        switch (tok_.kind) {
            case TokenKind::Dollar:
                if (constant) {
                    // Raised before advancing, so the error names the "$" itself.
                    unexpected();
                }
                advance();
                v.kind = ValueKind::Variable;
                v.text = expect_name();
                return v;
            case TokenKind::Int:
                v.kind = ValueKind::Int;
                v.text = tok_.text;
                advance();
                return v;
            case TokenKind::Float:
                v.kind = ValueKind::Float;
                v.text = tok_.text;
                advance();
                return v;
            case TokenKind::String:
            case TokenKind::BlockString:
                v.kind = ValueKind::String;
                v.text = tok_.text;
                advance();
                return v;
            case TokenKind::Name:
                // These three words are plain names to the lexer and get their meaning here; any
                // other bare name is an enum value.
                if (tok_.text == "true" || tok_.text == "false") {
                    v.kind = ValueKind::Boolean;
                    v.boolean = tok_.text == "true";
                } else if (tok_.text == "null") {
                    v.kind = ValueKind::Null;
                } else {
                    v.kind = ValueKind::Enum;
                    v.text = tok_.text;
                }
                advance();
                return v;
            case TokenKind::BracketL: {
                Nest nest(*this);
                advance();
                v.kind = ValueKind::List;
                // Unlike argument lists and selection sets, "[]" and "{}" are valid values, so the
                // closing token is tested before the first item.
                while (!skip(TokenKind::BracketR)) {
                    v.items.push_back(parse_value(constant));
                }
                return v;
            }
            case TokenKind::BraceL: {
                Nest nest(*this);
                advance();
                v.kind = ValueKind::Object;
                while (!skip(TokenKind::BraceR)) {
                    ObjectField f;
                    f.loc = tok_.loc;
                    f.name = expect_name();
                    expect(TokenKind::Colon, "\":\"");
                    f.value = parse_value(constant);
                    v.fields.push_back(std::move(f));
                }
                return v;
            }
            // unexpected() never returns, so no path leaves the function without a value.
            default: unexpected();
        }
    }

    TypeRef parse_type() {
        // Each call takes a level, including the one for the innermost name: "[Int]" uses two.
        // With a cap of 64, at most 63 list brackets can surround a name outside any other
        // nesting.
        Nest nest(*this);
        TypeRef t;
        t.loc = tok_.loc;
        if (skip(TokenKind::BracketL)) {
            t.kind = TypeRef::Kind::List;
            t.of = std::make_unique<TypeRef>(parse_type());
            expect(TokenKind::BracketR, "\"]\"");
        } else {
            t.kind = TypeRef::Kind::Named;
            t.name = expect_name();
        }
        // The bang wraps what was just read, so "[Int!]!" becomes NonNull of List of NonNull of
        // Int. Only one bang is consumed; in "Int!!" the second is left over and the caller
        // rejects it.
        if (at(TokenKind::Bang)) {
            TypeRef wrapper;
            // Copied before t is moved into the wrapper, so both nodes point to the start of the
            // type.
            wrapper.loc = t.loc;
            wrapper.kind = TypeRef::Kind::NonNull;
            advance();
            wrapper.of = std::make_unique<TypeRef>(std::move(t));
            return wrapper;
        }
        return t;
    }

    // Schema definition language.

    std::string_view parse_description() {
        if (at(TokenKind::String) || at(TokenKind::BlockString)) {
            // Block strings and strings with escapes are decoded into the Document's store, so
            // this view outlives the token.
            std::string_view d = tok_.text;
            advance();
            return d;
        }
        return {};
    }

    TypeDefinition start_type(TypeKind kind, std::string_view description) {
        TypeDefinition t;
        t.kind = kind;
        t.description = description;
        // The location is that of the keyword, not of the description before it or the name after
        // it.
        t.loc = tok_.loc;
        advance();  // keyword
        t.name = expect_name();
        return t;
    }

    void parse_schema_block() {
        SchemaDefinition s;
        s.loc = tok_.loc;
        // Checked before the keyword is consumed, so a second schema block is reported at its own
        // start.
        if (doc_.schema) {
            fail("Must provide only one schema definition.", tok_.loc);
        }
        advance();
        parse_directives(true);
        expect(TokenKind::BraceL, "\"{\"");
        do {
            // Kept because the name is checked only after the colon and type are read; by then
            // tok_ has moved on.
            Location loc = tok_.loc;
            std::string_view op = expect_name();
            expect(TokenKind::Colon, "\":\"");
            std::string_view type = expect_name();
            if (op == "query") {
                s.query = type;
            } else if (op == "mutation") {
                s.mutation = type;
            } else if (op == "subscription") {
                s.subscription = type;
            } else {
                fail("Syntax Error: Unexpected Name \"" + std::string(op) + "\".", loc);
            }
        } while (!skip(TokenKind::BraceR));
        doc_.schema = s;
    }

    void parse_implements(TypeDefinition& t) {
        if (!skip_keyword("implements")) {
            return;
        }
        // A leading ampersand is optional, as in "implements & A & B"; at least one interface must
        // follow the keyword.
        skip(TokenKind::Amp);
        t.interfaces.push_back(expect_name());
        while (skip(TokenKind::Amp)) {
            t.interfaces.push_back(expect_name());
        }
    }

    // Reads @deprecated(reason: "...") among the directives of a definition; others are ignored.
    template <typename Def>
    void apply_deprecation(Def& def, const std::vector<Directive>& dirs) {
        for (const Directive& d : dirs) {
            if (d.name != "deprecated") {
                continue;
            }
            def.deprecated = true;
            // The default applies first and only a string reason replaces it, so a bare
            // @deprecated or a null reason keeps this text.
            def.deprecation_reason = "No longer supported";
            for (const Argument& a : d.arguments) {
                if (a.name == "reason" && a.value.kind == ValueKind::String) {
                    def.deprecation_reason = a.value.text;
                }
            }
        }
    }

    void parse_fields(TypeDefinition& t) {
        expect(TokenKind::BraceL, "\"{\"");
        do {
            FieldDefinition f;
            // Taken before the location, so f.loc points at the field name rather than at its
            // description.
            f.description = parse_description();
            f.loc = tok_.loc;
            f.name = expect_name();
            if (skip(TokenKind::ParenL)) {
                do {
                    f.arguments.push_back(parse_input_value());
                } while (!skip(TokenKind::ParenR));
            }
            expect(TokenKind::Colon, "\":\"");
            f.type = parse_type();
            apply_deprecation(f, parse_directives(true));
            t.fields.push_back(std::move(f));
        } while (!skip(TokenKind::BraceR));
    }

    // Shared by field arguments, input object fields and directive arguments, which have the same
    // form: description, name, type, default, directives.
    InputValueDefinition parse_input_value() {
        InputValueDefinition v;
        v.description = parse_description();
        v.loc = tok_.loc;
        v.name = expect_name();
        expect(TokenKind::Colon, "\":\"");
        v.type = parse_type();
        if (skip(TokenKind::Equals)) {
            v.default_value = parse_value(true);
        }
        apply_deprecation(v, parse_directives(true));
        return v;
    }

    void parse_enum_values(TypeDefinition& t) {
        expect(TokenKind::BraceL, "\"{\"");
        do {
            EnumValueDefinition e;
            e.description = parse_description();
            e.loc = tok_.loc;
            // parse_value reads these words as booleans or null, so an enum value with such a name
            // could never be written in a query.
            if (at_name("true") || at_name("false") || at_name("null")) {
                unexpected();
            }
            e.name = expect_name();
            apply_deprecation(e, parse_directives(true));
            t.enum_values.push_back(std::move(e));
        } while (!skip(TokenKind::BraceR));
    }

    void parse_directive_definition(std::string_view description) {
        DirectiveDefinition d;
        d.description = description;
        d.loc = tok_.loc;
        advance();
        expect(TokenKind::At, "\"@\"");
        d.name = expect_name();
        if (skip(TokenKind::ParenL)) {
            do {
                d.arguments.push_back(parse_input_value());
            } while (!skip(TokenKind::ParenR));
        }
        // Optional word between the arguments and "on"; its presence is the value of the flag.
        d.repeatable = skip_keyword("repeatable");
        expect_keyword("on");
        skip(TokenKind::Pipe);
        d.locations.push_back(expect_name());
        while (skip(TokenKind::Pipe)) {
            d.locations.push_back(expect_name());
        }
        doc_.directives.push_back(std::move(d));
    }

    Document& doc_;
    // Read only through advance(), which keeps the token count complete.
    Lexer lexer_;
    // Held by reference, so the caller's limits must stay alive for the whole parse.
    const Limits& limits_;
    // The current token, read but not yet consumed; the only lookahead there is.
    Token tok_;
    std::uint32_t depth_ = 0;
    std::uint32_t tokens_ = 0;
};

template <typename Run>
Outcome<std::unique_ptr<Document>> run_parser(std::string source, const Limits& limits, Run run) {
    // Checked before anything is built. The limit itself is allowed: at 100 * 1024, a source of
    // 102,400 bytes passes and one more is refused.
    if (source.size() > limits.max_document_bytes) {
        return GraphQLError("Document exceeds the maximum size of " +
                            std::to_string(limits.max_document_bytes) + " bytes.");
    }
    // The source moves in before lexing because tokens hold views into it. The Document sits on
    // the heap, so handing over the pointer later does not move the text.
    auto doc = std::make_unique<Document>(std::move(source));
    try {
        // Scoped to the try block, so the parser and its lexer, which borrow the Document, are
        // gone before it is returned. Only SyntaxError is caught; other exceptions, such as a
        // failed allocation, pass to the caller.
        Parser parser(*doc, limits);
        run(parser);
    } catch (SyntaxError& e) {
        // The partial tree is dropped here; its depth is bounded by the nesting cap.
        return GraphQLError(std::move(e.message), e.at);
    }
    return doc;
}

}  // namespace

Outcome<std::unique_ptr<Document>> parse_executable(std::string source, const Limits& limits) {
    // The lambda selects the grammar; the limits and error handling are the same for both entry
    // points.
    return run_parser(std::move(source), limits,
                      [](Parser& p) { p.parse_executable_document(); });
}

Outcome<std::unique_ptr<Document>> parse_schema_definition(std::string source,
                                                            const Limits& limits) {
    return run_parser(std::move(source), limits, [](Parser& p) { p.parse_schema_document(); });
}

}  // namespace qv::graphql
