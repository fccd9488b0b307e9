// Two tabs of one browser renewing the session at the same moment both present the same refresh
// token. The one that comes second must not end the session; any other reuse of a spent token
// still ends its whole family.
#include <gtest/gtest.h>

#include <functional>

#include "accounts/accounts.h"
#include "support/live_server.h"

using qv::testing::Browser;

namespace {

constexpr const char* kRefresh = "mutation{refreshToken{token}}";

class RefreshGraceTest : public qv::testing::LiveServerTest {};

TEST_F(RefreshGraceTest, OnlyTheTokenJustReplacedIsForgivenAndOnlyMomentsLater) {
    struct Case {
        const char* what;
        // Runs after the first tab renewed and before the second tab presents the old token.
        std::function<void(Browser& first)> meanwhile;
        std::string second_tab;  // the error the second tab's renewal gets
        std::string first_tab;   // the error the first tab's next renewal gets
    };
    const Case cases[] = {
        {"the other tab at the same moment", [](Browser&) {}, "", ""},
        {"the same token after the grace window",
         [this](Browser&) {
             sql("UPDATE refresh_tokens SET used_unix = used_unix - ?1 WHERE used_unix IS NOT NULL",
                   {std::to_string(qv::accounts::kRefreshGraceSeconds + 1)});
         },
         "Invalid refresh token", "Invalid refresh token"},
        {"a token two renewals back",
         [this](Browser& first) { ASSERT_EQ(gql(&first, kRefresh).error(), ""); },
         "Invalid refresh token", "Invalid refresh token"},
        {"after signing out",
         [this](Browser& first) {
             Browser copy = first;
             ASSERT_EQ(gql(&copy, "mutation{logout}").error(), "");
         },
         "Invalid refresh token", "Invalid refresh token"},
    };
    int n = 0;
    for (const auto& c : cases) {
        Browser first = person("tabs" + std::to_string(n++) + "@example.com");
        Browser second = first;  // the same cookies, read by another tab before the renewal landed
        ASSERT_EQ(gql(&first, kRefresh).error(), "") << c.what;
        c.meanwhile(first);
        auto again = gql(&second, kRefresh);
        EXPECT_EQ(again.error(), c.second_tab) << c.what;
        if (c.second_tab.empty()) {
            EXPECT_NE(second.cookies["refresh-token"], first.cookies["refresh-token"]) << c.what;
            EXPECT_EQ(gql(&second, "{getUser{id}}").error(), "") << c.what;
            EXPECT_EQ(gql(&second, kRefresh).error(), "") << c.what << ": the second tab's own pair renews";
        }
        EXPECT_EQ(gql(&first, kRefresh).error(), c.first_tab) << c.what;
    }
}

}  // namespace
