/*
 * Turns GraphQL source text into tokens, one per call of next(), which skips ignored text and then
 * chooses a reader by the first character. The readers share pos_, line_ and line_start_; code
 * that passes a line break must update the last two together, because location_of() derives
 * columns from them. Errors go through fail(), which stores message and place and makes the call
 * return false. Token text is a view into the source where it can be used as written, and
 * otherwise refers to text handed to doc_.keep().
 */
#include "graphql/lexer.h"

#include <algorithm>
#include <vector>

namespace qv::graphql {

namespace {

// Names are plain ASCII, compared by range so that the locale plays no part. A letter such as é
// outside a string or comment is an unexpected character.
bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_name_continue(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Expects a code point up to 0x10FFFF that is not a surrogate; read_escape() makes sure of both.
// U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns -1 for a character that is not a hex digit, which callers must test before using the
// result.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Shows a single byte in an error message. Bytes outside printable ASCII are written as a number,
// e.g. a tab as U+0009, so that messages hold no raw control characters or partial UTF-8.
std::string printable_char(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string s = "U+00";
        s += kHex[u >> 4];
        s += kHex[u & 0xF];
        return s;
    }
    return std::string("\"") + c + "\"";
}

// An empty line counts as blank too, since all_of is true for an empty range.
bool is_blank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

// Names a token for error messages. Names and numbers include their text, strings only their kind,
// so long string contents do not end up in a message.
std::string describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::End: return "<EOF>";
        case TokenKind::Bang: return "\"!\"";
        case TokenKind::Dollar: return "\"$\"";
        case TokenKind::Amp: return "\"&\"";
        case TokenKind::ParenL: return "\"(\"";
        case TokenKind::ParenR: return "\")\"";
        case TokenKind::Spread: return "\"...\"";
        case TokenKind::Colon: return "\":\"";
        case TokenKind::Equals: return "\"=\"";
        case TokenKind::At: return "\"@\"";
        case TokenKind::BracketL: return "\"[\"";
        case TokenKind::BracketR: return "\"]\"";
        case TokenKind::BraceL: return "\"{\"";
        case TokenKind::Pipe: return "\"|\"";
        case TokenKind::BraceR: return "\"}\"";
        case TokenKind::Name: return "Name \"" + std::string(token.text) + "\"";
        case TokenKind::Int: return "Int \"" + std::string(token.text) + "\"";
        case TokenKind::Float: return "Float \"" + std::string(token.text) + "\"";
        case TokenKind::String: return "String";
        case TokenKind::BlockString: return "BlockString";
    }
    return "token";
}

// Columns count bytes from 1: with line_start_ at 10, offset 12 is column 3. The offset must lie
// on the current line, as the unsigned subtraction would wrap for an earlier one.
Location Lexer::location_of(std::size_t at) const {
    return Location{line_, static_cast<std::uint32_t>(at - line_start_ + 1)};
}

// Returns false in every case, so callers can report and leave with one return statement.
bool Lexer::fail(std::string message, std::size_t at) {
    error_ = "Syntax Error: " + std::move(message);
    error_at_ = location_of(at);
    return false;
}

void Lexer::skip_ignored() {
    while (pos_ < src_.size()) {
        char c = src_[pos_];
        if (c == ' ' || c == '\t' || c == ',') {
            ++pos_;
        } else if (c == '\n') {
            ++pos_;
            ++line_;
            line_start_ = pos_;
        } else if (c == '\r') {
            ++pos_;
            // CR followed by LF is one line break, so both are consumed before the line is counted
            // once.
            if (pos_ < src_.size() && src_[pos_] == '\n') {
                ++pos_;
            }
            ++line_;
            line_start_ = pos_;
        } else if (c == '#') {
            // Stops in front of the line break, which the next round of the loop consumes and
            // counts.
            while (pos_ < src_.size() && src_[pos_] != '\n' && src_[pos_] != '\r') {
                ++pos_;
            }
        } else if (src_.substr(pos_, 3) == "\xEF\xBB\xBF") {
            pos_ += 3;  // byte order mark
        } else {
            return;
        }
    }
}

