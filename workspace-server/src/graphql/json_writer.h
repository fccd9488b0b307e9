#pragma once
// Writes JSON text straight into a std::string, so responses are built without a document tree.
// Strings are always emitted as valid UTF-8: control characters are escaped and invalid byte
// sequences are replaced by U+FFFD, whatever a resolver or the database hands over.
//
// Ownership: borrows the output string. Threading: one writer per response.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv::graphql {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void raw(std::string_view text) { out_.append(text); }
    void raw(char c) { out_.push_back(c); }
    void string(std::string_view text);
    void integer(std::int64_t v);
    void unsigned_integer(std::uint64_t v);
    void number(double v);  // NaN and infinities have no JSON form: written as null
    void boolean(bool v) { out_.append(v ? "true" : "false"); }
    void null() { out_.append("null"); }
    // False, with the output left incomplete, when `v` nests deeper than max_depth.
    bool value(const nlohmann::json& v, std::uint32_t max_depth);

    [[nodiscard]] std::size_t size() const { return out_.size(); }
    void truncate(std::size_t size) { out_.resize(size); }
    std::string& buffer() { return out_; }

private:
    std::string& out_;
};

// The same escaping as JsonWriter::string, for callers that build text by hand.
void append_json_string(std::string& out, std::string_view text);

}  // namespace qv::graphql
