/*
 * Appends JSON to a caller's string as values arrive. Text goes through append_json_string(),
 * which copies clean stretches in one piece and uses utf8_sequence() to tell valid multi-byte
 * characters from broken ones. value() walks a whole JSON tree and sends each part to the matching
 * scalar writer. Commas and brackets are the caller's task except inside value().
 */
#include "graphql/json_writer.h"

#include <charconv>
#include <cmath>

#include "graphql/base64.h"

namespace qv::graphql {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    // char may be signed, in which case bytes from 0x80 up would be negative and fail the range
    // checks below.
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t n = s.size() - i;
    auto cont = [&](std::size_t k) { return (b(i + k) & 0xC0) == 0x80; };
    // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms. Stray
    // continuation bytes, 0x80 to 0xBF, match no range and end at the final return 0.
    if (c >= 0xC2 && c <= 0xDF) {
        return n >= 2 && cont(1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || !cont(1) || !cont(2)) {
            return 0;
        }
        // E0 9F BF would decode to U+07FF, which fits in two bytes. The F0 check below does the
        // same for values that fit in three.
        if (c == 0xE0 && b(i + 1) < 0xA0) {
            return 0;  // overlong
        }
        if (c == 0xED && b(i + 1) >= 0xA0) {
            return 0;  // surrogate halves
        }
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || !cont(1) || !cont(2) || !cont(3)) {
            return 0;
        }
        if (c == 0xF0 && b(i + 1) < 0x90) {
            return 0;
        }
        if (c == 0xF4 && b(i + 1) >= 0x90) {
            return 0;  // beyond U+10FFFF
        }
        return 4;
    }
    return 0;
}

}  // namespace

// Bytes that need no change are not copied one by one: run marks where they start, and they are
// appended together when an escape, a bad byte or the end is reached. For a"b this appends a, then
// the escaped quote, then b.
void append_json_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;  // start of the pending run of bytes copied as they are
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            std::size_t len = utf8_sequence(text, i);
            if (len != 0) {
                i += len;
                continue;
            }
            out.append(text.substr(run, i - run));
            out.append(kReplacement);
            // Just one byte is skipped, so each byte of a broken sequence gets its own
            // replacement: E2 82 followed by a letter gives two, and the letter is kept.
            run = ++i;
            continue;
        }
        out.append(text.substr(run, i - run));
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                out.append("\\u00");
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
        run = ++i;
    }
    out.append(text.substr(run));
    out.push_back('"');
}

void JsonWriter::string(std::string_view text) { append_json_string(out_, text); }

// The longest 64-bit value takes 20 characters, sign included, so to_chars cannot run out of room
// and its error code is not checked.
void JsonWriter::integer(std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void JsonWriter::unsigned_integer(std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// double: 0.1 stays 0.1 and 1.0 becomes 1. That needs at most 24 characters.
void JsonWriter::number(double v) {
    if (!std::isfinite(v)) {
        null();
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

// Each array or object uses up one level and scalars use none. With max_depth 1, [1] is written,
// but [[1]] fails with the first bracket already in the output. A caller that wants to go on can
// note size() before the call and truncate() back to it.
bool JsonWriter::value(const nlohmann::json& v, std::uint32_t max_depth) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::null:
        case T::discarded: null(); return true;
        case T::boolean: boolean(v.get<bool>()); return true;
        case T::number_integer: integer(v.get<std::int64_t>()); return true;
        case T::number_unsigned: unsigned_integer(v.get<std::uint64_t>()); return true;
        case T::number_float: number(v.get<double>()); return true;
        case T::string: string(v.get_ref<const std::string&>()); return true;
        case T::binary: {
            const auto& bytes = v.get_binary();
            string(base64_encode(bytes.data(), bytes.size()));
            return true;
        }
        case T::array: {
            // The limit is tested before the bracket is written and before recursing, so it also
            // bounds the stack used here.
            if (max_depth == 0) {
                return false;
            }
            raw('[');
            bool first = true;
            for (const auto& item : v) {
                if (!first) {
                    raw(',');
                }
                first = false;
                if (!value(item, max_depth - 1)) {
                    return false;
                }
            }
            raw(']');
            return true;
        }
        case T::object: {
            if (max_depth == 0) {
                return false;
            }
            raw('{');
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (!first) {
                    raw(',');
                }
                first = false;
                string(key);
                raw(':');
                if (!value(item, max_depth - 1)) {
                    return false;
                }
            }
            raw('}');
            return true;
        }
    }
    null();
    return true;
}

}  // namespace qv::graphql
