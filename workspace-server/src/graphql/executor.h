#pragma once
// Runs a prepared operation and writes the response JSON ({"data":...,"errors":[...]}) straight
// into a string: only the requested selection is written (aliases, fragments, @skip/@include),
// null results of non-null fields bubble up to the nearest nullable parent by cutting the
// parent's text back, and errors carry message, locations, path and extensions.
//
// Threading: an execution is single-threaded; many may run at once on shared inputs.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphql/context.h"
#include "graphql/error.h"
#include "graphql/limits.h"
#include "graphql/prepared_operation.h"
#include "graphql/resolvers.h"

namespace qv::graphql {

struct Response {
    std::string body;           // the complete JSON response
    std::size_t error_count = 0;
    // Nothing was executed: the body was not a valid request, or the document failed to parse
    // or validate. Transports may answer such responses with HTTP 400.
    bool request_error = false;
};

enum class ExecutionMode {
    Request,  // query or mutation: root fields read from the root value or their resolvers
    Event,    // subscription event: the root field's value is the event unless a resolver says
              // otherwise (or skips it)
};

struct ExecutionOutcome {
    Response response;
    bool skipped = false;  // a subscription root resolver withheld the event
};

ExecutionOutcome execute(const Resolvers& resolvers, const Limits& limits,
                         const PreparedOperation& operation, const RequestContext& request,
                         const nlohmann::json& root_value, ExecutionMode mode);

// {"errors":[...]} for a request that failed before execution.
std::string error_response(const std::vector<GraphQLError>& errors);

// Appends one error object as JSON.
void write_error(std::string& out, const GraphQLError& error);

}  // namespace qv::graphql
