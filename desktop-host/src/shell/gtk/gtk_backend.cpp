/*
 * Runs the desktop side of the application on GTK and WebKitGTK and reports back through one
 * EventSink. configure() must come first: it stores the sink and creates the GtkApplication. run()
 * then leads through the startup signal, which sets up WebKit and the desktop services, to the
 * first activation, which sets ready_ and calls on_ready(); windows can be created from then on.
 * Windows and trays are kept in maps by name, and most calls look up their target there and fail
 * if it is absent. Work that must wait for the current event goes through post().
 */
#include "shell/gtk/gtk_backend.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "qv/log.h"
#include "shell/gtk/bridge_scripts.h"
#include "shell/gtk/desktop_services.h"
#include "shell/gtk/tray_indicator.h"

namespace qv::host::shell::gtk {

// GLib calls plain functions with a data pointer, so each of these casts that pointer back to the
// backend it was registered with. The backend must therefore outlive its signal connections and
// its idle source.
struct GtkBackendSignals {
    static void on_startup(GApplication* /*application*/, gpointer data) {
        static_cast<GtkBackend*>(data)->start_services();
    }
    static void on_activate(GApplication* /*application*/, gpointer data) {
        static_cast<GtkBackend*>(data)->on_activate();
    }
    static gboolean on_tasks(gpointer data) {
        static_cast<GtkBackend*>(data)->run_tasks();
        // Removes the idle source after one run; run_tasks() has cleared tasks_source_ by then, so
        // a later post() adds a new one.
        return G_SOURCE_REMOVE;
    }
    static void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<GtkBackend*>(data);
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        const char* path = webkit_uri_scheme_request_get_path(request);
        // Null strings from WebKit become empty ones, because a std::string cannot be built from a
        // null pointer.
        SchemeResponse answer =
            self->sink_->on_scheme_request(SchemeRequest{uri != nullptr ? uri : "", path != nullptr ? path : ""});
        // The body moves to the heap because WebKit may read the stream after this function has
        // returned. GBytes points into the string without copying it, and the free function
        // deletes the string when the last reference goes.
        auto* body = new std::string(std::move(answer.body));
        GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                                   [](gpointer p) { delete static_cast<std::string*>(p); }, body);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
        webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
        webkit_uri_scheme_request_finish_with_response(request, response);
        // These three calls drop only the local references; the request holds what it still needs
        // to send the answer.
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }
};

GtkBackend::GtkBackend() = default;

// Windows, trays and services go first, while the application object still exists. A pending idle
// source has to be removed as well, or it would later call into a destroyed backend; tasks still
// queued are dropped without being run.
GtkBackend::~GtkBackend() {
    teardown();
    if (tasks_source_ != 0) g_source_remove(tasks_source_);
    if (application_ != nullptr) g_object_unref(application_);
}

void GtkBackend::configure(EventSink& sink, const std::string& application_id, const std::string& display_name,
                           const std::string& scheme) {
    sink_ = &sink;
    g_set_application_name(display_name.c_str());
    application_id_ = application_id;
    scheme_ = scheme;
    // GApplication accepts only well-formed ids. With a null id the application still starts, but
    // without the single-instance behaviour, so a second launch does not reach the first.
    const bool valid = g_application_id_is_valid(application_id.c_str()) != FALSE;
    if (!valid) log::warn("host.invalid_application_id", {{"id", application_id}});
    application_ = gtk_application_new(valid ? application_id.c_str() : nullptr, static_cast<GApplicationFlags>(0));
    g_signal_connect(application_, "startup", G_CALLBACK(GtkBackendSignals::on_startup), this);
    g_signal_connect(application_, "activate", G_CALLBACK(GtkBackendSignals::on_activate), this);
}

int GtkBackend::run() {
    // Without configure() there is no application to run, and the result is status 1.
    if (application_ == nullptr || sink_ == nullptr) return 1;
    const int status = g_application_run(G_APPLICATION(application_), 0, nullptr);
    // Windows and trays are destroyed here, as soon as the loop has ended, and not left to the
    // destructor. The destructor's own call then does nothing.
    teardown();
    // Not ready means this process only asked the running instance to reopen.
    return ready_ ? exit_code_ : status;
}

