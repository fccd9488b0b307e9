/*
 * Follows the host from start-up to exit on the fake backend: plug-in registration, window and
 * tray creation, closing, revealing and quitting. The backend keeps a log of requests in the order
 * they were sent, and most checks compare that log as well as the resulting window state. Tests
 * therefore clear the log after their preparation steps, so that it holds just the reaction under
 * test.
 */
#include <gtest/gtest.h>

#include "commands/notification_script.h"
#include "unit/test_support.h"

namespace qv::host {
namespace {

using shell::FakeBackend;
using shell::MouseButton;
using shell::MouseButtonState;
using shell::TrayEventKind;
using testing::RunningHost;

// The full log of one reveal, in order. The three requests are sent whatever state the window is
// in, so the same list fits a hidden, a minimized and a covered window.
const std::vector<std::string> kReveal = {"unminimize main", "show main", "focus main"};

TEST(StartUp, RegistersPluginsInOrderThenBuildsWindowsAndTray) {
    Builder builder;
    builder.plugin(commands::make_updater_plugin())
        .plugin(commands::make_shell_plugin())
        .plugin(commands::make_opener_plugin())
        .plugin(commands::make_notification_plugin());
    EXPECT_EQ(builder.plugin_names(), (std::vector<std::string>{"updater", "shell", "opener", "notification"}));

    std::vector<std::string> order;
    FakeBackend backend;
    builder.setup([&](App& app) {
        // One window is already known at this point, so setup code can look up main.
        order.push_back("setup with windows: " + std::to_string(app.windows().size()));
        return lifecycle::setup(app);
    });
    auto app = builder.build(testing::team_context(), backend);
    ASSERT_TRUE(app.ok()) << app.error();
    EXPECT_EQ(backend.application_id, "app.quorvane.desktop");
    EXPECT_EQ(backend.display_name, "Quorvane");
    EXPECT_EQ(backend.scheme, "quorvane");
    // Only the notification plug-in brings a page script.
    EXPECT_EQ(backend.page_scripts, (std::vector<std::string>{commands::notification_script(true)}));
    // Building hands over names, scheme and page scripts, but creates no window or tray.
    EXPECT_TRUE(backend.requests.empty());  // nothing opens before the loop runs

    auto status = (*app)->run([&](App&, shell::RunEvent& event) {
        if (event.kind == shell::RunEventKind::ready) order.push_back("ready");
    });
    ASSERT_TRUE(status.ok());
    // No one has asked to exit, so run returns this marker and not a real exit code.
    EXPECT_EQ(*status, FakeBackend::kStillRunning);
    // The window comes before the tray because the tray is created by setup, which runs once main
    // exists.
    EXPECT_EQ(backend.requests, (std::vector<std::string>{"create main", "tray main-tray"}));
    EXPECT_EQ(order, (std::vector<std::string>{"setup with windows: 1", "ready"}));
}

TEST(StartUp, OpensTheMainWindowOnTheWorkspaceAddress) {
    RunningHost host;
    const auto& spec = host.main().spec;
    EXPECT_EQ(spec.url, "https://acme.quorvane.app/");
    EXPECT_EQ(spec.title, "Quorvane");
    EXPECT_EQ(spec.width, 1600);
    EXPECT_EQ(spec.height, 900);
    EXPECT_FALSE(spec.fullscreen);
    EXPECT_TRUE(host.main().visible);
}

TEST(StartUp, TheTrayCarriesTheDefaultIconTooltipAndTwoItemMenu) {
    RunningHost host;
    const auto& tray = host.backend.trays.at("main-tray");
    EXPECT_EQ(tray.spec.icon, default_window_icon());
    EXPECT_EQ(tray.spec.icon.rgba.size(), 4096u);
    EXPECT_EQ(tray.spec.tooltip, "Quorvane");
    // The menu must not open on a left click, since that click is what reveals main.
    EXPECT_FALSE(tray.spec.menu_on_left_click);
    ASSERT_EQ(tray.spec.menu.size(), 2u);
    EXPECT_EQ(tray.spec.menu[0].id, "show");
    EXPECT_EQ(tray.spec.menu[0].text, "Show Quorvane");
    EXPECT_EQ(tray.spec.menu[1].id, "quit");
    EXPECT_EQ(tray.spec.menu[1].text, "Quit");
    for (const auto& item : tray.spec.menu) {
        EXPECT_TRUE(item.enabled);
        EXPECT_FALSE(item.accelerator.has_value());
    }
}

TEST(StartUp, ATrayFailureFailsSetupAndEndsTheLoop) {
    FakeBackend backend;
    // The fake fails requests by the first word of their name, here the creation of the tray.
    backend.failing.insert("tray");
    Builder builder;
    builder.setup(lifecycle::setup);
    auto app = builder.build(testing::team_context(), backend);
    // Building still succeeds, because the tray is not requested until the loop runs. The failure
    // comes back from run.
    ASSERT_TRUE(app.ok());
    auto status = (*app)->run(lifecycle::on_run_event);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "tray failed");
    EXPECT_EQ(backend.exit_code, 1);
}

TEST(StartUp, AMainWindowThatCannotOpenFailsTheBuild) {
    FakeBackend backend;
    backend.failing.insert("create");
    Builder builder;
    // No setup function is registered, so the error below can come from the window alone.
    auto app = builder.build(testing::team_context(), backend);
    ASSERT_TRUE(app.ok());
    auto status = (*app)->run(lifecycle::on_run_event);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find("error while building application"), std::string::npos);
}

