// Sign-in amplification and guessing: one authentication operation per request, the throttle of
// sign-ins, code checks and account mails per address and per client (429 with Retry-After),
// codes replaced by a resend, and sign-ins that leave the rest of the server answering.
#include <gtest/gtest.h>

#include "accounts/auth_throttle.h"
#include "accounts/names.h"
#include "support/live_server.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using nlohmann::json;
using qv::accounts::AuthThrottle;
using qv::testing::Answer;
using qv::testing::Browser;

namespace {

// Checks the limits on authentication at two levels: whole requests against a live server with
// lowered limits, and the throttle class alone with times passed in by hand. Within one test the
// counts carry over from call to call, so the order and number of requests are part of what is
// checked, and an extra failed sign-in or resend shifts every later expectation. A last fixture
// narrows password checking to one worker and watches its queue while an unrelated query is
// answered.
constexpr const char* kLogin = "mutation L($e:String!,$p:String){login(email:$e,password:$p){token}}";
constexpr const char* kCheckCode = "query V($e:String!,$c:String!){verifyAccountCode(email:$e,code:$c){token}}";
constexpr const char* kResend = "mutation R($e:String!){resendEmail(email:$e)}";

// Small budgets so a test reaches them: 3 failures per address, 5 per client, 2 mails per
// address and 4 per client.
class SignInThrottleTest : public qv::testing::LiveServerTest {
protected:
    // The client limits are wider than the address limits on purpose of the counts below: three
    // failures at one address leave 5 - 3 = 2 for others, and two mails to one address leave 4 - 2
    // = 2.
    void configure(qv::Settings& settings) override {
        settings.sign_in_failures_per_address = 3;
        settings.sign_in_failures_per_client = 5;
        settings.account_mails_per_address = 2;
        settings.account_mails_per_client = 4;
    }
    Answer login(const std::string& email, const std::string& password, Browser* browser = nullptr) {
        return gql(browser, kLogin, {{"e", email}, {"p", password}});
    }
    static void expect_throttled(const Answer& answer, const std::string& what) {
        EXPECT_EQ(answer.status, 429U) << what;
        EXPECT_EQ(answer.error(), qv::accounts::kTooManyAttempts) << what;
        EXPECT_EQ(answer.body["details"]["message"], qv::accounts::kTooManyAttempts) << what;
        // std::stoi throws on an empty string, so a missing header has to stop here. ASSERT leaves
        // only this helper; the calling test goes on.
        ASSERT_FALSE(answer.retry_after.empty()) << what;
        EXPECT_GT(std::stoi(answer.retry_after), 0) << what;
        EXPECT_TRUE(answer.set_cookies.empty()) << what;
    }
};

TEST_F(SignInThrottleTest, DocumentsWithMoreThanOneAuthenticationOperationAreRefusedBeforeAnyRuns) {
    person("ada@example.com");
    std::string thirty = "mutation{";
    for (int i = 0; i < 30; ++i) {
        // Each sign-in gets its own alias, a0 to a29. GraphQL merges identical fields that share a
        // response name, so without aliases this would amount to a single sign-in.
        thirty += "a" + std::to_string(i) + ":login(email:\"ada@example.com\",password:\"correct horse\"){token} ";
    }
    thirty += "}";
    // The documents reach a second operation by alias, by named fragment, by inline fragment and
    // in a query, so counting only the top-level fields of a mutation would not pass.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"thirty aliased sign-ins", thirty},
        {"two through a fragment", "mutation{login(email:\"ada@example.com\",password:\"correct horse\"){token} ...F} "
                                   "fragment F on Mutation{b:login(email:\"ada@example.com\",password:\"x\"){token}}"},
        {"sign-in and a resend", "mutation{resendEmail(email:\"ada@example.com\") ... on Mutation{"
                                 "login(email:\"ada@example.com\",password:\"correct horse\"){token}}}"},
        {"two code checks", "{a:verifyAccountCode(email:\"ada@example.com\",code:\"000000\"){token} "
                            "b:verifyAccountCode(email:\"ada@example.com\",code:\"000001\"){token}}"},
    };
    for (const auto& [name, document] : cases) {
        auto answer = gql(nullptr, document);
        EXPECT_EQ(answer.status, 400U) << name;
        EXPECT_EQ(answer.error(), "A request may contain at most one sign-in, sign-up, verification or password operation.")
            << name;
        // A "data" member would mean that execution had begun, so its absence, like the missing
        // cookies, shows the document was refused as a whole.
        EXPECT_FALSE(answer.body.contains("data")) << name;
        EXPECT_TRUE(answer.set_cookies.empty()) << name << ": a sign-in ran";
    }
    // One sign-in with other fields is fine.
    Browser browser;
    auto one = gql(&browser, "mutation{login(email:\"ada@example.com\",password:\"correct horse\"){token} "
                             "logout}");
    EXPECT_EQ(one.status, 200U);
    EXPECT_EQ(one.error(), "");
}

