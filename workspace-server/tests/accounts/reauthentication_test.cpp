// A new password and removing the account ask for the account's password again: an open
// session alone (a screen left unlocked, a stolen cookie) must not be enough.
#include <gtest/gtest.h>

#include "accounts/names.h"
#include "accounts/reauthentication.h"
#include "support/live_server.h"

namespace {

using nlohmann::json;
using qv::testing::Browser;

// Sends the password change and the account removal through GraphQL as a signed-in browser and
// compares the error each returns. After the refusals it also looks at what is stored, through a
// fresh sign-in or the user's row, since an error alone would not show that nothing changed. The
// tests rely on person() giving every account the password "correct horse".
class ReauthenticationTest : public qv::testing::LiveServerTest {
protected:
    qv::testing::Answer change_password(Browser& who, const json& current) {
        json vars{{"id", id_of(who)}, {"p", "a brand new password"}};
        // A null leaves the variable out of the request, while "" is sent as an empty string. The
        // table of refusals needs both, because they must end in the same error.
        if (!current.is_null()) vars["c"] = current;
        return gql(&who, "mutation($id:ID!,$p:String,$c:String){ediUser(id:$id,password:$p,currentPassword:$c){id}}", vars);
    }
    qv::testing::Answer remove_account(Browser& who, const json& password) {
        json vars = json::object();
        if (!password.is_null()) vars["p"] = password;
        return gql(&who, "mutation($p:String){removeAccount(password:$p)}", vars);
    }
    bool signs_in(const std::string& email, const std::string& password) {
        return gql(nullptr, "mutation($e:String!,$p:String){login(email:$e,password:$p){token}}", {{"e", email}, {"p", password}})
                   .error()
                   .empty();
    }
};

TEST_F(ReauthenticationTest, ANewPasswordAsksForTheCurrentOne) {
    Browser ann = person("ann@example.com");
    const std::vector<std::pair<json, std::string>> refused{
        {nullptr, qv::accounts::kCurrentPasswordRequired},
        {"", qv::accounts::kCurrentPasswordRequired},
        {"not the password", qv::accounts::kInvalidPassword},
    };
    for (const auto& [current, error] : refused) {
        EXPECT_EQ(change_password(ann, current).error(), error) << current.dump();
    }
    EXPECT_TRUE(signs_in("ann@example.com", "correct horse"));
    ASSERT_EQ(change_password(ann, "correct horse").error(), "");
    EXPECT_TRUE(signs_in("ann@example.com", "a brand new password"));
    EXPECT_FALSE(signs_in("ann@example.com", "correct horse"));
}

TEST_F(ReauthenticationTest, RemovingTheAccountAsksForThePassword) {
    Browser ann = person("ann@example.com");
    const std::string ann_id = id_of(ann);
    EXPECT_EQ(remove_account(ann, nullptr).error(), qv::accounts::kCurrentPasswordRequired);
    EXPECT_EQ(remove_account(ann, "not the password").error(), qv::accounts::kInvalidPassword);
    // SQLite answers a comparison with 1 or 0, so "1" means the row is not marked as deleted after
    // two refusals, and "0" below means that it is.
    EXPECT_EQ(value("SELECT deleted_at IS NULL FROM users WHERE id = ?1", ann_id), "1");
    ASSERT_EQ(remove_account(ann, "correct horse").error(), "");
    EXPECT_EQ(value("SELECT deleted_at IS NULL FROM users WHERE id = ?1", ann_id), "0");

    // An account without a password (it signs in through a provider) has nothing to type.
    Browser bob = person("bob@example.com");
    sql("UPDATE users SET password_hash = NULL WHERE id = ?1", {id_of(bob)});
    EXPECT_EQ(remove_account(bob, nullptr).error(), "");
}

TEST_F(ReauthenticationTest, WrongPasswordsCountAsFailedSignIns) {
    Browser ann = person("ann@example.com");
    // The answers are ignored because only the next call matters. It sends the right password, so
    // its 429 can come only from the count of failures; the limit in force must therefore be ten
    // or fewer.
    for (int i = 0; i < 10; ++i) change_password(ann, "guess " + std::to_string(i));
    auto throttled = change_password(ann, "correct horse");
    EXPECT_EQ(throttled.status, 429U);
    EXPECT_EQ(throttled.error(), qv::accounts::kTooManyAttempts);
}

}  // namespace
