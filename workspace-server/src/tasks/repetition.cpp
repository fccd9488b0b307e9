/*
 * Moves a deadline forward by a repeat interval, in UTC milliseconds. Days and weeks are plain
 * addition; months and years split the deadline into a day number and a time of day, step the
 * calendar date, and join the two again. The two civil-date helpers are inverses of each other and
 * count days from 1 January 1970.
 */
#include "tasks/repetition.h"

namespace qv::tasks {
namespace {

// Howard Hinnant's civil-date algorithms (public domain).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years start in March here, which puts the leap day at the year's end. 1 January 1970 thus
    // belongs to year 1969, with doy 306, and comes out as day 0.
    y -= m <= 2 ? 1 : 0;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Expects m from 1 to 12, since it indexes the table directly.
std::int64_t days_in_month(std::int64_t y, std::int64_t m) {
    static constexpr std::int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

constexpr std::int64_t kDayMs = 86'400'000;

}  // namespace

bool valid_frequency(const std::string& frequency) {
    return frequency == "days" || frequency == "Weekly" || frequency == "Monthly" || frequency == "Yearly";
}

std::optional<std::int64_t> next_deadline(std::int64_t deadline_ms, const std::string& frequency, std::int64_t amount) {
    if (amount < 1 || !valid_frequency(frequency)) return std::nullopt;
    if (frequency == "days") return deadline_ms + amount * kDayMs;
    if (frequency == "Weekly") return deadline_ms + amount * 7 * kDayMs;
    // Rounds down, also before 1970: -1 ms gives day -1 and time of day 86,399,999, where plain
    // division would give day 0 and a negative time.
    std::int64_t day = deadline_ms >= 0 ? deadline_ms / kDayMs : -((-deadline_ms + kDayMs - 1) / kDayMs);
    std::int64_t time_of_day = deadline_ms - day * kDayMs;
    std::int64_t y = 0;
    std::int64_t m = 0;
    std::int64_t d = 0;
    civil_from_days(day, y, m, d);
    std::int64_t months = frequency == "Monthly" ? amount : amount * 12;
    // Months count from 0 here so division carries the year: November plus 3 is 10 + 3 = 13,
    // giving next year and month 2.
    std::int64_t index = (m - 1) + months;
    y += index / 12;
    m = index % 12 + 1;
    // The original day is not remembered: 31 January steps to 28 February in a common year, and a
    // further step from there gives 28 March.
    if (d > days_in_month(y, m)) d = days_in_month(y, m);
    return days_from_civil(y, m, d) * kDayMs + time_of_day;
}

}  // namespace qv::tasks