TEST_F(SignInThrottleTest, FailedSignInsPerAddressEndIn429UntilTheWindowPasses) {
    person("ada@example.com");
    person("bo@example.com");
    // These use up the address's three failures but only three of the client's five, which is why
    // bo can still sign in below.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(login("ada@example.com", "wrong").error(), qv::accounts::kInvalidPassword);
    // Even the right password is not checked any more for this address…
    Browser browser;
    expect_throttled(login("ada@example.com", "correct horse", &browser), "fourth attempt");
    EXPECT_TRUE(browser.cookies.empty());
    // …while another address signs in from the same client.
    EXPECT_EQ(login("bo@example.com", "correct horse").error(), "");
}

TEST_F(SignInThrottleTest, FailedSignInsPerClientEndIn429AcrossAddresses) {
    // Every address is new and fails once, well under its own limit of three, so only the client's
    // count can cause the refusal that follows. Unknown addresses count as failures too.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(login("nobody" + std::to_string(i) + "@example.com", "x").error(), qv::accounts::kNoSuchUser) << i;
    }
    expect_throttled(login("nobody9@example.com", "x"), "sixth address from one client");
}

TEST_F(SignInThrottleTest, SuccessfulSignInsDoNotUseTheBudget) {
    person("ada@example.com");
    // Eight is more than both limits. If successes were counted, the fourth sign-in would already
    // get a 429, and the wrong password afterwards would not get its ordinary error.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(login("ada@example.com", "correct horse").error(), "") << i;
    EXPECT_EQ(login("ada@example.com", "wrong").error(), qv::accounts::kInvalidPassword);
}

TEST_F(SignInThrottleTest, CodeChecksPerAddressAndPerClientEndIn429) {
    ASSERT_EQ(sign_up("bo@example.com").error(), "");
    std::string code = find(last_mail("bo@example.com"), "code is ");
    // Picks a code that is certain to differ from the mailed one, even when that happens to be
    // 000000.
    std::string wrong = code == "000000" ? "000001" : "000000";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gql(nullptr, kCheckCode, {{"e", "bo@example.com"}, {"c", wrong}}).error(), "Invalid or expired code");
    expect_throttled(gql(nullptr, kCheckCode, {{"e", "bo@example.com"}, {"c", code}}), "right code after three wrong ones");

    // Two more failures elsewhere reach the client's five.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gql(nullptr, kCheckCode, {{"e", "x" + std::to_string(i) + "@example.com"}, {"c", wrong}}).error(),
                  qv::accounts::kNoSuchUser);
    }
    // The client stands at 3 + 2 = 5 failures here. The throttled check of the right code was not
    // counted; otherwise the second address in the loop would have been refused already.
    expect_throttled(gql(nullptr, kCheckCode, {{"e", "y@example.com"}, {"c", wrong}}), "sixth failed check from one client");
}

TEST_F(SignInThrottleTest, AResendReplacesTheCodeAndResendsAreThrottled) {
    ASSERT_EQ(sign_up("bo@example.com").error(), "");
    std::string first = find(last_mail("bo@example.com"), "code is ");
    ASSERT_EQ(gql(nullptr, kResend, {{"e", "bo@example.com"}}).error(), "");
    std::string second = find(last_mail("bo@example.com"), "code is ");
    ASSERT_EQ(second.size(), 6U);
    // Two codes can be equal by chance, and then the first one is rightly accepted.
    if (first != second) {
        EXPECT_EQ(gql(nullptr, kCheckCode, {{"e", "bo@example.com"}, {"c", first}}).error(), "Invalid or expired code")
            << "the earlier code still worked";
    }
    ASSERT_EQ(gql(nullptr, kResend, {{"e", "bo@example.com"}}).error(), "");
    // Two resends passed after the sign-up, so the sign-up's own mail does not count towards the
    // address's two.
    expect_throttled(gql(nullptr, kResend, {{"e", "bo@example.com"}}), "third mail to one address");
    // Read after the refused resend, so the check below also shows that a refusal does not replace
    // the code.
    std::string last = find(last_mail("bo@example.com"), "code is ");
    EXPECT_EQ(gql(nullptr, kCheckCode, {{"e", "bo@example.com"}, {"c", last}}).error(), "") << "the newest code is the live one";

    // Per client: two more addresses reach the client's four mails.
    EXPECT_EQ(gql(nullptr, kResend, {{"e", "c1@example.com"}}).error(), "");
    EXPECT_EQ(gql(nullptr, kResend, {{"e", "c2@example.com"}}).error(), "");
    // Two mails to bo and one each to c1 and c2 make four; the refused resend took nothing. c1 and
    // c2 never signed up, yet their resends count and return no error.
    expect_throttled(gql(nullptr, kResend, {{"e", "c3@example.com"}}), "fifth mail from one client");
}

