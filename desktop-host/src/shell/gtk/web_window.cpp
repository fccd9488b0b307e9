/*
 * Wraps one GTK window and its WebKit view, and turns their signals into calls on the WindowHost
 * and its EventSink. The constructor installs the bridge scripts and connects the handlers before
 * it starts loading the page. A page's call arrives in on_message, is checked by handle_call and
 * goes to the sink with a callback that answers through a shared ReplyState. Closing runs from
 * on_delete, which the sink may stop, to on_destroy, which sets destroyed_; from then on the
 * methods that act on the window do nothing.
 */
#include "shell/gtk/web_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "qv/log.h"
#include "shell/gtk/bridge_scripts.h"
#include "shell/gtk/pixbuf.h"

namespace qv::host::shell::gtk {

// Holds a page's pending reply until the host answers; answers with an error if it never does.
struct ReplyHandle {
    std::shared_ptr<struct ReplyState> state;
};

// Makes sure a page's call gets exactly one answer. The message handler and the sink's callback
// share it, and whoever lets go last triggers the fallback in the destructor.
struct ReplyState {
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* context = nullptr;
    bool answered = false;

    // The signal only lends the reply and the context, so both are referenced to last until a
    // later answer.
    ReplyState(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(c) {
        g_object_ref(context);
    }
    ~ReplyState() {
        if (!answered) webkit_script_message_reply_return_error_message(reply, "the host did not answer");
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    ReplyState(const ReplyState&) = delete;
    ReplyState& operator=(const ReplyState&) = delete;

    void answer(const Result<nlohmann::json>& result) {
        // Only the first answer counts; a repeated one is dropped.
        if (answered) return;
        answered = true;
        if (!result) {
            webkit_script_message_reply_return_error_message(reply, result.error().c_str());
            return;
        }
        // The page receives JSON text in a string, not an object: a null result arrives as the
        // four letters "null". The replace handler substitutes invalid UTF-8, where the default
        // would throw. Zero characters inside strings are escaped by dump, so c_str() does not cut
        // the text short.
        const std::string text = result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }
};

struct WebWindowSignals {
    // The sink can set close_prevented on the event it is handed. TRUE then stops GTK; FALSE lets
    // it destroy the window, which leads on to on_destroy.
    static gboolean on_delete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
        auto* self = static_cast<WebWindow*>(data);
        WindowEvent event{.label = self->label_, .kind = WindowEventKind::close_requested};
        self->host_.sink().on_window_event(event);
        return event.close_prevented ? TRUE : FALSE;
    }

    static void on_destroy(GtkWidget* /*widget*/, gpointer data) {
        auto* self = static_cast<WebWindow*>(data);
        if (self->destroyed_) return;
        // Set before the host is told, so calls it makes back into this window during
        // window_destroyed find it already gone. The check above keeps a repeated "destroy" signal
        // from being reported twice.
        self->destroyed_ = true;
        self->host_.window_destroyed(self->label_);
    }

    // The event carries the complete new state, so the flag is recomputed rather than toggled.
    static gboolean on_state(GtkWidget* /*widget*/, GdkEventWindowState* event, gpointer data) {
        static_cast<WebWindow*>(data)->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        return FALSE;
    }

    // Serves both focus signals and tells them apart by event->in. FALSE lets GTK's own focus
    // handling go on.
    static gboolean on_focus(GtkWidget* /*widget*/, GdkEventFocus* event, gpointer data) {
        auto* self = static_cast<WebWindow*>(data);
        WindowEvent window_event{.label = self->label_,
                                 .kind = event->in != 0 ? WindowEventKind::focused : WindowEventKind::unfocused};
        self->host_.sink().on_window_event(window_event);
        return FALSE;
    }

    static gboolean on_message(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
        auto* self = static_cast<WebWindow*>(data);
        // Created before any check, so each path out of here has a reply to answer or to let
        // lapse.
        ReplyHandle handle{std::make_shared<ReplyState>(reply, jsc_value_get_context(value))};
        if (!jsc_value_is_string(value)) {
            handle.state->answer(Error{"malformed host call"});
            return TRUE;
        }
        char* text = jsc_value_to_string(value);
        self->handle_call(text, std::move(handle));
        g_free(text);
        // TRUE tells WebKit that the reply is taken care of, even when the answer comes later.
        return TRUE;
    }

    // Asks the sink about an address before it is loaded. A page load normally comes by twice:
    // first as a navigation action with top_level false, since the action may belong to a frame,
    // then as a response with top_level true. Other responses, such as images or frames, are left
    // to WebKit. A new-window request sets new_window.
    static gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<WebWindow*>(data);
        std::string url;
        bool top_level = false;
        bool new_window = false;
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            // Only here does WebKit say whether the page itself (not a frame in it) is loading.
            if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision) == FALSE) return FALSE;
            url = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response_decision));
            top_level = true;
        } else {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        }
        if (self->host_.sink().on_navigation(self->label_, url, top_level, new_window) == NavigationDecision::allow) {
            return FALSE;
        }
        // Ignoring the decision cancels the load, and TRUE keeps WebKit's default handler from
        // deciding again.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    // Covers camera and microphone use and the listing of devices. The sink decides by the
    // window's label and the address of its current page, not by the kind of device asked for.
    static gboolean on_permission(WebKitWebView* /*view*/, WebKitPermissionRequest* request, gpointer data) {
        auto* self = static_cast<WebWindow*>(data);
        if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) && !WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
            return FALSE;  // WebKit's default: denied
        }
        if (self->host_.sink().on_media_request(self->label_, self->uri())) {
            webkit_permission_request_allow(request);
        } else {
            webkit_permission_request_deny(request);
        }
        return TRUE;
    }

    static GtkWidget* on_create(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/, gpointer /*data*/) {
        return nullptr;  // new windows were refused (or handed to the browser) in decide-policy
    }

    // WebKit reports the finished stage after a failed load as well, so page_loaded means that
    // loading ended, not that it succeeded.
    static void on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebWindow*>(data);
        if (event == WEBKIT_LOAD_FINISHED) self->host_.page_loaded(self->label_);
    }
};

