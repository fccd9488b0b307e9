/*
 * Converts between ISO 8601 text and milliseconds since the Unix epoch without using the C
 * library's calendar or time zone. parse_iso8601() moves a Reader over the text strictly left to
 * right, checks the ranges, and turns the date into a day number with days_from_civil().
 * format_iso8601() goes the other way through civil_from_days(), which must stay the exact inverse
 * for times to survive a round trip.
 */
#include "graphql/datetime.h"

#include <cstdio>

namespace qv::graphql {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day comes last and month lengths follow one formula.
    // January and February therefore belong to the previous year.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to get the floor. This
    // keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01: era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the previous March-based year, so they get the year
    // back here.
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    // Reads exactly `count` digits. On failure the position stays put, but `out` may already hold
    // a partial number.
    bool digits(std::size_t count, unsigned& out) {
        if (pos_ + count > s_.size()) {
            return false;
        }
        out = 0;
        for (std::size_t i = 0; i < count; ++i) {
            char c = s_[pos_ + i];
            if (c < '0' || c > '9') {
                return false;
            }
            out = out * 10 + static_cast<unsigned>(c - '0');
        }
        pos_ += count;
        return true;
    }
    bool skip(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    [[nodiscard]] bool done() const { return pos_ == s_.size(); }
    [[nodiscard]] char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::int64_t> parse_iso8601(std::string_view text) {
    Reader r(text);
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    if (!r.digits(4, year) || !r.skip('-') || !r.digits(2, month) || !r.skip('-') ||
        !r.digits(2, day)) {
        return std::nullopt;
    }
    // The month is checked before days_in_month() uses it as an array index.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
        return std::nullopt;
    }
    std::int64_t days = days_from_civil(year, month, day);
    if (r.done()) {
        return days * 86'400'000;
    }
    if (!r.skip('T') && !r.skip('t') && !r.skip(' ')) {
        return std::nullopt;
    }
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    if (!r.digits(2, hour) || !r.skip(':') || !r.digits(2, minute)) {
        return std::nullopt;
    }
    // Seconds may be left out, but a colon after the minutes must be followed by two digits.
    if (r.skip(':') && !r.digits(2, second)) {
        return std::nullopt;
    }
    if (hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    unsigned millis = 0;
    if (r.skip('.')) {
        // Keep milliseconds; finer digits are accepted and dropped.
        unsigned scale = 100;
        bool any = false;
        while (r.peek() >= '0' && r.peek() <= '9') {
            unsigned d = 0;
            r.digits(1, d);
            // ".5" gives 500 and ".1239" gives 123: scale runs 100, 10, 1 and then 0, so later
            // digits add nothing.
            millis += d * scale;
            scale /= 10;
            any = true;
        }
        if (!any) {
            return std::nullopt;
        }
    }
    std::int64_t offset_minutes = 0;
    // Once a time is given a zone is required; text ending here makes peek() return '\0', which is
    // refused.
    if (!r.skip('Z') && !r.skip('z')) {
        char sign = r.peek();
        if (sign != '+' && sign != '-') {
            return std::nullopt;
        }
        r.skip(sign);
        unsigned oh = 0;
        unsigned om = 0;
        if (!r.digits(2, oh)) {
            return std::nullopt;
        }
        // The colon in the offset is optional: "+05:30" and "+0530" read the same.
        r.skip(':');
        if (!r.digits(2, om) || oh > 23 || om > 59) {
            return std::nullopt;
        }
        offset_minutes = (sign == '+' ? 1 : -1) * static_cast<std::int64_t>(oh * 60 + om);
    }
    if (!r.done()) {
        return std::nullopt;
    }
    // The offset is subtracted to reach UTC: 09:30+02:00 becomes 07:30Z.
    std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset_minutes * 60;
    return seconds * 1000 + millis;
}

std::string format_iso8601(std::int64_t epoch_ms) {
    // Rounds down for times before 1970 so that `rest` is never negative: -1 ms is day -1 with
    // rest 86399999, written as 1969-12-31T23:59:59.999Z.
    std::int64_t days = epoch_ms >= 0 ? epoch_ms / 86'400'000 : -((-epoch_ms + 86'399'999) / 86'400'000);
    std::int64_t rest = epoch_ms - days * 86'400'000;
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civil_from_days(days, y, m, d);
    if (y >= 0 && y <= 9999) {
        // Every stored and answered time goes through here; snprintf's parsing of the format
        // was most of its cost.
        std::string out = "0000-00-00T00:00:00.000Z";
        // Fills digits from the right over the template's zeros, so short values keep their
        // leading zeros.
        auto put = [&out](std::size_t at, std::int64_t value, std::size_t width) {
            for (std::size_t i = width; i-- > 0; value /= 10) {
                out[at + i] = static_cast<char>('0' + value % 10);
            }
        };
        put(0, y, 4);
        put(5, m, 2);
        put(8, d, 2);
        put(11, rest / 3'600'000, 2);
        put(14, rest / 60'000 % 60, 2);
        put(17, rest / 1000 % 60, 2);
        put(20, rest % 1000, 3);
        return out;
    }
    char buf[160];  // ample for any int64 fields, so the compiler sees no truncation
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<long long>(y), m, d, static_cast<long long>(rest / 3'600'000),
                  static_cast<long long>(rest / 60'000 % 60), static_cast<long long>(rest / 1000 % 60),
                  static_cast<long long>(rest % 1000));
    return buf;
}

}  // namespace qv::graphql