TEST(AuthThrottle, WindowsRefundsAndTheTwoKeys) {
    qv::accounts::ThrottleLimits limits;
    limits.window = std::chrono::seconds(60);
    // Two attempts per address and three per client within one window of 60 seconds.
    limits.sign_in = {2, 3};
    AuthThrottle throttle(limits);
    // All times are derived from this fixed point, so the test crosses a window without waiting.
    auto t0 = AuthThrottle::Clock::time_point{} + std::chrono::hours(1);
    using K = AuthThrottle::Kind;
    EXPECT_TRUE(throttle.admit(K::sign_in, "a", "c", t0).admitted);
    EXPECT_TRUE(throttle.admit(K::sign_in, "a", "c", t0).admitted);
    auto refused = throttle.admit(K::sign_in, "a", "c", t0 + std::chrono::seconds(20));
    EXPECT_FALSE(refused.admitted);
    // The window opened at t0 and lasts 60 seconds, so 60 - 20 = 40 remain.
    EXPECT_EQ(refused.retry_after_seconds, 40);
    // The refusal took nothing from the client: one more address still fits in its three.
    EXPECT_TRUE(throttle.admit(K::sign_in, "b", "c", t0).admitted);
    // "d" is a new address, but two attempts for "a" and one for "b" have filled the client's
    // three.
    EXPECT_FALSE(throttle.admit(K::sign_in, "d", "c", t0).admitted);
    // Other kinds count apart.
    EXPECT_TRUE(throttle.admit(K::code, "a", "c", t0).admitted);
    // A refund gives the attempt back to both keys.
    throttle.refund(K::sign_in, "a", "c", t0);
    // The refund brought "a" from 2 to 1 and the client from 3 to 2, so one more attempt fits both
    // limits.
    EXPECT_TRUE(throttle.admit(K::sign_in, "a", "c", t0).admitted);
    // A new window starts afresh.
    EXPECT_TRUE(throttle.admit(K::sign_in, "a", "c", t0 + std::chrono::seconds(60)).admitted);
}

// One password worker, so the sign-ins queue behind each other and are still under way when
// the other request is sent.
class SignInStormTest : public qv::testing::LiveServerTest {
protected:
    void configure(qv::Settings& settings) override {
        settings.password_threads = 1;
        settings.graphql_threads = 16;
        // All the wrong passwords go to one address, and each must reach the password check
        // instead of a 429. The limit per client is not raised here, so it has to allow eight
        // failures as it stands.
        settings.sign_in_failures_per_address = 1000;
    }
};

TEST_F(SignInStormTest, ASignInStormDoesNotHoldUpOtherRequests) {
    person("ada@example.com");
    constexpr int kStorm = 8;  // the password workers' queue: half the GraphQL workers
    std::vector<std::unique_ptr<beast::tcp_stream>> storm;
    for (int i = 0; i < kStorm; ++i) {
        auto stream = std::make_unique<beast::tcp_stream>(ioc_);
        stream->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/", 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::content_type, "application/json");
        req.body() = json{{"query", kLogin}, {"variables", {{"e", "ada@example.com"}, {"p", "wrong " + std::to_string(i)}}}}.dump();
        req.prepare_payload();
        // Only the request is written; the reply is read at the end of the test. Each sign-in has
        // its own connection, kept open in the vector, so all of them can be under way together.
        bhttp::write(*stream, req);
        storm.push_back(std::move(stream));
    }
    // Half the sign-ins at least wait for the one password worker.
    auto& passwords = workspace_.accounts->passwords();
    constexpr std::size_t kWaiting = kStorm / 2;
    // Polls for up to 20000 sleeps of a millisecond, at least twenty seconds, and stops as soon as
    // four sign-ins are in flight.
    for (int i = 0; i < 20000 && passwords.in_flight() < kWaiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Without a backlog the next checks would prove nothing, so the test stops here.
    ASSERT_GE(passwords.in_flight(), kWaiting);

    EXPECT_EQ(gql(nullptr, "{__typename}").body["data"]["__typename"], "Query");
    // Sign-ins are still unfinished after the query was answered, so it did not wait for the whole
    // queue. This holds only while checking the queued passwords takes longer than that one query.
    EXPECT_GT(passwords.in_flight(), 0U) << "the small request waited for the sign-ins";

    for (auto& stream : storm) {
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(*stream, buffer, res);
        // Every queued sign-in still gets its ordinary answer; none was dropped or throttled.
        EXPECT_EQ(json::parse(res.body())["errors"][0]["message"], qv::accounts::kInvalidPassword);
    }
}

}  // namespace
