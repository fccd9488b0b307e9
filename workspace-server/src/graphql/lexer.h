#pragma once
// Splits GraphQL source text into tokens. Names and numbers are views into the source; strings
// with escapes and block strings are decoded into the Document's string store.
//
// Ownership: borrows the Document (for its source and string store); must not outlive it.
// Threading: one Lexer per parse.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphql/ast.h"

namespace qv::graphql {

enum class TokenKind : std::uint8_t {
    End,
    Bang,
    Dollar,
    Amp,
    ParenL,
    ParenR,
    Spread,
    Colon,
    Equals,
    At,
    BracketL,
    BracketR,
    BraceL,
    Pipe,
    BraceR,
    Name,
    Int,
    Float,
    String,
    BlockString,
};

struct Token {
    TokenKind kind = TokenKind::End;
    Location loc;
    std::string_view text;  // raw for names and numbers, decoded for strings
};

// How a token is named in syntax errors, e.g. "}" or Name "foo".
std::string describe(const Token& token);

class Lexer {
public:
    explicit Lexer(Document& doc) : doc_(doc), src_(doc.source()) {}

    // Reads the next token. False on a lexical error, described by error() and error_at().
    bool next(Token& out);
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] Location error_at() const { return error_at_; }

private:
    bool fail(std::string message, std::size_t at);
    [[nodiscard]] Location location_of(std::size_t at) const;
    void skip_ignored();
    bool read_number(Token& out);
    bool read_string(Token& out);
    bool read_block_string(Token& out);
    bool read_escape(std::size_t& pos, std::string& value);

    Document& doc_;
    std::string_view src_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    std::size_t line_start_ = 0;
    std::string error_;
    Location error_at_;
};

// The block string value algorithm: common indentation and blank first/last lines removed.
std::string block_string_value(std::string_view raw);

}  // namespace qv::graphql
