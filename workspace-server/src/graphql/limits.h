#pragma once
// Bounds on what one request may ask of the server. Every request passes through parsing and
// validation under these, so a hostile document costs little before it is refused.

#include <cstddef>
#include <cstdint>

namespace qv::graphql {

struct Limits {
    std::size_t max_document_bytes = 100 * 1024;
    std::uint32_t max_tokens = 50'000;
    // Syntax nesting: selection sets, list and object values, wrapped types.
    std::uint32_t max_nesting = 64;
    // Fields inside fields, counted through fragments; a root field is at depth 1.
    std::uint32_t max_query_depth = 15;
    std::uint32_t max_root_fields = 30;
    std::uint32_t max_aliases = 50;
    // Cap on the arguments named first, limit and take, literal or from a variable.
    std::int64_t max_page_size = 500;
    // Estimated work of one operation (see cost.h): a field per object it is asked on, lists
    // multiplied by their page. The client's heaviest page is a few tens of thousands.
    std::uint64_t max_cost = 200'000;
    // What a list without a page-size argument is taken to hold, for that estimate.
    std::uint64_t unpaged_list_estimate = 10;
    // Nesting of JSON values taken in (variables, request body) and written out (JSON scalar).
    std::uint32_t max_json_depth = 64;
    bool allow_introspection = false;
};

}  // namespace qv::graphql
