/*
 * Checks how qv::parse_settings combines defaults, environment variables and command-line options,
 * and how it refuses bad input. Each test passes an argv literal with its matching count and reads
 * fields only once the result has tested true.
 */
#include "config/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

TEST(Settings, DefaultsMatchTheLocalTopology) {
    const char* argv[] = {"server"};
    bool help = false;
    auto s = qv::parse_settings(1, argv, help);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->public_web_url, "http://localhost:8080");
    EXPECT_EQ(s->public_api_url, "http://localhost:4000");
    EXPECT_EQ(s->public_collab_url, "ws://localhost:4001");
    EXPECT_EQ(s->public_storage_url, "http://127.0.0.1:4002");
    EXPECT_EQ(s->data_dir, "var");
}

TEST(Settings, EnvironmentAppliesAndCommandLineWins) {
    ::setenv("QV_API_PORT", "4100", 1);
    ::setenv("QV_WEB_PORT", "8181", 1);
    ::setenv("QV_COLLAB_PORT", "4001", 1);  // another program's setting: ignored, not refused
    const char* argv[] = {"server", "--web-port", "9191", "--log-level", "debug"};
    bool help = false;
    // The count of 5 is the program name plus two option pairs. The environment is process-wide,
    // so the variables are cleared before ASSERT_TRUE, which leaves the test on failure and would
    // skip the cleanup.
    auto s = qv::parse_settings(5, argv, help);
    ::unsetenv("QV_API_PORT");
    ::unsetenv("QV_WEB_PORT");
    ::unsetenv("QV_COLLAB_PORT");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->api_port, 4100);
    EXPECT_EQ(s->web_port, 9191);
    // The URL is built from the winning port, 9191, not from the environment's 8181.
    EXPECT_EQ(s->public_web_url, "http://localhost:9191");
    EXPECT_EQ(s->log_level, qv::log::Level::debug);
}

TEST(Settings, InvalidValuesAreClearErrors) {
    bool help = false;
    // 70000 is above 65535, the highest TCP port.
    const char* bad_port[] = {"server", "--api-port", "70000"};
    EXPECT_FALSE(qv::parse_settings(3, bad_port, help));
    const char* bad_level[] = {"server", "--log-level", "loud"};
    auto r = qv::parse_settings(3, bad_level, help);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("log-level"), std::string::npos);
    const char* unknown[] = {"server", "--no-such-thing"};
    EXPECT_FALSE(qv::parse_settings(2, unknown, help));
}