// GApplication emits startup only in the primary instance, before the first activation, so a
// second launch that hands over to a running one creates none of this.
void GtkBackend::start_services() {
    WebKitWebContext* context = webkit_web_context_get_default();
    // The scheme has to be registered before a window loads its first page from it, which holds
    // because windows are refused until ready_ is set.
    webkit_web_context_register_uri_scheme(context, scheme_.c_str(), GtkBackendSignals::on_scheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme_.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme_.c_str());

    // Sessions survive restarts: the web view keeps no cookies on disk unless told where.
    const std::string folder = std::string(g_get_user_data_dir()) + "/" + application_id_;
    // Mode 0700 keeps a newly created folder private to the user. If the folder cannot be made,
    // start-up goes on and cookies are simply not stored on disk.
    if (g_mkdir_with_parents(folder.c_str(), 0700) == 0) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        WebKitCookieManager* cookies =
            webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context));
        G_GNUC_END_IGNORE_DEPRECATIONS
        webkit_cookie_manager_set_persistent_storage(cookies, (folder + "/cookies.sqlite").c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    services_ = std::make_unique<DesktopServices>(g_get_application_name() != nullptr ? g_get_application_name()
                                                                                        : application_id_,
                                                  application_id_);
    // Hidden windows must not end the process; only exit() does.
    g_application_hold(G_APPLICATION(application_));
}

// The first activation is the start of the application; each later one means that it was launched
// again, and is passed on as a reopen event. ready_ is set before on_ready() runs because
// create_window() checks it and the sink may create windows from there.
void GtkBackend::on_activate() {
    if (!ready_) {
        ready_ = true;
        sink_->on_ready();
        return;
    }
    bool any_visible = false;
    // A minimized window does not count, so a reopen with only minimized windows reports
    // has_visible_windows as false.
    for (const auto& [label, window] : windows_) any_visible = any_visible || (window->visible() && !window->minimized());
    RunEvent event{.kind = RunEventKind::reopen, .has_visible_windows = any_visible, .exit_code = 0};
    sink_->on_run_event(event);
}

// Only the first call counts: after exit(3), a later exit(0) changes nothing and run() returns 3.
// The code is stored before quitting because run() reads it once the loop has ended.
void GtkBackend::exit(int code) {
    if (quitting_) return;
    quitting_ = true;
    exit_code_ = code;
    if (application_ == nullptr) return;
    // Pairs with the hold taken in start_services(); ready_ being set proves that startup has
    // already run.
    if (ready_) g_application_release(G_APPLICATION(application_));
    g_application_quit(G_APPLICATION(application_));
}

// One idle source serves the whole queue: a non-zero tasks_source_ means that a run is already
// scheduled and will pick this task up too. Both members change only under the lock, so two
// threads posting together cannot add two sources.
void GtkBackend::post(std::function<void()> task) {
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
    if (tasks_source_ == 0) tasks_source_ = g_idle_add(GtkBackendSignals::on_tasks, this);
}

void GtkBackend::run_tasks() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(tasks_mutex_);
        // The queue is emptied in one swap and the tasks run without the lock, since a task that
        // calls post() would otherwise deadlock. If the batch is A and B and A posts C, B still
        // runs next and C waits for a new idle run.
        batch.swap(tasks_);
        tasks_source_ = 0;
    }
    for (auto& task : batch) task();
}

// The flag is set before the maps are cleared because destroying a window can lead back into
// window_destroyed(), which must then neither call the sink nor post a task. It is not reset, so
// the backend cannot be run a second time.
void GtkBackend::teardown() {
    if (tearing_down_) return;
    tearing_down_ = true;
    trays_.clear();
    windows_.clear();
    services_.reset();
}

// A destroyed window stays in the map until its posted clean-up runs. Treating it as absent here
// makes the calls by label fail for it instead of using a dead widget.
WebWindow* GtkBackend::find(const std::string& label) const {
    auto it = windows_.find(label);
    return it == windows_.end() || it->second->destroyed() ? nullptr : it->second.get();
}

Status GtkBackend::create_window(const WindowSpec& spec) {
    if (!ready_) return Error{"windows can only be created once the event loop runs"};
    // Looks at the map itself rather than find(), so a label becomes free only after the clean-up
    // task has erased the destroyed window.
    if (windows_.count(spec.label) > 0) return Error{"a window labelled \"" + spec.label + "\" already exists"};
    auto window = std::make_unique<WebWindow>(static_cast<WindowHost&>(*this), spec, page_scripts_);
    // Ties the window to the application; the hold from start_services() keeps the loop alive even
    // after the last window is gone.
    gtk_application_add_window(application_, window->window());
    windows_[spec.label] = std::move(window);
    return ok_status();
}