WebWindow::WebWindow(WindowHost& host, const WindowSpec& spec, const std::vector<std::string>& page_scripts)
    : host_(host), label_(spec.label) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // GTK owns toplevel windows and drops its reference when they are destroyed. This extra one
    // keeps the pointer valid until the destructor has disconnected its handlers.
    g_object_ref(window_);
    gtk_window_set_title(window_, spec.title.c_str());
    gtk_window_set_default_size(window_, spec.width, spec.height);
    gtk_window_set_resizable(window_, spec.resizable ? TRUE : FALSE);
    if (spec.icon) {
        if (GdkPixbuf* icon = pixbuf_from_image(*spec.icon)) {
            gtk_window_set_icon(window_, icon);
            g_object_unref(icon);
        }
    }

    content_ = webkit_user_content_manager_new();
    // The part after "::" is the message handler's name and has to match kMessageHandler, or
    // on_message is not called. Connecting before registering means no message can arrive unheard.
    g_signal_connect(content_, "script-message-with-reply-received::quorvane", G_CALLBACK(WebWindowSignals::on_message),
                     this);
    // The handler exists only in the kBridgeWorld script world. Scripts in the page's own world
    // cannot reach it directly and depend on the relay script, which is added to that world below.
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kMessageHandler, kBridgeWorld);
    // A null world means the page's own. Scripts go into the top frame only, at document start,
    // before the page's own scripts run.
    const auto add_script = [this](const std::string& source, const char* world) {
        WebKitUserScript* script =
            world == nullptr
                ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
                : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
        webkit_user_content_manager_add_script(content_, script);
        webkit_user_script_unref(script);
    };
    add_script(relay_script(), kBridgeWorld);
    // Added ahead of page_scripts, so the bridge comes first for scripts that build on it.
    add_script(bridge_script(), nullptr);
    for (const auto& source : page_scripts) add_script(source, nullptr);

    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_));
    // The new view is floating. This reference belongs to the WebWindow, while gtk_container_add
    // later sinks the floating one for the container.
    g_object_ref(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_webrtc(settings, TRUE);
    // Pages can open windows only in response to a user's action; such requests still pass through
    // on_decide_policy.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    // All handlers are connected before webkit_web_view_load_uri, so the first navigation is
    // already put to the sink.
    g_signal_connect(window_, "delete-event", G_CALLBACK(WebWindowSignals::on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(WebWindowSignals::on_destroy), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(WebWindowSignals::on_state), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(WebWindowSignals::on_focus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(WebWindowSignals::on_focus), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(WebWindowSignals::on_decide_policy), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(WebWindowSignals::on_permission), this);
    g_signal_connect(view_, "create", G_CALLBACK(WebWindowSignals::on_create), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(WebWindowSignals::on_load_changed), this);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Shown on its own because the window is later shown with gtk_widget_show, which does not
    // reach its children.
    gtk_widget_show(GTK_WIDGET(view_));
    webkit_web_view_load_uri(view_, spec.url.c_str());
    // Requested before the window is shown, so GTK applies it when the window first appears.
    if (spec.fullscreen) gtk_window_fullscreen(window_);
    if (spec.visible) {
        // Presenting shows the window and asks for focus; the other branch shows it without that
        // request.
        if (spec.focus) {
            gtk_window_present(window_);
        } else {
            gtk_widget_show(GTK_WIDGET(window_));
        }
    }
}

// Handlers are disconnected first, so destroying the window here does not call back into the host
// with a half-destroyed object. Deleting a WebWindow therefore does not report window_destroyed.
// The references go last because the calls above still use the objects.
WebWindow::~WebWindow() {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    if (!destroyed_) {
        destroyed_ = true;
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
    g_object_unref(view_);
    g_object_unref(content_);
    g_object_unref(window_);
}

// A minimized window still counts as visible, since GTK's flag only follows show and hide.
bool WebWindow::visible() const { return !destroyed_ && gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE; }

// WebKit returns null before anything is loaded, which becomes an empty string.
std::string WebWindow::uri() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri != nullptr ? uri : "";
}

std::string WebWindow::page_title() const {
    const char* title = webkit_web_view_get_title(view_);
    return title != nullptr ? title : "";
}

void WebWindow::show() {
    if (!destroyed_) gtk_widget_show(GTK_WIDGET(window_));
}

void WebWindow::hide() {
    if (!destroyed_) gtk_widget_hide(GTK_WIDGET(window_));
}

void WebWindow::unminimize() {
    if (!destroyed_) gtk_window_deiconify(window_);
}

// Presenting also shows a hidden window, so this does more than move the focus.
void WebWindow::focus() {
    if (!destroyed_) gtk_window_present(window_);
}

// Queues the same delete event as the close button, so the sink can still refuse in on_delete. The
// window is not yet closed when this returns.
void WebWindow::request_close() {
    if (!destroyed_) gtk_window_close(window_);
}

// Skips the delete event: the sink is not asked, and on_destroy runs before this returns.
void WebWindow::destroy() {
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
}

// Runs in the page's own script world, as the null world name selects it. Without a callback, the
// script's result and any exception are dropped.
void WebWindow::evaluate(const std::string& script) {
    if (destroyed_) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// Parsing with exceptions off marks bad JSON as discarded. Text such as [1] or {"command":5} is
// refused with an error, while {"command":"x"} passes with an empty object as its args.
void WebWindow::handle_call(const std::string& text, ReplyHandle reply) {
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("command") ||
        !message["command"].is_string()) {
        reply.state->answer(Error{"malformed host call"});
        return;
    }
    // The label and page address come from the window itself, not from the message, so a page
    // cannot present itself as another one.
    CommandCall call{.window_label = label_,
                     .webview_label = label_,
                     .page_url = uri(),
                     .command = message["command"].get<std::string>(),
                     .args = message.contains("args") ? message["args"] : nlohmann::json::object()};
    // The callback holds the state, so the sink may answer long after this returns. If it drops
    // the callback unanswered, ReplyState's destructor sends the page an error.
    auto state = reply.state;
    host_.sink().on_command(std::move(call), [state](Result<nlohmann::json> result) { state->answer(result); });
}

}  // namespace qv::host::shell::gtk
