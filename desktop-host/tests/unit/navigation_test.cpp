/*
 * Pins down what decide_navigation and media_allowed answer for a host configured with one web
 * origin and one local scheme. The first three tests each cover one kind of request, told apart by
 * the two trailing flags: top-level page (true, false), frame (false, false) and new window
 * (false, true). The last test asks which page addresses may use the camera and microphone. The
 * rules are constant and shared, so the tests don't depend on their order.
 */
#include <gtest/gtest.h>

#include "app/navigation_policy.h"

namespace qv::host {
namespace {

using shell::NavigationDecision;

const NavigationRules kRules{{"https://acme.quorvane.app"}, "quorvane"};

TEST(Navigation, TopLevelPagesStayOnTheConfiguredOrigins) {
    struct Case {
        const char* url;
        NavigationDecision decision;
    };
    const Case cases[] = {
        {"https://acme.quorvane.app/", NavigationDecision::allow},
        {"https://acme.quorvane.app/meetingroom/abc", NavigationDecision::allow},
        {"quorvane://localhost/index.html", NavigationDecision::allow},
        {"about:blank", NavigationDecision::allow},
        {"https://other.quorvane.app/", NavigationDecision::open_externally},
        {"https://accounts.example/oauth", NavigationDecision::open_externally},
        {"http://acme.quorvane.app/", NavigationDecision::open_externally},
        {"mailto:team@acme.example", NavigationDecision::open_externally},
        {"tel:+15550100", NavigationDecision::open_externally},
        {"file:///etc/passwd", NavigationDecision::block},
        {"data:text/html,<p>hi</p>", NavigationDecision::block},
        {"ssh://server", NavigationDecision::block},
        {"not a url", NavigationDecision::block},
    };
    for (const auto& c : cases) EXPECT_EQ(decide_navigation(kRules, c.url, true, false), c.decision) << c.url;
}

TEST(Navigation, FramesLoadWebContentButHandNothingElseToOtherPrograms) {
    // At top level a foreign https page goes to the external browser; inside a frame it loads in
    // place.
    EXPECT_EQ(decide_navigation(kRules, "https://video.example/embed/1", false, false), NavigationDecision::allow);
    EXPECT_EQ(decide_navigation(kRules, "about:srcdoc", false, false), NavigationDecision::allow);
    EXPECT_EQ(decide_navigation(kRules, "blob:https://acme.quorvane.app/1", false, false), NavigationDecision::allow);
    EXPECT_EQ(decide_navigation(kRules, "mailto:a@b.c", false, false), NavigationDecision::open_externally);
    EXPECT_EQ(decide_navigation(kRules, "file:///etc/passwd", false, false), NavigationDecision::block);
}

TEST(Navigation, NewWindowsNeverOpenInTheHost) {
    // Even the configured origin leaves the host here, so the new-window flag outranks the origin
    // check.
    EXPECT_EQ(decide_navigation(kRules, "https://acme.quorvane.app/popout", false, true),
              NavigationDecision::open_externally);
    EXPECT_EQ(decide_navigation(kRules, "https://help.example/", false, true), NavigationDecision::open_externally);
    EXPECT_EQ(decide_navigation(kRules, "", false, true), NavigationDecision::block);
    // Allowed as a top-level page, but a new window has nothing to hand to another program.
    EXPECT_EQ(decide_navigation(kRules, "about:blank", false, true), NavigationDecision::block);
    EXPECT_EQ(decide_navigation(kRules, "file:///tmp/x", false, true), NavigationDecision::block);
}

TEST(Navigation, CameraAndMicrophoneOnlyForConfiguredOrigins) {
    EXPECT_TRUE(media_allowed(kRules, "https://acme.quorvane.app/meetingroom/abc"));
    EXPECT_TRUE(media_allowed(kRules, "quorvane://localhost/meetingroom/abc"));
    EXPECT_FALSE(media_allowed(kRules, "https://evil.example/"));
    // A plain prefix comparison would accept this address, because the configured origin is its
    // beginning.
    EXPECT_FALSE(media_allowed(kRules, "https://acme.quorvane.app.evil.example/"));
    EXPECT_FALSE(media_allowed(kRules, ""));
}

}  // namespace
}  // namespace qv::host
