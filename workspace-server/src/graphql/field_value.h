#pragma once
// What a resolver returns: a JSON value (borrowed, owned or shared), a list of such values,
// null, an error, or, for subscription roots only, "skip this event".
//
// Borrowing lets resolvers hand out records they keep elsewhere (a cache, a request-owned
// arena, the published event) without copying; sharing does the same with reference
// counting. Lists of FieldValue let a resolver return many cached records without building a
// JSON array of copies.
//
// Ownership: a borrowed value must outlive the execution that uses it (the resolver's caller
// returns before the request's objects are released). Threading: plain values.

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::graphql {

// An error raised by a resolver. The message reaches the client exactly as given.
struct FieldError {
    std::string message;
    nlohmann::json extensions;  // e.g. {"code":"UNAUTHENTICATED"}; null for none
};

class FieldValue {
public:
    FieldValue() = default;  // null

    static FieldValue null() { return {}; }
    static FieldValue borrow(const nlohmann::json& value) { return FieldValue(&value); }
    static FieldValue own(nlohmann::json value) {
        return FieldValue(std::make_shared<const nlohmann::json>(std::move(value)));
    }
    static FieldValue share(std::shared_ptr<const nlohmann::json> value) {
        return FieldValue(std::move(value));
    }
    static FieldValue list(std::vector<FieldValue> items) { return FieldValue(std::move(items)); }
    static FieldValue error(std::string message, nlohmann::json extensions = nullptr) {
        return FieldValue(FieldError{std::move(message), std::move(extensions)});
    }
    // From a subscription root resolver: this subscriber does not receive this event.
    static FieldValue skip() {
        FieldValue v;
        v.skip_ = true;
        return v;
    }

    // The JSON value, or nullptr for null, lists, errors and skips.
    [[nodiscard]] const nlohmann::json* json() const {
        if (const auto* p = std::get_if<const nlohmann::json*>(&data_)) {
            return *p;
        }
        if (const auto* s = std::get_if<std::shared_ptr<const nlohmann::json>>(&data_)) {
            return s->get();
        }
        return nullptr;
    }
    [[nodiscard]] const std::vector<FieldValue>* items() const {
        return std::get_if<std::vector<FieldValue>>(&data_);
    }
    [[nodiscard]] const FieldError* error_value() const { return std::get_if<FieldError>(&data_); }
    [[nodiscard]] bool is_skip() const { return skip_; }
    [[nodiscard]] bool is_null() const {
        if (items() != nullptr || error_value() != nullptr) {
            return false;
        }
        const nlohmann::json* j = json();
        return j == nullptr || j->is_null();
    }

private:
    using Data = std::variant<std::monostate, const nlohmann::json*,
                              std::shared_ptr<const nlohmann::json>, std::vector<FieldValue>,
                              FieldError>;
    explicit FieldValue(const nlohmann::json* v) : data_(v) {}
    explicit FieldValue(std::shared_ptr<const nlohmann::json> v) : data_(std::move(v)) {}
    explicit FieldValue(std::vector<FieldValue> v) : data_(std::move(v)) {}
    explicit FieldValue(FieldError e) : data_(std::move(e)) {}

    Data data_;
    bool skip_ = false;
};

}  // namespace qv::graphql
