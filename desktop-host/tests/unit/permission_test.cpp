/*
 * Puts questions to the permission table generated from a team site's settings. A call passes when
 * window label, page origin, command and, for some commands, an argument fit a grant. The
 * `allowed` helper carries each question to check_permission, and most tests vary one of these
 * parts while holding the others at accepted values. The last test reads the table directly to pin
 * its size and shape. The table is built once and shared, and the tests only read it.
 */
#include <gtest/gtest.h>

#include <map>

#include "context/generated_context.h"
#include "context/permission_check.h"
#include "unit/test_support.h"

namespace qv::host {
namespace {

// The context is static because the returned reference points into it; a local one would leave the
// reference dangling.
const PermissionTable& table() {
    static const GeneratedContext context = testing::team_context();
    return context.permissions;
}

// The label fills both of the first two Caller fields, so the tests here never tell the two apart.
// Any refusal, whatever its reason, becomes false.
bool allowed(const std::string& window, const std::string& url, const std::string& command,
             const nlohmann::json& args = nlohmann::json::object()) {
    return check_permission(table(), kLocalScheme, Caller{window, window, url}, command, args).ok();
}

// The path and query are there on purpose: grants look at the origin, so they must not affect the
// result.
constexpr const char* kTeam = "https://acme.quorvane.app/chat/42?tab=files";
// This command is granted without a condition on its arguments, which leaves window and origin to
// decide the outcome.
constexpr const char* kBadge = "plugin:window|set_badge_count";

TEST(Permissions, ByWindowLabel) {
    struct Case {
        const char* window;
        bool allowed;
    };
    // The star in "meeting-*" also matches nothing, so "meeting-" passes while "meeting" fails for
    // lack of the hyphen. Labels are case-sensitive, and "main" must match in full.
    const Case cases[] = {
        {"main", true},           {"meeting-64f0c2a1e3b4d5c6a7b8c9d0", true}, {"meeting-", true},
        {"window-1733990000000-9f3a", false},                                  {"Main", false},
        {"main2", false},         {"meeting", false},                          {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(allowed(c.window, kTeam, kBadge), c.allowed) << c.window;
}

TEST(Permissions, ByPageOrigin) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://acme.quorvane.app/", true},
        {"https://eu.acme.quorvane.app/docs", true},
        {"quorvane://localhost/index.html", true},        // the embedded build
        {"http://localhost:8080/", true},                 // the development server
        {"http://localhost:8080/meetingroom/abc", true},
        {"https://quorvane.app/", false},                 // the bare workspace domain
        {"http://acme.quorvane.app/", false},             // not the secure scheme
        {"https://acme.quorvane.app:8443/", false},
        {"https://acme.quorvane.app.evil.example/", false},
        {"https://evilquorvane.app/", false},
        {"https://evil.example/", false},
        {"https://acme.quorvane.app@evil.example/", false},
        {"http://localhost:3000/", false},
        {"http://127.0.0.1:8080/", false},
        {"file:///home/user/page.html", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(allowed("main", c.url, kBadge), c.allowed) << c.url;
}

TEST(Permissions, OpenUrlOnlyForWebMailAndPhoneAddresses) {
    struct Case {
        nlohmann::json args;
        bool allowed;
    };
    // The patterns are held against the address as written, so upper-case HTTPS is refused even
    // though parse_url would lower-case the scheme. A url that is a number or absent is refused as
    // well.
    const Case cases[] = {
        {{{"url", "mailto:team@acme.example"}}, true},
        {{{"url", "tel:+15550100"}}, true},
        {{{"url", "https://help.example/start"}}, true},
        {{{"url", "http://example.org"}}, true},
        {{{"url", "file:///etc/passwd"}}, false},
        {{{"url", "javascript:alert(1)"}}, false},
        {{{"url", "smb://server/share"}}, false},
        {{{"url", "HTTPS://EXAMPLE.ORG"}}, false},
        {{{"url", 42}}, false},
        {nlohmann::json::object(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allowed("main", kTeam, "plugin:opener|open_url", c.args), c.allowed) << c.args.dump();
        // Both commands open addresses, so they must agree on every row.
        EXPECT_EQ(allowed("main", kTeam, "plugin:shell|open", c.args), c.allowed) << c.args.dump();
    }
    // The scope does not open the command to other windows or origins.
    EXPECT_FALSE(allowed("window-1", kTeam, "plugin:opener|open_url", {{"url", "mailto:a@b.c"}}));
    EXPECT_FALSE(allowed("main", "https://evil.example/", "plugin:opener|open_url", {{"url", "mailto:a@b.c"}}));
}

TEST(Permissions, WindowChangesAreRefusedExceptMainShowingAndFocusingMeetings) {
    for (const char* command : {"plugin:window|show", "plugin:window|set_focus"}) {
        // The `label` argument names the window to act on, while the first parameter is the window
        // that asks. Only the pairing of "main" asking for a meeting window passes; a meeting
        // window may not even raise itself.
        EXPECT_TRUE(allowed("main", kTeam, command, {{"label", "meeting-abc"}})) << command;
        EXPECT_FALSE(allowed("main", kTeam, command, {{"label", "main"}})) << command;
        EXPECT_FALSE(allowed("main", kTeam, command, {{"label", "window-1"}})) << command;
        EXPECT_FALSE(allowed("main", kTeam, command, nlohmann::json::object())) << command;
        EXPECT_FALSE(allowed("meeting-abc", kTeam, command, {{"label", "meeting-abc"}})) << command;
        EXPECT_FALSE(allowed("main", "https://evil.example/", command, {{"label", "meeting-abc"}})) << command;
    }
    for (const char* command : {"plugin:window|hide", "plugin:window|close", "plugin:window|minimize",
                                "plugin:window|set_size", "plugin:window|set_title", "plugin:shell|execute",
                                "plugin:opener|open_path", "plugin:fs|read_file"}) {
        // The arguments are the ones accepted above for show and set_focus, so the refusal comes
        // from the command itself.
        EXPECT_FALSE(allowed("main", kTeam, command, {{"label", "meeting-abc"}})) << command;
    }
}

TEST(Permissions, TheTableHoldsTheHundredAndSeventeenPageCommandsInThreeContexts) {
    const auto& commands = permitted_commands();
    ASSERT_EQ(commands.size(), 117u);
    std::map<std::string, int> per_namespace;
    for (const auto& command : commands) {
        ASSERT_EQ(command.rfind("plugin:", 0), 0u) << command;
        // Cuts out the text between the seven characters of "plugin:" and the bar: in
        // "plugin:window|show" the bar is at 13, so six characters remain, "window".
        per_namespace[command.substr(7, command.find('|') - 7)]++;
        const auto* entries = table().find(command);
        // Must be an ASSERT, because the loop below dereferences the pointer.
        ASSERT_NE(entries, nullptr) << command;
        int standard = 0;
        for (const auto& entry : *entries) {
            // Counts entries with exactly this window list in this order; entries with another
            // list may exist beside them without failing the check.
            if (entry.windows == std::vector<std::string>{"main", "meeting-*"}) ++standard;
            EXPECT_TRUE(entry.webviews.empty());
        }
        EXPECT_EQ(standard, 3) << command;
    }
    // The counts add up to the 117 asserted above, so a command moved between namespaces fails
    // here even when the total stays the same.
    EXPECT_EQ(per_namespace, (std::map<std::string, int>{{"app", 8}, {"event", 4}, {"image", 5}, {"menu", 22},
                                                         {"notification", 16}, {"opener", 1}, {"path", 8},
                                                         {"resources", 1}, {"shell", 1}, {"tray", 11},
                                                         {"updater", 4}, {"webview", 6}, {"window", 30}}));
    // Plus the two grants that let "main" bring a meeting window forward.
    EXPECT_EQ(table().command_count(), 119u);
}

}  // namespace
}  // namespace qv::host
