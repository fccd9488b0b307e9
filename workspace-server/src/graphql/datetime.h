#pragma once
// The DateTime scalar's text form: ISO 8601, always written in UTC with milliseconds
// ("2024-05-01T09:30:00.000Z"). Input may carry an offset or omit the time (midnight UTC).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::graphql {

// Milliseconds since 1970-01-01T00:00:00Z, or nullopt when the text is not a valid date-time.
std::optional<std::int64_t> parse_iso8601(std::string_view text);
std::string format_iso8601(std::int64_t epoch_ms);

}  // namespace qv::graphql
