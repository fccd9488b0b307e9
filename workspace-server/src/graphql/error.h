#pragma once
// GraphQL errors as values: a message with the document locations it refers to, the response
// path for errors raised while executing, and optional extensions (for example a code).
//
// Outcome<T> is qv::Result<T> for GraphQL: a value or the list of errors that prevented it.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphql/ast.h"

namespace qv::graphql {

// One step of a response path: a response key or a list index.
using PathSegment = std::variant<std::string, std::int64_t>;

struct GraphQLError {
    std::string message;
    std::vector<Location> locations;
    std::vector<PathSegment> path;
    nlohmann::json extensions;  // null when there are none

    GraphQLError() = default;
    explicit GraphQLError(std::string msg) : message(std::move(msg)) {}
    GraphQLError(std::string msg, Location at) : message(std::move(msg)), locations{at} {}
};

template <typename T>
class Outcome {
public:
    Outcome(T value) : data_(std::move(value)) {}                           // NOLINT
    Outcome(GraphQLError error) : data_(std::vector<GraphQLError>{std::move(error)}) {}  // NOLINT
    Outcome(std::vector<GraphQLError> errors) : data_(std::move(errors)) {}  // NOLINT

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(data_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(data_); }
    const T& value() const { return std::get<T>(data_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    [[nodiscard]] const std::vector<GraphQLError>& errors() const {
        return std::get<std::vector<GraphQLError>>(data_);
    }
    std::vector<GraphQLError>& errors() { return std::get<std::vector<GraphQLError>>(data_); }

private:
    std::variant<T, std::vector<GraphQLError>> data_;
};

}  // namespace qv::graphql
