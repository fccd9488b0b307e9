/*
 * Checks the way from build settings to the host's configuration. Version text is parsed first on
 * its own, then as one of the settings that make_config validates and expands into the main window
 * and the updater. Development overrides are applied to the settings before that step, through a
 * lookup function that stands in for the process environment. The default icon is tested here too
 * because it is part of the generated context.
 */
#include <gtest/gtest.h>

#include <map>

#include "context/config.h"
#include "context/semver.h"
#include "unit/test_support.h"

namespace qv::host {
namespace {

TEST(SemVer, ParsesTheApplicationVersionAndRejectsNearMisses) {
    auto version = parse_semver("3.1.56");
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(version->major, 3u);
    EXPECT_EQ(version->minor, 1u);
    EXPECT_EQ(version->patch, 56u);
    // Pre-release and build parts must survive parsing and printing unchanged.
    EXPECT_EQ(parse_semver("1.0.0-rc.1+build.7")->to_string(), "1.0.0-rc.1+build.7");

    // Besides missing or extra parts, this covers leading zeros (also in the numeric pre-release
    // part "01"), empty suffixes, outer spaces and a major number too large for 64 bits.
    for (const char* bad : {"", "3.1", "3.1.56.1", "03.1.56", "3.01.56", "v3.1.56", "3.1.56-", "3.1.56+", "3.1.56-01",
                            "3.1.x", " 3.1.56", "3.1.56 ", "3..56", "3.1.56-a..b", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(parse_semver(bad).ok()) << bad;
    }
}

TEST(Config, MainWindowUpdaterAndIdentityComeFromTheBuildSettings) {
    auto settings = testing::team_settings();
    // The updater becomes active because a key is set; the next test leaves this line out and
    // expects it to be off.
    settings.updater_pubkey = "UkVBREFCTEVLRVk=";
    auto config = make_config(settings);
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->product_name, "Quorvane");
    EXPECT_EQ(config->version.to_string(), "3.1.56");
    ASSERT_EQ(config->windows.size(), 1u);
    const WindowConfig& main = config->windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "https://acme.quorvane.app/");
    EXPECT_EQ(main.title, "Quorvane");
    EXPECT_EQ(main.width, 1600);
    EXPECT_EQ(main.height, 900);
    EXPECT_FALSE(main.fullscreen);

    // The endpoint is the web address followed directly by the file name, which works because the
    // web address must end in a slash.
    EXPECT_EQ(config->updater.to_json(), (nlohmann::json{{"active", true},
                                                         {"dialog", true},
                                                         {"endpoints", {"https://acme.quorvane.app/update-metadata.json"}},
                                                         {"pubkey", "UkVBREFCTEVLRVk="},
                                                         {"windows", {{"installMode", "passive"}}}}));
}

TEST(Config, WithoutAPublicKeyTheUpdaterStaysOff) {
    auto config = make_config(testing::team_settings());
    ASSERT_TRUE(config.ok());
    EXPECT_FALSE(config->updater.active);
}

TEST(Config, RejectsSettingsThatCannotWork) {
    // Each entry spoils one field of otherwise valid settings, so a failure can be traced to that
    // field by its name.
    const std::map<std::string, std::function<void(BuildSettings&)>> cases = {
        {"version", [](BuildSettings& s) { s.version = "3.1"; }},
        {"relative web address", [](BuildSettings& s) { s.web_url = "acme.quorvane.app/"; }},
        {"web address without slash", [](BuildSettings& s) { s.web_url = "https://acme.quorvane.app"; }},
        {"web address not http", [](BuildSettings& s) { s.web_url = "ftp://acme.quorvane.app/"; }},
        {"development address", [](BuildSettings& s) { s.dev_url = "localhost:8080"; }},
        {"domain with scheme", [](BuildSettings& s) { s.workspace_domain = "https://quorvane.app"; }},
        {"empty domain", [](BuildSettings& s) { s.workspace_domain = ""; }},
        {"key not Base64", [](BuildSettings& s) { s.updater_pubkey = "not a key!"; }},
    };
    for (const auto& [name, change] : cases) {
        // A fresh copy each time, so that one case's change does not carry over into the next.
        auto settings = testing::team_settings();
        change(settings);
        EXPECT_FALSE(make_config(settings).ok()) << name;
        // Building the whole context must refuse the same settings, not just make_config.
        EXPECT_FALSE(build_generated_context(settings, assets::fixture_assets(), default_window_icon()).ok()) << name;
    }
}

TEST(Config, DevelopmentOverridesComeOnlyFromTheirTwoVariables) {
    // The third variable is a decoy: it is set, but must leave the settings untouched.
    const std::map<std::string, std::string> environment = {{"QV_HOST_WEB_URL", "http://127.0.0.1:9000/"},
                                                            {"QV_HOST_DEV_URL", "http://127.0.0.1:9000"},
                                                            {"QV_WEB_PORT", "1"}};
    auto lookup = [&](const char* name) -> const char* {
        auto it = environment.find(name);
        // Follows getenv: null means not set. The pointer refers to text inside the map, which
        // outlives the call.
        return it == environment.end() ? nullptr : it->second.c_str();
    };
    auto settings = with_development_overrides(testing::team_settings(), lookup);
    EXPECT_EQ(settings.web_url, "http://127.0.0.1:9000/");
    EXPECT_EQ(settings.dev_url, "http://127.0.0.1:9000");
    EXPECT_EQ(settings.workspace_domain, "quorvane.app");

    auto unchanged = with_development_overrides(testing::team_settings(), [](const char*) { return nullptr; });
    EXPECT_EQ(unchanged.web_url, "https://acme.quorvane.app/");
}

TEST(DefaultIcon, IsThirtyTwoSquareRgbaDecodedAtBuildTime) {
    const Image icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    EXPECT_EQ(icon.rgba.size(), 4096u);
    // The icon has a transparent margin and an opaque middle: both prove real decoded pixels.
    EXPECT_EQ(icon.rgba[3], 0);
    // Row 16, column 4: (16 * 32 + 4) * 4 + 3 = 2067 is the alpha byte of that pixel.
    EXPECT_EQ(icon.rgba[(16 * 32 + 4) * 4 + 3], 255);
}

}  // namespace
}  // namespace qv::host