std::vector<std::string> GtkBackend::window_labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) {
        // Leaves out windows that still wait for their clean-up, in line with find().
        if (!window->destroyed()) labels.push_back(label);
    }
    return labels;
}

bool GtkBackend::is_visible(const std::string& label) const {
    const WebWindow* window = find(label);
    return window != nullptr && window->visible() && !window->minimized();
}

std::string GtkBackend::page_url(const std::string& label) const {
    const WebWindow* window = find(label);
    return window != nullptr ? window->uri() : std::string();
}

namespace {

// Shared body of the calls that need nothing but a window. The operation is a member function
// pointer, and a null window gives an error before it is used. The operations return nothing, so
// success means that the window was found and asked.
Status with_window(WebWindow* window, const std::string& label, void (WebWindow::*operation)()) {
    if (window == nullptr) return Error{"no window labelled \"" + label + "\""};
    (window->*operation)();
    return ok_status();
}

}  // namespace

Status GtkBackend::show(const std::string& label) { return with_window(find(label), label, &WebWindow::show); }
Status GtkBackend::hide(const std::string& label) { return with_window(find(label), label, &WebWindow::hide); }
Status GtkBackend::unminimize(const std::string& label) {
    return with_window(find(label), label, &WebWindow::unminimize);
}
Status GtkBackend::focus(const std::string& label) { return with_window(find(label), label, &WebWindow::focus); }
Status GtkBackend::request_close(const std::string& label) {
    return with_window(find(label), label, &WebWindow::request_close);
}

