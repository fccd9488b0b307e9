/*
 * Windows and trays are kept as map entries: backend calls edit them, and the methods that play
 * the user call the sink and let its handlers call back in. configure() has to come before run()
 * or any simulated input, because both go through the stored sink pointer, which starts out null.
 * Work handed to post() waits in a queue until drain(). run(), page calls, closes, tray and menu
 * input and reopen() drain before they return, so a test sees the settled state, while fetch() and
 * navigate() leave the queue alone.
 */
#include "shell/test/fake_backend.h"

namespace qv::host::shell {

void FakeBackend::configure(EventSink& sink, const std::string& id, const std::string& name,
                            const std::string& local_scheme) {
    sink_ = &sink;
    application_id = id;
    display_name = name;
    scheme = local_scheme;
}

// Returns as soon as the queue is empty instead of looping. Clearing the exit code first keeps a
// value from an earlier run out of this result: if nothing calls exit() during start-up the answer
// is -1, and after exit(0) it is 0.
int FakeBackend::run() {
    exit_code.reset();
    sink_->on_ready();
    drain();
    return exit_code.value_or(kStillRunning);
}

void FakeBackend::exit(int code) {
    // The first code wins: exit(3) followed by exit(0) leaves 3. Tasks already queued still run,
    // as drain() does not look at the code.
    if (!exit_code) exit_code = code;
}

void FakeBackend::drain() {
    while (!tasks_.empty()) {
        // The task leaves the queue before it runs. It may call something that drains again, and
        // that inner drain() would run it a second time if it were still at the front.
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
    }
}

Status FakeBackend::record(const std::string& operation, const std::string& label) {
    // Logged before the checks, so a refused request shows up in the list too. A missing window is
    // reported ahead of an injected failure.
    requests.push_back(operation + " " + label);
    if (windows.count(label) == 0) return Error{"no window " + label};
    if (failing.count(operation) > 0) return Error{operation + " failed"};
    return ok_status();
}

Status FakeBackend::create_window(const WindowSpec& spec) {
    // Does not go through record(), which insists that the window exists. Here an injected failure
    // comes first, then the duplicate check, and neither leaves an entry in the map.
    requests.push_back("create " + spec.label);
    if (failing.count("create") > 0) return Error{"create failed"};
    if (windows.count(spec.label) > 0) return Error{"duplicate window " + spec.label};
    Window& window = windows[spec.label];
    // The spec stays as requested, while the fields copied from it below change with later calls.
    window.spec = spec;
    window.url = spec.url;
    window.visible = spec.visible;
    window.focused = spec.focus;
    return ok_status();
}

std::vector<std::string> FakeBackend::window_labels() const {
    std::vector<std::string> labels;
    // Map order, so labels come out sorted rather than in order of creation.
    for (const auto& [label, window] : windows) labels.push_back(label);
    return labels;
}

bool FakeBackend::is_visible(const std::string& label) const {
    auto it = windows.find(label);
    // A minimized window counts as not visible although its flag stays true, so unminimize() alone
    // brings it back without a show().
    return it != windows.end() && it->second.visible && !it->second.minimized;
}

std::string FakeBackend::page_url(const std::string& label) const {
    auto it = windows.find(label);
    return it == windows.end() ? std::string() : it->second.url;
}

Status FakeBackend::show(const std::string& label) {
    auto status = record("show", label);
    // The subscript cannot add a window here, because a good status means record() found the
    // label.
    if (status) windows[label].visible = true;
    return status;
}

Status FakeBackend::hide(const std::string& label) {
    auto status = record("hide", label);
    if (status) {
        windows[label].visible = false;
        // Hiding drops the focus, and a later show() does not give it back.
        windows[label].focused = false;
    }
    return status;
}

Status FakeBackend::unminimize(const std::string& label) {
    auto status = record("unminimize", label);
    if (status) windows[label].minimized = false;
    return status;
}

Status FakeBackend::focus(const std::string& label) {
    auto status = record("focus", label);
    if (status) {
        // Walks over every window so that the one named is the only one left with focus.
        for (auto& [name, window] : windows) window.focused = name == label;
    }
    return status;
}

Status FakeBackend::emit(const std::string& label, const std::string& event, const nlohmann::json& payload) {
    auto it = windows.find(label);
    if (it == windows.end()) return Error{"no window " + label};
    it->second.events.emplace_back(event, payload);
    return ok_status();
}

Status FakeBackend::create_tray(const TraySpec& spec) {
    requests.push_back("tray " + spec.id);
    if (failing.count("tray") > 0) return Error{"tray failed"};
    // Creating a tray again under the same id reuses its entry: spec, icon and tooltip are
    // replaced, but the update count carries on.
    Tray& tray = trays[spec.id];
    tray.spec = spec;
    tray.icon = spec.icon;
    tray.tooltip = spec.tooltip;
    return ok_status();
}

Status FakeBackend::set_tray_icon(const std::string& id, const Image& icon) {
    auto it = trays.find(id);
    if (it == trays.end()) return Error{"no tray " + id};
    it->second.icon = icon;
    // Counts each call, even with an identical image. The icon given at creation is not counted.
    ++it->second.icon_updates;
    return ok_status();
}

Status FakeBackend::set_tray_tooltip(const std::string& id, const std::optional<std::string>& tooltip) {
    auto it = trays.find(id);
    if (it == trays.end()) return Error{"no tray " + id};
    it->second.tooltip = tooltip;
    return ok_status();
}

Status FakeBackend::set_badge_count(const std::string& label, std::optional<std::int64_t> count) {
    auto it = windows.find(label);
    if (it == windows.end()) return Error{"no window " + label};
    it->second.badge = count;
    return ok_status();
}

Status FakeBackend::set_overlay_icon(const std::string& label, const std::optional<Image>& icon) {
    auto it = windows.find(label);
    if (it == windows.end()) return Error{"no window " + label};
    it->second.overlay = icon;
    return ok_status();
}

Status FakeBackend::show_notification(const NotificationSpec& notification) {
    notifications.push_back(notification);
    return ok_status();
}

Status FakeBackend::open_external(const std::string& url) {
    opened.push_back(url);
    return ok_status();
}

bool FakeBackend::request_close(const std::string& label) {
    WindowEvent event{.label = label, .kind = WindowEventKind::close_requested};
    sink_->on_window_event(event);
    if (!event.close_prevented) {
        // Removed before the destroyed event goes out, so a handler that asks has_window() already
        // gets false.
        windows.erase(label);
        destroyed.push_back(label);
        WindowEvent gone{.label = label, .kind = WindowEventKind::destroyed};
        sink_->on_window_event(gone);
    }
    drain();
    return event.close_prevented;
}

void FakeBackend::minimize(const std::string& label) {
    // at() throws for an unknown label, so a mistyped one stops the test instead of adding a
    // window.
    windows.at(label).minimized = true;
    windows.at(label).focused = false;
}

void FakeBackend::blur(const std::string& label) { windows.at(label).focused = false; }

void FakeBackend::click_tray(const std::string& id, MouseButton button, MouseButtonState state, TrayEventKind kind) {
    sink_->on_tray_event(TrayEvent{.tray_id = id, .kind = kind, .button = button, .state = state});
    drain();
}

void FakeBackend::choose_menu_item(const std::string& tray_id, const std::string& item_id) {
    sink_->on_menu_event(tray_id, item_id);
    drain();
}

void FakeBackend::reopen() {
    bool any_visible = false;
    // Uses is_visible(), so an application whose only window is minimized reports no visible
    // windows.
    for (const auto& [label, window] : windows) any_visible = any_visible || is_visible(label);
    RunEvent event{.kind = RunEventKind::reopen, .has_visible_windows = any_visible, .exit_code = 0};
    sink_->on_run_event(event);
    drain();
}

Result<nlohmann::json> FakeBackend::call(const std::string& label, const std::string& command,
                                         const nlohmann::json& args) {
    return call_from(label, page_url(label), command, args);
}

Result<nlohmann::json> FakeBackend::call_from(const std::string& label, const std::string& url,
                                              const std::string& command, const nlohmann::json& args) {
    // The outer optional tells a missing reply from one that carries an error. The callback writes
    // to this local, so the reply has to arrive before drain() returns.
    std::optional<Result<nlohmann::json>> answer;
    sink_->on_command(CommandCall{label, label, url, command, args},
                      [&answer](Result<nlohmann::json> result) { answer.emplace(std::move(result)); });
    drain();
    if (!answer) return Error{"no reply"};
    return std::move(*answer);
}

SchemeResponse FakeBackend::fetch(const std::string& path) {
    return sink_->on_scheme_request(SchemeRequest{scheme + "://localhost" + path, path});
}

NavigationDecision FakeBackend::navigate(const std::string& label, const std::string& url, bool top_level,
                                         bool new_window) {
    const auto decision = sink_->on_navigation(label, url, top_level, new_window);
    // Subframe and new-window navigations leave the window's address as it was, even when allowed.
    if (decision == NavigationDecision::allow && top_level && !new_window) windows.at(label).url = url;
    return decision;
}

}  // namespace qv::host::shell
