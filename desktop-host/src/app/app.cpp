/*
 * Connects one shell::Backend to the installed handlers and plug-ins. App::run gives control to
 * the backend's loop, and the rest arrives as callbacks: on_ready opens the configured windows and
 * runs the setup handler, tray events are matched by tray id, and a page command passes the
 * permission check, then the plug-in of that name, then the reply. Navigation, media and
 * page-opened windows are judged by the same navigation_rules_, filled once in the constructor. A
 * failure during start is kept in setup_error_ until the loop ends.
 */
#include "app/app.h"

#include <exception>

#include "context/asset_resolver.h"
#include "context/permission_check.h"
#include "context/url.h"
#include "qv/log.h"

namespace qv::host {

Error unsupported_command(std::string_view plugin, std::string_view command) {
    return Error{"plugin:" + std::string(plugin) + "|" + std::string(command) + " is not supported on this platform"};
}

// --- WindowHandle -----------------------------------------------------------------------------

Status WindowHandle::request(Status (shell::Backend::*operation)(const std::string&)) const {
    // The window is looked up now but the operation runs later, so the lambda takes its own copy
    // of the label: the handle may be gone by then. The backend is held by reference and must
    // outlive its queue.
    shell::Backend& backend = app_->backend();
    if (!backend.has_window(label_)) return Error{"window \"" + label_ + "\" no longer exists"};
    // Queued, so requests made by a handler take effect after it returns, in the order made;
    // the outcome is not reported back.
    backend.post([&backend, operation, label = label_] { (void)(backend.*operation)(label); });
    return ok_status();
}

Status WindowHandle::show() const { return request(&shell::Backend::show); }
Status WindowHandle::hide() const { return request(&shell::Backend::hide); }
Status WindowHandle::unminimize() const { return request(&shell::Backend::unminimize); }
Status WindowHandle::set_focus() const { return request(&shell::Backend::focus); }
bool WindowHandle::is_visible() const { return app_->backend().is_visible(label_); }

// --- App --------------------------------------------------------------------------------------

App::App(GeneratedContext context, shell::Backend& backend, std::vector<std::unique_ptr<Plugin>> plugins,
         SetupHandler setup, WindowEventHandler window_events)
    : context_(std::move(context)),
      backend_(backend),
      plugins_(std::move(plugins)),
      setup_(std::move(setup)),
      window_events_(std::move(window_events)) {
    // The host's own scheme is matched by name, the web address by origin, so a path in web_url
    // plays no part. A web_url that does not parse adds no origin, which leaves only the local
    // scheme allowed.
    navigation_rules_.local_scheme = std::string(kLocalScheme);
    if (auto web = parse_url(context_.config.web_url)) navigation_rules_.origins.push_back(web->origin());
}

App::~App() = default;

Result<int> App::run(RunEventHandler run_events) {
    run_events_ = std::move(run_events);
    const int code = backend_.run();
    // A start failure wins over the exit status: on_ready asks for status 1, but the caller gets
    // the stored error instead of the number.
    if (setup_error_) return *setup_error_;
    return code;
}

std::optional<WindowHandle> App::get_window(std::string_view label) {
    std::string name(label);
    if (!backend_.has_window(name)) return std::nullopt;
    // The handle holds a label, not the window itself, so it may outlive the window; each request
    // looks the label up again.
    return WindowHandle(*this, std::move(name));
}

std::vector<WindowHandle> App::windows() {
    std::vector<WindowHandle> out;
    for (auto& label : backend_.window_labels()) out.emplace_back(*this, std::move(label));
    return out;
}

void App::exit(int code) { backend_.exit(code); }

Status App::add_tray(const shell::TraySpec& spec, MenuEventHandler on_menu, TrayEventHandler on_click) {
    if (trays_.count(spec.id) > 0 || backend_.has_tray(spec.id)) {
        return Error{"a tray icon \"" + spec.id + "\" already exists"};
    }
    if (auto created = backend_.create_tray(spec); !created) return created;
    // Handlers are stored only once the backend has made the icon, so a failed creation leaves no
    // entry behind and the same id can be tried again.
    trays_[spec.id] = TrayHandlers{std::move(on_menu), std::move(on_click)};
    return ok_status();
}

Status App::create_window(shell::WindowSpec spec, const std::string& base_url) {
    static constexpr std::string_view kLabelChars =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/:_";
    if (spec.label.empty() || spec.label.find_first_not_of(kLabelChars) != std::string::npos) {
        return Error{"invalid window label \"" + spec.label + "\""};
    }
    if (backend_.has_window(spec.label)) return Error{"a window labelled \"" + spec.label + "\" already exists"};
    // Only the origin of the page is kept: "/room/1" asked for by a page at "/a/b" becomes the
    // origin followed by "/room/1", not "/a/b/room/1". This must come before the origin check,
    // which needs a full address.
    if (!spec.url.empty() && spec.url.front() == '/') {
        auto base = parse_url(base_url);
        if (!base || !base->has_authority) return Error{"cannot resolve \"" + spec.url + "\" against the page"};
        spec.url = base->origin() + spec.url;
    }
    if (!is_configured_origin(navigation_rules_, spec.url)) {
        return Error{"windows may only show the configured site, not \"" + spec.url + "\""};
    }
    spec.icon = context_.default_window_icon;
    return backend_.create_window(spec);
}

// Returns null when no plug-in has the name. The first match is the only one, since Builder::build
// refuses duplicate names.
Plugin* App::find_plugin(std::string_view name) {
    for (auto& plugin : plugins_) {
        if (plugin->name() == name) return plugin.get();
    }
    return nullptr;
}

void App::on_ready() {
    // Windows are created before the setup handler runs, so that handler can already find them
    // with get_window.
    for (const WindowConfig& window : context_.config.windows) {
        auto created = backend_.create_window(shell::WindowSpec{.label = window.label,
                                                                .url = window.url,
                                                                .title = window.title,
                                                                .width = window.width,
                                                                .height = window.height,
                                                                .visible = window.visible,
                                                                .focus = window.focus,
                                                                .fullscreen = window.fullscreen,
                                                                .resizable = window.resizable,
                                                                .icon = context_.default_window_icon});
        // The first failure ends the start: later windows are not created, the setup handler is
        // not run and no ready event is sent.
        if (!created) {
            setup_error_ = Error{"error while building application: " + created.error()};
            backend_.exit(1);
            return;
        }
    }
    if (setup_) {
        if (auto status = setup_(*this); !status) {
            setup_error_ = Error{status.error()};
            backend_.exit(1);
            return;
        }
    }
    shell::RunEvent ready{.kind = shell::RunEventKind::ready, .has_visible_windows = false, .exit_code = 0};
    on_run_event(ready);
}

void App::on_window_event(shell::WindowEvent& event) {
    if (window_events_) window_events_(*this, event);
    // The handler above runs first, so it can still reach the page's resources. Dropping the table
    // here means a later window with the same label starts with an empty one.
    if (event.kind == shell::WindowEventKind::destroyed) resources_.erase(event.label);
}

void App::on_run_event(shell::RunEvent& event) {
    if (run_events_) run_events_(*this, event);
}

void App::on_tray_event(const shell::TrayEvent& event) {
    auto it = trays_.find(event.tray_id);
    // Events for an unknown tray, or one registered without a click handler, are dropped; calling
    // an empty std::function would throw.
    if (it != trays_.end() && it->second.on_click) it->second.on_click(*this, event);
}

void App::on_menu_event(const std::string& tray_id, const std::string& item_id) {
    auto it = trays_.find(tray_id);
    if (it != trays_.end() && it->second.on_menu) it->second.on_menu(*this, item_id);
}

void App::on_command(shell::CommandCall call, shell::CommandReply reply) {
    const Caller caller{call.window_label, call.webview_label, call.page_url};
    // The check comes before any plug-in lookup, so a refused command gets the refusal as its
    // answer even when no plug-in would handle it.
    if (auto allowed = check_permission(context_.permissions, kLocalScheme, caller, call.command, call.args);
        !allowed) {
        log::warn("command.refused", {{"command", call.command}, {"window", call.window_label}});
        reply(Error{allowed.error()});
        return;
    }
    // "plugin:<namespace>|<command>"; the table holds no other form, so the split cannot fail.
    const std::string_view id = call.command;
    // The prefix "plugin:" is 7 characters long. For "plugin:window|show" the bar is at 13, so the
    // namespace is the 6 characters from 7, "window", and the command starts at 14, "show". Both
    // are views into call.command and last only as long as it does.
    const auto bar = id.find('|');
    const std::string_view space = id.substr(7, bar - 7);
    const std::string_view command = id.substr(bar + 1);
    Plugin* plugin = find_plugin(space);
    if (plugin == nullptr) {
        reply(unsupported_command(space, command));
        return;
    }
    // The context refers to the strings inside call, so a plug-in must not keep it after invoke
    // returns.
    CallContext context{*this, call.window_label, call.page_url};
    Result<nlohmann::json> result = Error{"internal error"};
    try {
        result = plugin->invoke(command, call.args, context);
    } catch (const std::exception& e) {
        // Nothing may escape into the platform's C callbacks.
        result = Error{std::string(call.command) + " failed: " + e.what()};
    }
    reply(std::move(result));
}

shell::SchemeResponse App::on_scheme_request(const shell::SchemeRequest& request) {
    auto asset = assets::resolve(*context_.assets, request.path);
    if (!asset) return shell::SchemeResponse{404, "text/plain; charset=utf-8", "not found"};
    return shell::SchemeResponse{200, std::move(asset->content_type), std::move(asset->body)};
}

shell::NavigationDecision App::on_navigation(const std::string& label, const std::string& url, bool top_level,
                                             bool new_window) {
    // The decision goes back to the backend unchanged. A failed hand-over to the browser is only
    // logged and does not turn into permission to load the address in the window.
    const auto decision = decide_navigation(navigation_rules_, url, top_level, new_window);
    if (decision == shell::NavigationDecision::open_externally) {
        log::info("navigation.external", {{"window", label}, {"url", url}});
        if (auto opened = backend_.open_external(url); !opened) {
            log::warn("navigation.external_failed", {{"url", url}, {"error", opened.error()}});
        }
    } else if (decision == shell::NavigationDecision::block) {
        log::warn("navigation.blocked", {{"window", label}, {"url", url}});
    }
    return decision;
}

bool App::on_media_request(const std::string& label, const std::string& page_url) {
    // Only the page's address decides; the label is used for the log alone.
    const bool allowed = media_allowed(navigation_rules_, page_url);
    if (!allowed) log::warn("media.denied", {{"window", label}, {"page", page_url}});
    return allowed;
}

}  // namespace qv::host