Status GtkBackend::emit(const std::string& label, const std::string& event, const nlohmann::json& payload) {
    // The payload is written on one line. Bytes that are not valid UTF-8 are replaced, because
    // with its default setting dump() would throw on them and the event would be lost.
    return evaluate(label,
                    event_delivery_script(event, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

// The status covers only the lookup of the window; it does not tell whether the script ran or
// threw.
Status GtkBackend::evaluate(const std::string& label, const std::string& script) {
    WebWindow* window = find(label);
    if (window == nullptr) return Error{"no window labelled \"" + label + "\""};
    window->evaluate(script);
    return ok_status();
}

// The caller gets a borrowed pointer, or null for an unknown or destroyed window; the window
// object keeps the view.
WebKitWebView* GtkBackend::web_view(const std::string& label) const {
    const WebWindow* window = find(label);
    return window != nullptr ? window->view() : nullptr;
}

void GtkBackend::window_destroyed(const std::string& label) {
    if (tearing_down_) return;
    WindowEvent event{.label = label, .kind = WindowEventKind::destroyed};
    sink_->on_window_event(event);
    // The window object is still on the stack of its own signal handler; drop it afterwards,
    // unless a new window took the label meanwhile.
    WebWindow* gone = windows_.count(label) > 0 ? windows_[label].get() : nullptr;
    // The old pointer serves only as an identity to compare with and is not dereferenced. The map
    // is searched again when the task runs, since it may have changed by then; erasing the entry
    // deletes the window object.
    post([this, label, gone] {
        auto it = windows_.find(label);
        if (it != windows_.end() && it->second.get() == gone) windows_.erase(it);
    });
}

// Observers hear about loads in any window and have to pick out the label they care about.
void GtkBackend::page_loaded(const std::string& label) {
    for (const auto& observer : load_observers_) observer(label);
}

Status GtkBackend::create_tray(const TraySpec& spec) {
    if (trays_.count(spec.id) > 0) return Error{"a tray icon \"" + spec.id + "\" already exists"};
    // The callback is kept by the tray and runs long after spec may be gone, so it captures its
    // own copy of the id.
    const std::string id = spec.id;
    auto tray = TrayIndicator::create(spec, [this, id](const std::string& item) { sink_->on_menu_event(id, item); });
    // A tray that could not be created is not stored, so the same id can be tried again.
    if (!tray) return Error{tray.error()};
    trays_[id] = std::move(*tray);
    return ok_status();
}

// The tray's own status is passed on, because setting an icon can fail; setting a tooltip below
// reports only an unknown id.
Status GtkBackend::set_tray_icon(const std::string& id, const Image& icon) {
    auto it = trays_.find(id);
    if (it == trays_.end()) return Error{"no tray icon \"" + id + "\""};
    return it->second->set_icon(icon);
}

Status GtkBackend::set_tray_tooltip(const std::string& id, const std::optional<std::string>& tooltip) {
    auto it = trays_.find(id);
    if (it == trays_.end()) return Error{"no tray icon \"" + id + "\""};
    it->second->set_tooltip(tooltip);
    return ok_status();
}

// Reaches a menu entry by its ids without a pointer click; the result is the tray's own status.
Status GtkBackend::activate_menu_item(const std::string& tray_id, const std::string& item_id) {
    auto it = trays_.find(tray_id);
    if (it == trays_.end()) return Error{"no tray icon \"" + tray_id + "\""};
    return it->second->activate_item(item_id);
}

// Goes straight to the sink without looking for the tray, so configure() must have been called
// before.
void GtkBackend::fire_tray_event(const TrayEvent& event) { sink_->on_tray_event(event); }

// Counts are stored by window, but the desktop shows one badge for the application, so the last
// call wins: 3 for one window and then 5 for another shows 5, while badges_ keeps both. No count
// is stored as well, as a cleared badge.
Status GtkBackend::set_badge_count(const std::string& label, std::optional<std::int64_t> count) {
    if (find(label) == nullptr) return Error{"no window labelled \"" + label + "\""};
    badges_[label] = count;
    if (services_) services_->publish_badge(count);
    return ok_status();
}

Status GtkBackend::set_overlay_icon(const std::string& label, const std::optional<Image>& icon) {
    if (find(label) == nullptr) return Error{"no window labelled \"" + label + "\""};
    // The overlay is only recorded, for describe() to print; nothing is drawn here.
    overlays_[label] = icon;
    return ok_status();
}

Status GtkBackend::show_notification(const NotificationSpec& notification) {
    if (!services_) return Error{"the event loop is not running"};
    auto shown = services_->notify(notification);
    // Recorded after the attempt so that the line can hold its outcome: title, body, and then
    // "shown" or the error text, separated by tabs. A request made before the services exist is
    // refused above and leaves no line.
    notifications_.push_back(notification.title + "\t" + notification.body + "\t" + (shown ? "shown" : shown.error()));
    return shown;
}

Status GtkBackend::open_external(const std::string& url) {
    // Recorded before the attempt, unlike a notification, so the list also holds addresses that
    // could not be opened.
    opened_.push_back(url);
    if (!services_) return Error{"the event loop is not running"};
    return services_->open(url);
}

namespace {

// One fact a line: line breaks in page-controlled text must not start a line of their own.
std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

// Writes the backend's state as plain text, a fact a line, starting with a kind such as "window"
// or "tray" and then the name. It changes nothing and also works before start-up, when it prints
// "ready 0".
void GtkBackend::describe(std::ostream& out) const {
    out << "ready " << (ready_ ? 1 : 0) << '\n';
    for (const auto& [label, window] : windows_) {
        if (window->destroyed()) continue;
        out << "window " << label << " visible " << (window->visible() ? 1 : 0) << '\n';
        out << "window " << label << " minimized " << (window->minimized() ? 1 : 0) << '\n';
        out << "window " << label << " url " << one_line(window->uri()) << '\n';
        out << "window " << label << " title " << one_line(window->page_title()) << '\n';
    }
    // Entries outlive their window, since nothing in window_destroyed() removes them. A cleared
    // badge prints as "none", which differs from a count of 0.
    for (const auto& [label, count] : badges_) {
        out << "badge " << label << ' ' << (count ? std::to_string(*count) : "none") << '\n';
    }
    for (const auto& [label, icon] : overlays_) {
        out << "overlay " << label << ' '
            << (icon ? std::to_string(icon->width) + "x" + std::to_string(icon->height) : "none") << '\n';
    }
    for (const auto& [id, tray] : trays_) {
        out << "tray " << id << " tooltip " << one_line(tray->tooltip().value_or("(none)")) << '\n';
        out << "tray " << id << " icon " << tray->icon_version() << ' ' << tray->icon_path() << '\n';
    }
    // Tabs between the fields stay as they are; only line breaks turn into spaces.
    for (const auto& line : notifications_) out << "notification " << one_line(line) << '\n';
    for (const auto& url : opened_) out << "opened " << one_line(url) << '\n';
}

}  // namespace qv::host::shell::gtk
