#pragma once
// The calendar arithmetic of repeating tasks: the next occurrence's deadline is the deadline
// plus the interval; a month or year step that lands past the end of a shorter month takes
// that month's last day (31 January + 1 month = 28 or 29 February). Times of day are kept.
// Threading: pure functions.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::tasks {

// "days", "Weekly", "Monthly" or "Yearly".
bool valid_frequency(const std::string& frequency);
// Milliseconds since 1970 of `deadline_ms` plus `amount` steps of `frequency`; nullopt for an
// unknown frequency or an amount below 1.
std::optional<std::int64_t> next_deadline(std::int64_t deadline_ms, const std::string& frequency, std::int64_t amount);

}  // namespace qv::tasks
