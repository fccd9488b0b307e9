// A user's setting is one per name, whichever id the client chose for it: a second device (or a
// cleared cache) that sends a fresh id for a name already set updates that setting.
#include <gtest/gtest.h>

#include "support/live_server.h"

namespace {

using nlohmann::json;

class UserSettingTest : public qv::testing::LiveServerTest {
protected:
    qv::testing::Answer set(qv::testing::Browser& who, const json& vars) {
        return gql(&who, "mutation($id:ID,$n:String!,$a:Boolean!){setSetting(id:$id,name:$n,active:$a){id name active}}", vars);
    }
};

TEST_F(UserSettingTest, AFreshIdForANameAlreadySetUpdatesThatSetting) {
    auto ann = person("ann@example.com");
    const std::string first_id = "5e7000000000000000000001";
    auto first = set(ann, {{"id", first_id}, {"n", "darkMode"}, {"a", true}});
    ASSERT_EQ(first.error(), "");

    auto second = set(ann, {{"id", "5e7000000000000000000002"}, {"n", "darkMode"}, {"a", false}});
    ASSERT_EQ(second.error(), "");
    EXPECT_EQ(second.body["data"]["setSetting"]["id"], first_id);
    EXPECT_EQ(second.body["data"]["setSetting"]["active"], false);
    EXPECT_EQ(value("SELECT COUNT(*) FROM user_settings WHERE name = ?1", "darkMode"), "1");
    EXPECT_EQ(value("SELECT active FROM user_settings WHERE id = ?1", first_id), "0");

    // Renaming one setting onto another's name is refused and changes neither.
    ASSERT_EQ(set(ann, {{"id", "5e7000000000000000000003"}, {"n", "compact"}, {"a", true}}).error(), "");
    EXPECT_EQ(set(ann, {{"id", "5e7000000000000000000003"}, {"n", "darkMode"}, {"a", true}}).error(),
              "A setting with this name already exists");
    EXPECT_EQ(value("SELECT name FROM user_settings WHERE id = ?1", "5e7000000000000000000003"), "compact");
    EXPECT_EQ(value("SELECT active FROM user_settings WHERE id = ?1", first_id), "0");
}

}  // namespace
