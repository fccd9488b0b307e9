#pragma once
// UTC offsets of IANA time zones, read from the system's compiled zone files (TZif), so that
// "today" of a due date is the user's today. Zone names are checked before they touch the file
// system: only letters, digits, `_`, `+`, `-` and `/`-separated parts, never `.` or `..`.
//
// Threading: zones are loaded once and kept; every function is safe from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::tasks {

class TimeZone {
public:
    // The zone named `name`, or nullptr when the name is malformed or unknown. "UTC" and
    // an empty name always give UTC.
    static std::shared_ptr<const TimeZone> find(const std::string& name);
    static std::shared_ptr<const TimeZone> utc();

    // Seconds east of UTC in force at `epoch_seconds`.
    [[nodiscard]] std::int64_t offset_at(std::int64_t epoch_seconds) const;

    struct Transition {
        std::int64_t at;      // epoch seconds
        std::int64_t offset;  // seconds east of UTC from then on
    };
    TimeZone(std::int64_t initial_offset, std::vector<Transition> transitions)
        : initial_offset_(initial_offset), transitions_(std::move(transitions)) {}

private:
    std::int64_t initial_offset_;
    std::vector<Transition> transitions_;
};

bool valid_zone_name(const std::string& name);

// Epoch milliseconds of local midnight beginning the day `days_from_today` after the local
// date of `now_ms` in `zone`.
std::int64_t local_midnight(const TimeZone& zone, std::int64_t now_ms, int days_from_today);

}  // namespace qv::tasks