TEST(Lifecycle, ClosingMainHidesItAndKeepsThePage) {
    RunningHost host;
    // True means the close was held back and the window lives on. For a meeting window the same
    // call returns false and the window is destroyed.
    EXPECT_TRUE(host.backend.request_close("main"));
    EXPECT_FALSE(host.main().visible);
    EXPECT_EQ(host.backend.requests, (std::vector<std::string>{"hide main"}));
    EXPECT_TRUE(host.backend.destroyed.empty());

    host.backend.click_tray("main-tray", MouseButton::left, MouseButtonState::up);
    EXPECT_TRUE(host.main().visible);
    EXPECT_TRUE(host.main().focused);
    // Same window, never re-created, so the page was not reloaded.
    EXPECT_EQ(std::count(host.backend.requests.begin(), host.backend.requests.end(), "create main"), 0);
    // The address is unchanged after hiding and revealing, so someone returning to main finds the
    // page as it was left.
    EXPECT_EQ(host.main().url, "https://acme.quorvane.app/");
}

TEST(Lifecycle, ClosingAMeetingWindowReallyClosesItAndLeavesMainAlone) {
    RunningHost host;
    ASSERT_TRUE(host.backend.call("main", "plugin:webview|create_webview_window",
                                  {{"options", {{"label", "meeting-abc"}, {"url", "/meetingroom/abc"}}}}).ok());
    // Removes the entry for creating the meeting window; after this, any request would be one that
    // the close caused.
    host.backend.requests.clear();
    EXPECT_FALSE(host.backend.request_close("meeting-abc"));
    EXPECT_EQ(host.backend.windows.count("meeting-abc"), 0u);
    EXPECT_EQ(host.backend.destroyed, (std::vector<std::string>{"meeting-abc"}));
    EXPECT_TRUE(host.main().visible);
    EXPECT_TRUE(host.backend.requests.empty());
}

TEST(Lifecycle, OnlyAReleasedLeftClickOnTheTrayRevealsMain) {
    struct Click {
        MouseButton button;
        MouseButtonState state;
        TrayEventKind kind;
        bool reveals;
    };
    // The first row is the one that reveals. The next four change the button or its state, and the
    // last four keep a released left button but change the kind of event.
    const Click clicks[] = {
        {MouseButton::left, MouseButtonState::up, TrayEventKind::click, true},
        {MouseButton::left, MouseButtonState::down, TrayEventKind::click, false},
        {MouseButton::right, MouseButtonState::up, TrayEventKind::click, false},
        {MouseButton::right, MouseButtonState::down, TrayEventKind::click, false},
        {MouseButton::middle, MouseButtonState::up, TrayEventKind::click, false},
        {MouseButton::left, MouseButtonState::up, TrayEventKind::double_click, false},
        {MouseButton::left, MouseButtonState::up, TrayEventKind::enter, false},
        {MouseButton::left, MouseButtonState::up, TrayEventKind::move, false},
        {MouseButton::left, MouseButtonState::up, TrayEventKind::leave, false},
    };
    for (const auto& click : clicks) {
        // A new host for each row, because a reveal changes the window and would spoil the rows
        // after it.
        RunningHost host;
        // Main must be hidden first, or its visibility would not tell a reveal from no reaction.
        host.backend.request_close("main");
        host.backend.requests.clear();
        host.backend.click_tray("main-tray", click.button, click.state, click.kind);
        EXPECT_EQ(host.main().visible, click.reveals);
        EXPECT_EQ(host.backend.requests, click.reveals ? kReveal : std::vector<std::string>{});
    }
}