// At the end of the source this succeeds with an End token, and further calls give End again.
// False means a lexical error, with the details in error_ and error_at_.
bool Lexer::next(Token& out) {
    skip_ignored();
    // Taken before the token is read, because a block string may move line_ and line_start_ on to
    // a later line.
    out.loc = location_of(pos_);
    out.text = {};
    if (pos_ >= src_.size()) {
        out.kind = TokenKind::End;
        return true;
    }
    const char c = src_[pos_];
    auto punct = [&](TokenKind kind, std::size_t length) {
        out.kind = kind;
        out.text = src_.substr(pos_, length);
        pos_ += length;
        return true;
    };
    switch (c) {
        case '!': return punct(TokenKind::Bang, 1);
        case '$': return punct(TokenKind::Dollar, 1);
        case '&': return punct(TokenKind::Amp, 1);
        case '(': return punct(TokenKind::ParenL, 1);
        case ')': return punct(TokenKind::ParenR, 1);
        case ':': return punct(TokenKind::Colon, 1);
        case '=': return punct(TokenKind::Equals, 1);
        case '@': return punct(TokenKind::At, 1);
        case '[': return punct(TokenKind::BracketL, 1);
        case ']': return punct(TokenKind::BracketR, 1);
        case '{': return punct(TokenKind::BraceL, 1);
        case '|': return punct(TokenKind::Pipe, 1);
        case '}': return punct(TokenKind::BraceR, 1);
        case '.':
            if (src_.substr(pos_, 3) == "...") {
                return punct(TokenKind::Spread, 3);
            }
            return fail("Unexpected \".\".", pos_);
        case '"':
            // Three quotes must be tested first; otherwise they would be read as an empty string
            // followed by the start of another. Two quotes alone go to read_string(), which
            // returns empty text.
            if (src_.substr(pos_, 3) == "\"\"\"") {
                return read_block_string(out);
            }
            return read_string(out);
        default: break;
    }
    if (is_name_start(c)) {
        std::size_t start = pos_;
        while (pos_ < src_.size() && is_name_continue(src_[pos_])) {
            ++pos_;
        }
        out.kind = TokenKind::Name;
        out.text = src_.substr(start, pos_ - start);
        return true;
    }
    if (c == '-' || is_digit(c)) {
        return read_number(out);
    }
    return fail("Unexpected character: " + printable_char(c) + ".", pos_);
}

// Checks the form of a number and leaves its conversion to others: the token text is the source as
// written, sign included. A fraction or an exponent makes it a Float, so 1e3 is a Float although
// its value is whole.
bool Lexer::read_number(Token& out) {
    const std::size_t start = pos_;
    bool is_float = false;
    // Requires at least one digit and then takes all that follow. It serves the integer part, the
    // fraction and the exponent, so "-", "1." and "1e+" all fail here.
    auto digits = [&]() {
        if (pos_ >= src_.size() || !is_digit(src_[pos_])) {
            std::string found = pos_ >= src_.size() ? "<EOF>" : printable_char(src_[pos_]);
            return fail("Invalid number, expected digit but got: " + found + ".", pos_);
        }
        while (pos_ < src_.size() && is_digit(src_[pos_])) {
            ++pos_;
        }
        return true;
    };
    if (src_[pos_] == '-') {
        ++pos_;
    }
    // A leading zero must stand alone: 0 and -0.5 are fine, 01 is an error.
    if (pos_ < src_.size() && src_[pos_] == '0') {
        ++pos_;
        if (pos_ < src_.size() && is_digit(src_[pos_])) {
            return fail("Invalid number, unexpected digit after 0: " + printable_char(src_[pos_]) + ".",
                        pos_);
        }
    } else if (!digits()) {
        return false;
    }
    if (pos_ < src_.size() && src_[pos_] == '.') {
        is_float = true;
        ++pos_;
        if (!digits()) {
            return false;
        }
    }
    if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
        is_float = true;
        ++pos_;
        if (pos_ < src_.size() && (src_[pos_] == '+' || src_[pos_] == '-')) {
            ++pos_;
        }
        if (!digits()) {
            return false;
        }
    }
    // Without this check 12ab would split into the number 12 and the name ab. It also rejects
    // 1.2.3, where the second dot follows a complete number.
    if (pos_ < src_.size() && (src_[pos_] == '.' || is_name_start(src_[pos_]))) {
        return fail("Invalid number, expected digit but got: " + printable_char(src_[pos_]) + ".",
                    pos_);
    }
    out.kind = is_float ? TokenKind::Float : TokenKind::Int;
    out.text = src_.substr(start, pos_ - start);
    return true;
}

// Appends the decoded character to value and moves pos past the escape. On failure pos stays at
// the backslash, which is also the place reported.
bool Lexer::read_escape(std::size_t& pos, std::string& value) {
    // pos is at the backslash.
    if (pos + 1 >= src_.size()) {
        return fail("Unterminated string.", pos);
    }
    char e = src_[pos + 1];
    switch (e) {
        case '"': value += '"'; break;
        case '\\': value += '\\'; break;
        case '/': value += '/'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'u': {
            // Reads exactly four hex digits at the given offset and fails if the source ends
            // before that.
            auto read4 = [&](std::size_t at, std::uint32_t& cp) {
                if (at + 4 > src_.size()) {
                    return false;
                }
                cp = 0;
                for (std::size_t i = 0; i < 4; ++i) {
                    int h = hex_value(src_[at + i]);
                    if (h < 0) {
                        return false;
                    }
                    cp = cp * 16 + static_cast<std::uint32_t>(h);
                }
                return true;
            };
            std::uint32_t cp = 0;
            if (!read4(pos + 2, cp)) {
                return fail("Invalid Unicode escape sequence.", pos);
            }
            std::size_t consumed = 6;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low = 0;
                if (src_.substr(pos + 6, 2) != "\\u" || !read4(pos + 8, low) || low < 0xDC00 ||
                    low > 0xDFFF) {
                    return fail("Invalid Unicode escape sequence.", pos);
                }
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                consumed = 12;
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                // A low surrogate with no high one before it stands for no character and has no
                // valid UTF-8 form.
                return fail("Invalid Unicode escape sequence.", pos);
            }
            append_utf8(value, cp);
            pos += consumed;
            return true;
        }
        default:
            return fail("Invalid character escape sequence: \"\\" + std::string(1, e) + "\".", pos);
    }
    pos += 2;
    return true;
}

