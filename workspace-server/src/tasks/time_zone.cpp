/*
 * Answers what offset from UTC a named zone has at a given instant, and when a local day begins.
 * Zone data comes from the system's zoneinfo directory, is parsed into a first offset plus a list
 * of transitions, and is kept in a cache shared by all threads under a mutex. Names are checked
 * before they become part of a path. The day calculation uses only the offset lookup, so it works
 * the same for UTC, which has no transitions.
 */
#include "tasks/time_zone.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

namespace qv::tasks {
namespace {

constexpr const char* kZoneDir = "/usr/share/zoneinfo/";

// Reads a big-endian number; the caller must have checked that the bytes exist. Four-byte values
// go through int32 to keep their sign: ff ff f1 f0 gives -3600, not a large positive number.
std::int64_t read_be(const std::vector<unsigned char>& data, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8U) | data[at + static_cast<std::size_t>(i)];
    if (bytes == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int64_t>(v);
}

// Parses the 64-bit block of a version 2+ file (or the 32-bit one of version 1).
std::optional<TimeZone> parse_tzif(const std::vector<unsigned char>& data) {
    // Checks that a 44-byte header with the right magic fits at `at`, then reads the six counts
    // that start at its byte 20.
    auto counts = [&](std::size_t at, std::int64_t out[6]) {
        if (data.size() < at + 44 || data[at] != 'T' || data[at + 1] != 'Z' || data[at + 2] != 'i' || data[at + 3] != 'f') {
            return false;
        }
        for (int i = 0; i < 6; ++i) out[i] = read_be(data, at + 20 + static_cast<std::size_t>(i) * 4, 4);
        return true;
    };
    std::int64_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    if (!counts(0, c)) return std::nullopt;
    std::size_t at = 0;
    int time_size = 4;
    if (data[4] >= '2') {
        // Size of the first header and its block, which is skipped to reach the 64-bit one. Each
        // transition takes 5 bytes there, 4 for the time and 1 for its type index.
        std::size_t v1 = 44 + static_cast<std::size_t>(c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0]);
        if (!counts(v1, c)) return std::nullopt;
        at = v1;
        time_size = 8;
    }
    std::size_t times = at + 44;
    std::size_t indices = times + static_cast<std::size_t>(c[3]) * static_cast<std::size_t>(time_size);
    std::size_t types = indices + static_cast<std::size_t>(c[3]);
    // The type records come after the times and indices, so checking where they end covers those
    // tables too. At least one type is needed because type 0 gives the offset before the first
    // transition.
    if (c[4] < 1 || data.size() < types + static_cast<std::size_t>(c[4]) * 6) return std::nullopt;
    auto type_offset = [&](std::size_t index) { return read_be(data, types + index * 6, 4); };
    std::vector<TimeZone::Transition> transitions;
    for (std::int64_t i = 0; i < c[3]; ++i) {
        std::size_t index = data[indices + static_cast<std::size_t>(i)];
        if (index >= static_cast<std::size_t>(c[4])) return std::nullopt;
        transitions.push_back({read_be(data, times + static_cast<std::size_t>(i * time_size), time_size), type_offset(index)});
    }
    return TimeZone(type_offset(0), std::move(transitions));
}

}  // namespace

bool valid_zone_name(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/') return false;
    std::size_t part_start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        // The end of the name is treated like a slash, so the last part is checked as well. An
        // empty part, as in "A//B", is refused.
        if (i == name.size() || name[i] == '/') {
            if (i == part_start) return false;
            part_start = i + 1;
            continue;
        }
        char ch = name[i];
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                  ch == '+' || ch == '-';
        if (!ok) return false;  // no '.', so neither "." nor ".." can appear
    }
    return true;
}

std::shared_ptr<const TimeZone> TimeZone::utc() {
    static const auto zone = std::make_shared<const TimeZone>(0, std::vector<Transition>{});
    return zone;
}

// Returns null for a name that is not valid, has no file or cannot be parsed. The lock is held
// while the file is read, so threads asking for the same new zone do not read it twice.
std::shared_ptr<const TimeZone> TimeZone::find(const std::string& name) {
    if (name.empty() || name == "UTC" || name == "Etc/UTC") return utc();
    if (!valid_zone_name(name)) return nullptr;
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TimeZone>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::ifstream file(std::string(kZoneDir) + name, std::ios::binary);
    std::shared_ptr<const TimeZone> zone;
    if (file) {
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (auto parsed = parse_tzif(data)) zone = std::make_shared<const TimeZone>(std::move(*parsed));
    }
    if (cache.size() < 1000) cache.emplace(name, zone);  // unknown names are remembered too, boundedly
    return zone;
}

// Finds the first transition later than the instant and uses the one before it, so a transition
// applies from its own second on. With transitions at 100 and 200, 99 gets the initial offset and
// 200 the second one's. The list must be in ascending order.
std::int64_t TimeZone::offset_at(std::int64_t epoch_seconds) const {
    auto it = std::upper_bound(transitions_.begin(), transitions_.end(), epoch_seconds,
                               [](std::int64_t t, const Transition& tr) { return t < tr.at; });
    return it == transitions_.begin() ? initial_offset_ : std::prev(it)->offset;
}

// Gives the UTC instant, in milliseconds, at which the local day starts. At 23:00 UTC on day 0
// with an offset of 7200, local time is 90000 s, which is day 1; its midnight is 86400 local, so
// the result is 79200 s, or 22:00 UTC.
std::int64_t local_midnight(const TimeZone& zone, std::int64_t now_ms, int days_from_today) {
    // Rounds down for negative values too: -1 ms belongs to second -1, while plain division would
    // give 0 and put times before 1970 on the wrong day.
    auto floor_div = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    std::int64_t now_s = floor_div(now_ms, 1000);
    std::int64_t local_day = floor_div(now_s + zone.offset_at(now_s), 86400) + days_from_today;
    std::int64_t local_midnight_s = local_day * 86400;
    // The offset at the instant itself decides; two rounds settle a change of offset near it.
    std::int64_t guess = local_midnight_s - zone.offset_at(local_midnight_s - zone.offset_at(now_s));
    std::int64_t instant = local_midnight_s - zone.offset_at(guess);
    return instant * 1000;
}

}  // namespace qv::tasks