TEST(Lifecycle, TrayLeftClickRestoresAMinimizedMainAndFocusesOneBehindOthers) {
    RunningHost host;
    host.backend.minimize("main");
    host.backend.click_tray("main-tray", MouseButton::left, MouseButtonState::up);
    EXPECT_FALSE(host.main().minimized);
    EXPECT_TRUE(host.main().visible);
    EXPECT_TRUE(host.main().focused);

    // Main is now visible but without focus. The menu item still sends all three requests, though
    // just the focus has something to change.
    host.backend.blur("main");
    host.backend.requests.clear();
    host.backend.choose_menu_item("main-tray", "show");
    EXPECT_EQ(host.backend.requests, kReveal);
    EXPECT_TRUE(host.main().focused);
}

TEST(Lifecycle, RevealSendsEveryRequestEvenWhenOneFails) {
    RunningHost host;
    host.backend.request_close("main");
    host.backend.requests.clear();
    // The first two of the three requests fail, so reaching the focus request shows that a failure
    // does not cut the sequence short.
    host.backend.failing = {"unminimize", "show"};
    host.backend.click_tray("main-tray", MouseButton::left, MouseButtonState::up);
    EXPECT_EQ(host.backend.requests, kReveal);
    EXPECT_TRUE(host.main().focused);
}

TEST(Lifecycle, WindowRequestsTakeEffectAfterTheHandlerReturns) {
    RunningHost host;
    host.backend.request_close("main");
    // Starts as true so that the false expected below can come only from reading the window after
    // show() was called.
    bool visible_inside_handler = true;
    host.app->get_window("main")->show();
    visible_inside_handler = host.main().visible;
    // show() merely queues the request; the window changes when the queue is drained. Code that
    // reads the state right after a request still sees the old one.
    host.backend.drain();
    EXPECT_FALSE(visible_inside_handler);
    EXPECT_TRUE(host.main().visible);
}

TEST(Lifecycle, TrayMenuShowQuitAndUnknownItems) {
    RunningHost host;
    host.backend.request_close("main");
    host.backend.requests.clear();
    // An id that the menu does not have must neither touch the window nor end the program.
    host.backend.choose_menu_item("main-tray", "other");
    EXPECT_TRUE(host.backend.requests.empty());
    EXPECT_FALSE(host.backend.exit_code.has_value());

    host.backend.choose_menu_item("main-tray", "show");
    EXPECT_EQ(host.backend.requests, kReveal);
    EXPECT_TRUE(host.main().visible);

    // A second window is open on purpose: quitting has to end the program even so, unlike closing
    // main, which just hides it.
    ASSERT_TRUE(host.backend.call("main", "plugin:webview|create_webview_window",
                                  {{"options", {{"label", "meeting-abc"}, {"url", "/meetingroom/abc"}}}}).ok());
    host.backend.choose_menu_item("main-tray", "quit");
    EXPECT_EQ(host.backend.exit_code, 0);
}

TEST(Lifecycle, ReopenRevealsMainOnlyWhenNothingIsVisible) {
    RunningHost host;
    host.backend.request_close("main");
    host.backend.requests.clear();
    host.backend.reopen();
    EXPECT_EQ(host.backend.requests, kReveal);
    EXPECT_TRUE(host.main().visible);

    // A visible meeting window keeps a dock click from touching the hidden main window...
    ASSERT_TRUE(host.backend.call("main", "plugin:webview|create_webview_window",
                                  {{"options", {{"label", "meeting-abc"}, {"url", "/meetingroom/abc"}}}}).ok());
    host.backend.request_close("main");
    host.backend.requests.clear();
    host.backend.reopen();
    // One visible window of any kind is enough to make reopen do nothing, so main stays hidden.
    EXPECT_TRUE(host.backend.requests.empty());
    EXPECT_FALSE(host.main().visible);
    // ...while the tray still reveals it.
    host.backend.click_tray("main-tray", MouseButton::left, MouseButtonState::up);
    EXPECT_TRUE(host.main().visible);
}

TEST(Lifecycle, HandlersDoNothingWithoutAMainWindow) {
    auto context = testing::team_context();
    // Emptied after the context was built, so the host starts with a tray but no windows.
    context.config.windows.clear();
    RunningHost host(std::move(context));
    host.backend.click_tray("main-tray", MouseButton::left, MouseButtonState::up);
    host.backend.choose_menu_item("main-tray", "show");
    host.backend.reopen();
    // The click, the menu item and reopen all look for main, find none and send no request, nor do
    // they create the window.
    EXPECT_TRUE(host.backend.requests.empty());
    EXPECT_TRUE(host.backend.windows.empty());
}

}  // namespace
}  // namespace qv::host