// Works on a local pos and sets pos_ only on success. chunk marks the start of the text not yet
// copied to value; nothing is copied until the first escape, so a string without escapes costs no
// allocation and its token views the source directly.
bool Lexer::read_string(Token& out) {
    const std::size_t start = pos_;
    std::size_t pos = pos_ + 1;
    std::size_t chunk = pos;
    std::string value;
    bool escaped = false;
    while (pos < src_.size()) {
        char c = src_[pos];
        if (c == '"') {
            out.kind = TokenKind::String;
            if (escaped) {
                value.append(src_.substr(chunk, pos - chunk));
                out.text = doc_.keep(std::move(value));
            } else {
                out.text = src_.substr(start + 1, pos - start - 1);
            }
            pos_ = pos + 1;
            return true;
        }
        // A plain string may not span lines, so a line break is reported as a missing end quote at
        // this position.
        if (c == '\n' || c == '\r') {
            break;
        }
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t') {
            return fail("Invalid character within String: " + printable_char(c) + ".", pos);
        }
        if (c == '\\') {
            value.append(src_.substr(chunk, pos - chunk));
            escaped = true;
            // read_escape() has already moved pos on, hence the continue instead of the increment
            // below. This also keeps an escaped quote from being taken for the end of the string.
            if (!read_escape(pos, value)) {
                return false;
            }
            chunk = pos;
            continue;
        }
        ++pos;
    }
    return fail("Unterminated string.", pos);
}

// Collects the raw text first and lets block_string_value() strip the indentation at the end, as
// that needs all lines at once.
bool Lexer::read_block_string(Token& out) {
    std::size_t pos = pos_ + 3;
    std::string raw;
    std::size_t chunk = pos;
    while (pos < src_.size()) {
        char c = src_[pos];
        if (c == '"' && src_.substr(pos, 3) == "\"\"\"") {
            raw.append(src_.substr(chunk, pos - chunk));
            out.kind = TokenKind::BlockString;
            out.text = doc_.keep(block_string_value(raw));
            pos_ = pos + 3;
            return true;
        }
        // The only escape in a block string is a backslash before three quotes, which stands for
        // the quotes themselves. Other backslashes, as in \n, stay in the text as they are.
        if (c == '\\' && src_.substr(pos, 4) == "\\\"\"\"") {
            raw.append(src_.substr(chunk, pos - chunk));
            raw += "\"\"\"";
            pos += 4;
            chunk = pos;
            continue;
        }
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return fail("Invalid character within String: " + printable_char(c) + ".", pos);
        }
        ++pos;
        // pos is already past c here. For CR LF the CR is passed over and the LF counts the line,
        // so the pair is counted once.
        if (c == '\n' || (c == '\r' && (pos >= src_.size() || src_[pos] != '\n'))) {
            ++line_;
            line_start_ = pos;
        }
    }
    return fail("Unterminated string.", pos);
}

// Removes the indentation shared by the lines and the blank lines at both ends. The lines "", "
// a", "      b" and "  " have a common indent of 4 and give "a", a line break and "  b".
std::string block_string_value(std::string_view raw) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n' || raw[i] == '\r') {
            lines.push_back(raw.substr(start, i - start));
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // The text after the last line break is added even when empty, so there is at least one line.
    lines.push_back(raw.substr(start));

    std::size_t common = std::string_view::npos;
    // The first line is left out because it starts right after the opening quotes, so its indent
    // says nothing about the rest. Blank lines are ignored too, or one short blank line would
    // lower the common indent.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        std::size_t indent = 0;
        while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) {
            ++indent;
        }
        if (indent < line.size() && indent < common) {
            common = indent;
        }
    }
    if (common != std::string_view::npos) {
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Blank lines can be shorter than the common indent, and remove_prefix must not go
            // beyond the end of the view.
            lines[i].remove_prefix(std::min(common, lines[i].size()));
        }
    }
    // Only blank lines at the ends are dropped, those in between stay. If all lines are blank,
    // first reaches last and the result is empty.
    std::size_t first = 0;
    std::size_t last = lines.size();
    while (first < last && is_blank(lines[first])) {
        ++first;
    }
    while (last > first && is_blank(lines[last - 1])) {
        --last;
    }
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) {
            // Lines are joined with LF whatever line breaks the source used.
            out += '\n';
        }
        out.append(lines[i]);
    }
    return out;
}

}  // namespace qv::graphql
