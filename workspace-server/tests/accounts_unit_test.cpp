// The pieces under the session: token signatures and expiry, cookie headers and the URI
// encoding of the `user` cookie, and the checks of typed input.
#include <gtest/gtest.h>
#include <sodium.h>

#include "accounts/access_token.h"
#include "accounts/account_input.h"
#include "accounts/cookies.h"
#include "accounts/crypto.h"

using namespace qv::accounts;

// One token, signed for expiry 1000, is checked against a changed clock, key and text in turn, so
// a failure points at the one thing that differed.
TEST(AccessToken, TamperedExpiredAndForeignTokensDoNotHold) {
    ASSERT_GE(sodium_init(), 0);
    const std::string key(64, 'k');
    std::string token = issue_access_token(key, {"u1", "t1", 1000, "s1"});
    // The last argument plays the clock. With expiry 1000, a check at 999 still passes and one at
    // 1000 is already expired, so the expiry second itself is outside the token's life.
    auto ok = check_access_token(key, token, 999);
    EXPECT_EQ(ok.check, TokenCheck::valid);
    EXPECT_EQ(ok.claims.user_id, "u1");
    EXPECT_EQ(ok.claims.team_id, "t1");
    EXPECT_EQ(ok.claims.session_id, "s1");
    // A token that names no session could never be ended by signing out.
    EXPECT_EQ(check_access_token(key, issue_access_token(key, {"u1", "t1", 1000}), 999).check, TokenCheck::invalid);
    EXPECT_EQ(check_access_token(key, token, 1000).check, TokenCheck::expired);
    // The other key has the same length, so the refusal comes from the signature and not from the
    // key's size.
    EXPECT_EQ(check_access_token(std::string(64, 'x'), token, 999).check, TokenCheck::invalid);
    // Another user's claims under this token's signature.
    std::string forged = issue_access_token(key, {"u2", "t1", 1000, "s1"});
    // Takes u2's part up to the first dot and u1's dot and remainder. Both halves come from the
    // same key and are well formed, so only the tie between claims and signature can reject the
    // mix.
    std::string spliced = forged.substr(0, forged.find('.')) + token.substr(token.find('.'));
    EXPECT_EQ(check_access_token(key, spliced, 999).check, TokenCheck::invalid);
    // Empty text, a lone separator, no separator and parts that are no real token must all come
    // back as invalid, without an exception.
    for (const char* bad : {"", ".", "abc", "abc.def", "!!.??"}) {
        EXPECT_EQ(check_access_token(key, bad, 999).check, TokenCheck::invalid) << bad;
    }
}

TEST(Passwords, HashIsArgon2idAndVerifies) {
    ASSERT_GE(sodium_init(), 0);
    auto hash = hash_password("correct horse");
    // The hash is dereferenced below, so a failed hashing has to end the test here.
    ASSERT_TRUE(hash);
    EXPECT_TRUE(hash->starts_with("$argon2id$"));
    EXPECT_TRUE(verify_password(*hash, "correct horse"));
    EXPECT_FALSE(verify_password(*hash, "correct horsf"));
    // An empty stored hash must count as a mismatch, not as an error.
    EXPECT_FALSE(verify_password("", "correct horse"));
}

TEST(Cookies, HeaderParsingAndUserCookieEncoding) {
    // Packs the awkward forms into one header: no space after a semicolon, a blank value, a pair
    // without a name, and a value holding an equals sign, which is split at the first one only.
    auto cookies = parse_cookie_header("a=1; user=%7B%22id%22%3A%22x%22%7D;b= ; =bad; c=x=y");
    EXPECT_EQ(cookies["a"], "1");
    EXPECT_EQ(cookies["c"], "x=y");
    // Uses count because operator[] would insert the very entry whose absence is being checked.
    EXPECT_EQ(cookies.count(""), 0U);
    EXPECT_EQ(uri_decode(cookies["user"]), R"({"id":"x"})");
    std::string json = R"({"id":"a b","email":"x+y@z.com;"})";
    std::string encoded = uri_encode(json);
    // A raw space, semicolon, comma or quote could cut a cookie value short or break it, so the
    // encoder may leave none of them.
    EXPECT_EQ(encoded.find_first_of(" ;,\""), std::string::npos);
    EXPECT_EQ(uri_decode(encoded), json);
    // A lifetime of 0 deletes the cookie, which is said twice: as Max-Age=0 and as an Expires date
    // in the past.
    EXPECT_EQ(set_cookie("user", "v", {false, true, 0}), "user=v; Path=/; SameSite=Lax; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Secure");
}

TEST(AccountInput, DnsLabelsAndEmails) {
    struct Case { const char* text; bool ok; };
    for (const Case& c : {Case{"team", true}, Case{"my-team-2", true}, Case{"a", true}, Case{"", false}, Case{"-a", false},
                          Case{"a-", false}, Case{"A", false}, Case{"a.b", false}, Case{"a_b", false}, Case{"ä", false}}) {
        EXPECT_EQ(valid_dns_label(c.text), c.ok) << c.text;
    }
    // DNS allows at most 63 bytes in a label, so 63 and 64 test both sides of the limit.
    EXPECT_TRUE(valid_dns_label(std::string(63, 'a')));
    EXPECT_FALSE(valid_dns_label(std::string(64, 'a')));
    // The last address carries a line break that would start a header of its own if it were copied
    // into a mail.
    for (const Case& c : {Case{"a@b.co", true}, Case{"a@b", false}, Case{"@b.co", false}, Case{"a@@b.co", false},
                          Case{"a b@c.co", false}, Case{"a@b.co\r\nBcc: x@y.z", false}}) {
        EXPECT_EQ(valid_email(c.text), c.ok) << c.text;
    }
    EXPECT_EQ(normalize_email("  Ada@Example.COM "), "ada@example.com");
}
