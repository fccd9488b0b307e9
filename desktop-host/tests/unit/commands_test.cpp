/*
 * Drives the host's page commands end to end against a fake backend. Each test starts its own
 * RunningHost, sends commands as a named window with JSON arguments, and then compares both the
 * returned result and the state the backend recorded: windows, events, badges, trays,
 * notifications, opened addresses and the request log. Some commands return a numeric id that
 * later commands pass back, so the order of calls within a test matters. The last two tests leave
 * commands behind and check how pages are served and where a window may navigate.
 */
#include <gtest/gtest.h>

#include "unit/test_support.h"

namespace qv::host {
namespace {

using testing::RunningHost;

// The outer "options" object is the argument shape the window and notification commands take here.
// A braced list of pairs that each start with a string becomes a JSON object, so each field must
// stay a two-element pair.
nlohmann::json meeting_options(const std::string& label, const std::string& url) {
    return {{"options", {{"label", label}, {"url", url}, {"title", "Meeting"}, {"focus", true}, {"visible", true}}}};
}

// The count is in bytes, not pixels: a 16 by 16 RGBA image needs 16 * 16 * 4 = 1024 of them.
std::vector<std::uint8_t> pixels(std::size_t count, std::uint8_t value) { return std::vector<std::uint8_t>(count, value); }

TEST(Commands, ARefusedCallRejectsAndDoesNothingElse) {
    RunningHost host;
    // A window the page opened itself gets a generated label and no permissions.
    shell::WindowSpec spec;
    spec.label = "window-1733990000000-9f3a";
    spec.url = "https://acme.quorvane.app/x";
    // Created directly through the app, so this step does not depend on any page's permission to
    // open windows. It must succeed, because the lookup on the next line needs the window to
    // exist.
    ASSERT_TRUE(host.app->create_window(spec, "https://acme.quorvane.app/").ok());
    auto& generated = host.backend.windows.at("window-1733990000000-9f3a");
    // Drops whatever start-up and the new window logged, so that the empty-log check at the end
    // speaks about the refused calls alone.
    host.backend.requests.clear();
    struct Call {
        const char* command;
        nlohmann::json args;
    };
    // The first four would each leave a trace if they ran: a badge, a notification, an opened
    // address and a window. The tray lookup would just return an id, so its refusal shows in the
    // error text.
    const Call calls[] = {
        {"plugin:window|set_badge_count", {{"value", 5}}},
        {"plugin:notification|notify", {{"options", {{"title", "hi"}}}}},
        {"plugin:opener|open_url", {{"url", "https://example.org"}}},
        {"plugin:webview|create_webview_window", meeting_options("meeting-x", "/meetingroom/x")},
        {"plugin:tray|get_by_id", {{"id", "main-tray"}}},
    };
    for (const auto& call : calls) {
        auto result = host.backend.call("window-1733990000000-9f3a", call.command, call.args);
        ASSERT_FALSE(result.ok()) << call.command;
        // Bad arguments and unsupported commands fail too, with other messages. Matching this text
        // proves that the permission check was what stopped the call.
        EXPECT_NE(result.error().find("not allowed"), std::string::npos) << result.error();
    }
    EXPECT_FALSE(generated.badge.has_value());
    EXPECT_TRUE(host.backend.notifications.empty());
    EXPECT_TRUE(host.backend.opened.empty());
    EXPECT_EQ(host.backend.windows.count("meeting-x"), 0u);
    EXPECT_TRUE(host.backend.requests.empty());
    // A failed window creation can also be reported as a "window-error" event, as the duplicate
    // meeting test shows. A call refused for lack of permission sends the caller no event at all.
    EXPECT_TRUE(generated.events.empty());
}

// The window label and the command are the same in both calls and just the page address differs,
// so permission depends on the origin as well as on the window.
TEST(Commands, TheSamePageFromAnOutsideOriginMayNotSetTheBadge) {
    RunningHost host;
    EXPECT_TRUE(host.backend.call("main", "plugin:window|set_badge_count", {{"value", 3}}).ok());
    EXPECT_EQ(host.main().badge, 3);
    EXPECT_FALSE(host.backend
                     .call_from("main", "https://evil.example/", "plugin:window|set_badge_count", {{"value", 9}})
                     .ok());
    // Still 3 and not 9: the refusal came before the badge was written.
    EXPECT_EQ(host.main().badge, 3);
}

TEST(Commands, BadgeCountsAndClearing) {
    RunningHost host;
    ASSERT_TRUE(host.backend.call("main", "plugin:window|set_badge_count", {{"value", 150}}).ok());
    // The count is kept as given, with no cap such as 99 applied at this level.
    EXPECT_EQ(host.main().badge, 150);
    ASSERT_TRUE(host.backend.call("main", "plugin:window|set_badge_count", {{"value", 0}}).ok());
    // Zero removes the badge instead of storing a 0, so the optional is empty.
    EXPECT_FALSE(host.main().badge.has_value());
    // Sets a badge again first; after the zero above there would be nothing left for null to
    // clear.
    ASSERT_TRUE(host.backend.call("main", "plugin:window|set_badge_count", {{"value", 2}}).ok());
    ASSERT_TRUE(host.backend.call("main", "plugin:window|set_badge_count", {{"value", nullptr}}).ok());
    EXPECT_FALSE(host.main().badge.has_value());
    EXPECT_FALSE(host.backend.call("main", "plugin:window|set_badge_count", {{"value", -1}}).ok());
    // A number inside a string is refused, not converted.
    EXPECT_FALSE(host.backend.call("main", "plugin:window|set_badge_count", {{"value", "7"}}).ok());
}

TEST(Commands, ImagesRoundTripAndBecomeOverlayAndTrayIcons) {
    RunningHost host;
    // The result is a resource id, not the image. The calls below pass that id back to read the
    // size, read the pixels or use the image as an icon.
    auto rid = host.backend.call("main", "plugin:image|new",
                                 {{"rgba", pixels(16 * 16 * 4, 200)}, {"width", 16}, {"height", 16}});
    ASSERT_TRUE(rid.ok()) << rid.error();
    EXPECT_EQ(*host.backend.call("main", "plugin:image|size", {{"rid", *rid}}),
              (nlohmann::json{{"width", 16}, {"height", 16}}));
    EXPECT_EQ(*host.backend.call("main", "plugin:image|rgba", {{"rid", *rid}}), nlohmann::json(pixels(1024, 200)));

    ASSERT_TRUE(host.backend.call("main", "plugin:window|set_overlay_icon", {{"value", *rid}}).ok());
    ASSERT_TRUE(host.main().overlay.has_value());
    EXPECT_EQ(host.main().overlay->width, 16u);
    // Null is the way to remove the overlay; there is no separate command for it here.
    ASSERT_TRUE(host.backend.call("main", "plugin:window|set_overlay_icon", {{"value", nullptr}}).ok());
    EXPECT_FALSE(host.main().overlay.has_value());

    auto tray = host.backend.call("main", "plugin:tray|get_by_id", {{"id", "main-tray"}});
    // Success alone does not show that the tray was found, since an unknown id also succeeds and
    // returns null. The result has to be a number as well.
    ASSERT_TRUE(tray.ok() && tray->is_number());
    auto icon = host.backend.call("main", "plugin:image|new",
                                  {{"rgba", pixels(32 * 32 * 4, 9)}, {"width", 32}, {"height", 32}});
    ASSERT_TRUE(host.backend.call("main", "plugin:tray|set_icon", {{"rid", *tray}, {"icon", *icon}}).ok());
    ASSERT_TRUE(host.backend.call("main", "plugin:tray|set_tooltip", {{"rid", *tray}, {"tooltip", "Quorvane — 150 unread"}})
                    .ok());
    const auto& state = host.backend.trays.at("main-tray");
    // 32 * 32 * 4 = 4096 bytes, all 9, so the icon that arrived is the second image and not the 16
    // by 16 one used for the overlay.
    EXPECT_EQ(state.icon.rgba, pixels(4096, 9));
    // Counts the one set_icon call. Neither the icon given when the tray was created nor the
    // tooltip change adds to it.
    EXPECT_EQ(state.icon_updates, 1);
    EXPECT_EQ(state.tooltip, "Quorvane — 150 unread");

    // An image id is not a tray id, and an unknown tray is no tray.
    EXPECT_FALSE(host.backend.call("main", "plugin:tray|set_tooltip", {{"rid", *icon}, {"tooltip", "x"}}).ok());
    EXPECT_EQ(*host.backend.call("main", "plugin:tray|get_by_id", {{"id", "other"}}), nullptr);
}

TEST(Commands, ImagesMustBeWellFormedAndBelongToTheCallingWindow) {
    RunningHost host;
    // A 2 by 2 image needs 2 * 2 * 4 = 16 bytes, so 10 do not match the stated size.
    EXPECT_FALSE(host.backend.call("main", "plugin:image|new", {{"rgba", pixels(10, 0)}, {"width", 2}, {"height", 2}})
                     .ok());
    // The length is right for one pixel, but 300 does not fit in a byte and must not be wrapped to
    // 44.
    EXPECT_FALSE(host.backend.call("main", "plugin:image|new", {{"rgba", {1, 2, 300, 4}}, {"width", 1}, {"height", 1}})
                     .ok());
    // Zero bytes do match 0 * 0 * 4, so the length rule alone would let this through; empty images
    // need a refusal of their own.
    EXPECT_FALSE(host.backend.call("main", "plugin:image|new", {{"rgba", nlohmann::json::array()}, {"width", 0},
                                                                {"height", 0}}).ok());
    auto rid = host.backend.call("main", "plugin:image|new", {{"rgba", pixels(4, 1)}, {"width", 1}, {"height", 1}});
    ASSERT_TRUE(rid.ok());
    ASSERT_TRUE(host.backend.call("main", "plugin:webview|create_webview_window",
                                  meeting_options("meeting-abc", "/meetingroom/abc")).ok());
    // The id is valid for main at this moment, yet the same number sent by another window is
    // refused.
    EXPECT_FALSE(host.backend.call("meeting-abc", "plugin:image|size", {{"rid", *rid}}).ok());
    ASSERT_TRUE(host.backend.call("main", "plugin:resources|close", {{"rid", *rid}}).ok());
    // Closing ends the life of the id, so a page must not use it afterwards.
    EXPECT_FALSE(host.backend.call("main", "plugin:image|size", {{"rid", *rid}}).ok());
}

TEST(Commands, TheDefaultWindowIconIsTheThirtyTwoPixelAppIcon) {
    RunningHost host;
    // Returns an id like plugin:image|new does, so the icon is read back through the same image
    // commands.
    auto rid = host.backend.call("main", "plugin:app|default_window_icon");
    ASSERT_TRUE(rid.ok());
    EXPECT_EQ(*host.backend.call("main", "plugin:image|size", {{"rid", *rid}}),
              (nlohmann::json{{"width", 32}, {"height", 32}}));
    auto rgba = host.backend.call("main", "plugin:image|rgba", {{"rid", *rid}});
    // The pixels travel as a JSON array of numbers and are turned back into bytes for the
    // comparison.
    EXPECT_EQ(rgba->get<std::vector<std::uint8_t>>(), default_window_icon().rgba);
    EXPECT_EQ(*host.backend.call("main", "plugin:app|version"), "3.1.56");
    EXPECT_EQ(*host.backend.call("main", "plugin:app|name"), "Quorvane");
}

TEST(Commands, MeetingWindowsOpenOncePerRoomOnTheSameSite) {
    RunningHost host;
    ASSERT_TRUE(host.backend.call("main", "plugin:webview|create_webview_window",
                                  meeting_options("meeting-abc", "/meetingroom/abc")).ok());
    const auto& meeting = host.backend.windows.at("meeting-abc");
    // The page sent just a path; the host completed it with the scheme and host name of the site.
    EXPECT_EQ(meeting.spec.url, "https://acme.quorvane.app/meetingroom/abc");
    EXPECT_EQ(meeting.spec.title, "Meeting");
    EXPECT_TRUE(meeting.visible);
    // Besides the result of the call, the window that asked for the new one is told through an
    // event carrying the label.
    EXPECT_EQ(host.main().events.back(),
              (std::pair<std::string, nlohmann::json>{"window-created", {{"label", "meeting-abc"}}}));
    // Two plain strings in braces form a JSON array, not an object, so this compares a list of
    // labels in order.
    EXPECT_EQ(*host.backend.call("main", "plugin:window|get_all_windows"),
              (nlohmann::json{"main", "meeting-abc"}));

    // A second request for the same room does not make a second window...
    auto again = host.backend.call("main", "plugin:webview|create_webview_window",
                                   meeting_options("meeting-abc", "/meetingroom/abc"));
    EXPECT_FALSE(again.ok());
    // The duplicate is reported twice, as a failed result and as an event, so a page that listens
    // for events alone still learns of it.
    EXPECT_EQ(host.main().events.back().first, "window-error");
    EXPECT_EQ(host.backend.windows.size(), 2u);

    // ...and the client's way of re-opening it, show then focus, works from the main window.
    host.backend.request_close("main");
    // Closing main hides it and logs that request, which would otherwise come first in the list
    // compared below.
    host.backend.requests.clear();
    EXPECT_TRUE(host.backend.call("main", "plugin:window|show", {{"label", "meeting-abc"}}).ok());
    EXPECT_TRUE(host.backend.call("main", "plugin:window|set_focus", {{"label", "meeting-abc"}}).ok());
    EXPECT_EQ(host.backend.requests, (std::vector<std::string>{"show meeting-abc", "focus meeting-abc"}));
    // A page may show a meeting window but not main, even when the request comes from main itself.
    // The next two refusals cover a meeting window asking for itself and a label that no window
    // has.
    EXPECT_FALSE(host.backend.call("main", "plugin:window|show", {{"label", "main"}}).ok());
    EXPECT_FALSE(host.backend.call("meeting-abc", "plugin:window|show", {{"label", "meeting-abc"}}).ok());
    EXPECT_FALSE(host.backend.call("main", "plugin:window|show", {{"label", "meeting-gone"}}).ok());
}

TEST(Commands, WindowsOpenOnlyOnTheConfiguredSiteWithValidLabels) {
    RunningHost host;
    struct Case {
        const char* label;
        const char* url;
    };
    // The first three pair a good label with a bad address: another site, a file address, and a
    // path without its leading slash. The last two pair a good path with a bad label: one with a
    // space and an empty one.
    const Case refused[] = {
        {"meeting-a", "https://evil.example/meetingroom/a"},
        {"meeting-b", "file:///etc/passwd"},
        {"meeting-c", "meetingroom/c"},
        {"meeting d", "/meetingroom/d"},
        {"", "/meetingroom/e"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(host.backend.call("main", "plugin:webview|create_webview_window", meeting_options(c.label, c.url))
                         .ok())
            << c.label << " " << c.url;
        EXPECT_EQ(host.backend.windows.count(c.label), 0u);
    }
    // Main is the one window left, so no refused request opened a window under some other label
    // either.
    EXPECT_EQ(host.backend.windows.size(), 1u);
}

TEST(Commands, WindowSizesFromPagesAreKeptWithinBounds) {
    RunningHost host;
    auto options = meeting_options("meeting-big", "/meetingroom/big");
    // Far beyond the range of any integer type, so the bound has to be applied before any
    // conversion to one.
    options["options"]["width"] = 1e300;
    options["options"]["height"] = -5;
    ASSERT_TRUE(host.backend.call("main", "plugin:webview|create_webview_window", options).ok());
    // Sizes out of range are moved to the nearest bound instead of failing the call: 1e300 becomes
    // 8192 and -5 becomes 200.
    EXPECT_EQ(host.backend.windows.at("meeting-big").spec.width, 8192);
    EXPECT_EQ(host.backend.windows.at("meeting-big").spec.height, 200);
    ASSERT_TRUE(host.backend.call("main", "plugin:webview|create_webview_window",
                                  meeting_options("meeting-plain", "/meetingroom/plain")).ok());
    // With no size in the options the window gets the default of 1024 by 768.
    EXPECT_EQ(host.backend.windows.at("meeting-plain").spec.width, 1024);
    EXPECT_EQ(host.backend.windows.at("meeting-plain").spec.height, 768);
}

TEST(Commands, OpeningAddressesGoesToTheDefaultHandler) {
    RunningHost host;
    EXPECT_TRUE(host.backend.call("main", "plugin:opener|open_url", {{"url", "mailto:team@acme.example"}}).ok());
    EXPECT_TRUE(host.backend.call("main", "plugin:shell|open", {{"url", "https://help.example/"}}).ok());
    // The scheme decides: mailto and https pass, while a file address and a bare path are refused
    // under either command name.
    EXPECT_FALSE(host.backend.call("main", "plugin:opener|open_url", {{"url", "file:///etc/passwd"}}).ok());
    EXPECT_FALSE(host.backend.call("main", "plugin:shell|open", {{"url", "/usr/bin/xterm"}}).ok());
    // Both commands feed the same list in call order, and the two refused addresses left nothing
    // in it.
    EXPECT_EQ(host.backend.opened, (std::vector<std::string>{"mailto:team@acme.example", "https://help.example/"}));
}

TEST(Commands, NotificationsGoToTheDesktopWithPermissionGranted) {
    RunningHost host;
    ASSERT_TRUE(host.backend.call("main", "plugin:notification|notify",
                                  {{"options", {{"title", "Ana"}, {"body", "Standup in 5"}}}}).ok());
    ASSERT_EQ(host.backend.notifications.size(), 1u);
    EXPECT_EQ(host.backend.notifications[0].title, "Ana");
    EXPECT_EQ(host.backend.notifications[0].body, "Standup in 5");
    // Permission is reported as already granted. One command answers with a boolean and the other
    // with the word "granted", so a page must not treat the two replies alike.
    EXPECT_EQ(*host.backend.call("main", "plugin:notification|is_permission_granted"), true);
    EXPECT_EQ(*host.backend.call("main", "plugin:notification|request_permission"), "granted");
}

TEST(Commands, OtherPermittedCommandsSayTheyAreNotSupported) {
    RunningHost host;
    for (const char* command : {"plugin:path|join", "plugin:event|emit", "plugin:menu|new", "plugin:updater|check",
                                "plugin:window|inner_size", "plugin:tray|new", "plugin:image|from_path",
                                "plugin:notification|cancel", "plugin:webview|internal_toggle_devtools"}) {
        auto result = host.backend.call("main", command);
        ASSERT_FALSE(result.ok()) << command;
        // The text differs from the "not allowed" of a permission refusal: main may send these
        // commands, but the host does not carry them out.
        EXPECT_EQ(result.error(), std::string(command) + " is not supported on this platform");
    }
}

TEST(Commands, TheEmbeddedBuildIsServedUnderTheHostScheme) {
    RunningHost host;
    auto page = host.backend.fetch("/privacy");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("data-page=\"privacy\""), std::string::npos);
    // There is no separate page for a meeting room, so the entry page is served with status 200
    // instead of a 404, and the route is left to that page.
    auto route = host.backend.fetch("/meetingroom/abc");
    EXPECT_EQ(route.status, 200);
    EXPECT_NE(route.body.find("data-page=\"entry\""), std::string::npos);
}

TEST(Commands, NavigationAwayFromTheSiteOpensTheBrowserInstead) {
    RunningHost host;
    EXPECT_EQ(host.backend.navigate("main", "https://accounts.example/login"), shell::NavigationDecision::open_externally);
    // The window stays where it was; the address went to the browser instead.
    EXPECT_EQ(host.main().url, "https://acme.quorvane.app/");
    EXPECT_EQ(host.backend.opened, (std::vector<std::string>{"https://accounts.example/login"}));
    EXPECT_EQ(host.backend.navigate("main", "https://acme.quorvane.app/chat"), shell::NavigationDecision::allow);
    EXPECT_EQ(host.main().url, "https://acme.quorvane.app/chat");
    // The third outcome: a file address is neither loaded nor handed on, which is why the list of
    // opened addresses still holds one entry below.
    EXPECT_EQ(host.backend.navigate("main", "file:///etc/passwd"), shell::NavigationDecision::block);
    EXPECT_EQ(host.backend.opened.size(), 1u);
    // Both requests name main, so the answer follows the address of the page that asks and not the
    // window label.
    EXPECT_TRUE(host.app->on_media_request("main", "https://acme.quorvane.app/meetingroom/a"));
    EXPECT_FALSE(host.app->on_media_request("main", "https://evil.example/"));
}

}  // namespace
}  // namespace qv::host
