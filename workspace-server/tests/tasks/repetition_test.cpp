// The calendar steps of repeating tasks.
#include <gtest/gtest.h>

#include "graphql/datetime.h"
#include "tasks/repetition.h"

namespace {

// Feeds start instants, frequency words and amounts to next_deadline, parsing the ISO text first
// and formatting the result back so that it compares as text. The time of day must come through
// unchanged, and a day the target month lacks becomes that month's last day.
TEST(Repetition, StepsKeepTheTimeAndClampMonthEnds) {
    struct Case {
        const char* from;
        const char* frequency;
        int amount;
        const char* expected;
    };
    // 29 February plus one year lands on 28 February 2029, but plus four years it stays the 29th,
    // because 2032 is a leap year.
    const Case cases[] = {
        {"2027-01-31T09:00:00.000Z", "Monthly", 1, "2027-02-28T09:00:00.000Z"},
        {"2028-01-31T09:00:00.000Z", "Monthly", 1, "2028-02-29T09:00:00.000Z"},
        {"2027-03-31T00:00:00.000Z", "Monthly", 1, "2027-04-30T00:00:00.000Z"},
        {"2027-11-30T12:00:00.000Z", "Monthly", 3, "2028-02-29T12:00:00.000Z"},
        {"2028-02-29T08:00:00.000Z", "Yearly", 1, "2029-02-28T08:00:00.000Z"},
        {"2028-02-29T08:00:00.000Z", "Yearly", 4, "2032-02-29T08:00:00.000Z"},
        {"2027-12-30T23:30:00.000Z", "days", 3, "2028-01-02T23:30:00.000Z"},
        {"2027-12-30T23:30:00.000Z", "Weekly", 2, "2028-01-13T23:30:00.000Z"},
    };
    for (const auto& c : cases) {
        auto next = qv::tasks::next_deadline(*qv::graphql::parse_iso8601(c.from), c.frequency, c.amount);
        // Has to stop the test on an empty result, since the next line dereferences it.
        ASSERT_TRUE(next) << c.from;
        EXPECT_EQ(qv::graphql::format_iso8601(*next), c.expected) << c.from << " + " << c.amount << " " << c.frequency;
    }
    // A zero amount gives no next deadline, and frequency words are case-sensitive: "Monthly"
    // works above, "monthly" does not.
    EXPECT_FALSE(qv::tasks::next_deadline(0, "Monthly", 0));
    EXPECT_FALSE(qv::tasks::next_deadline(0, "monthly", 1));
}

}  // namespace
