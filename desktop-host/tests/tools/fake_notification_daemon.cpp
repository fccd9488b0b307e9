// A stand-in desktop notification server for the Xvfb tests: owns org.freedesktop.Notifications
// on the session bus and appends "<summary>\t<body>" for every Notify call to the file given as
// its only argument. The file is created (empty) once the name is owned.

#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

// GDBus checks the arguments of incoming calls against this description before on_call runs, so
// the handler can pick arguments by position. In Notify, counted from 0, the summary is argument 3
// and the body argument 4.
const char* kInterface = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)xml";

std::string g_log_path;
guint32 g_next_id = 1;

void on_call(GDBusConnection* /*connection*/, const gchar* /*sender*/, const gchar* /*path*/,
             const gchar* /*interface*/, const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
             gpointer /*data*/) {
    const std::string name = method;
    if (name == "Notify") {
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        // The "&s" format borrows the string from the parameters, so neither pointer is freed
        // here.
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        // Opened and closed for each call, so the line is in the file before the reply is sent and
        // a caller that waited for the reply can read it. The call is answered even if the file
        // cannot be opened.
        if (FILE* log = std::fopen(g_log_path.c_str(), "a")) {
            std::fprintf(log, "%s\t%s\n", summary, body);
            std::fclose(log);
        }
        // Ids count up from 1, since the notification protocol does not allow 0 as an id.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", g_next_id++));
    } else if (name == "GetCapabilities") {
        const gchar* capabilities[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "quorvane-tests", "1", "1.2"));
    } else {
        // CloseNotification ends up here. Null stands for an empty result, and the caller still
        // gets its reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake_notification_daemon LOG_FILE\n");
        return 2;
    }
    g_log_path = argv[1];
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Only method calls are handled. The property slots stay null because the interface declares
    // no properties.
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    // Lambdas passed as C callbacks cannot capture, so they get their state through this pointer.
    // It lives in main's frame, which outlasts the loop.
    struct Data {
        GDBusNodeInfo* node;
        GMainLoop* loop;
    } data{node, loop};
    g_bus_own_name(
        G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection* connection, const gchar*, gpointer user) {
            auto* d = static_cast<Data*>(user);
            // Done when the bus connection is ready, before the name is requested, so a client
            // that sees the name finds the object already answering.
            g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", d->node->interfaces[0],
                                              &vtable, nullptr, nullptr, nullptr);
        },
        [](GDBusConnection*, const gchar*, gpointer) {
            // Append mode creates a missing file, which lets a test wait for the file to appear
            // before it sends anything.
            if (FILE* log = std::fopen(g_log_path.c_str(), "a")) std::fclose(log);
        },
        [](GDBusConnection*, const gchar*, gpointer user) { g_main_loop_quit(static_cast<Data*>(user)->loop); },
        &data, nullptr);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_dbus_node_info_unref(node);
    // The loop quits only from the name-lost callback, which also runs when there is no bus
    // connection. Getting here is therefore a failure; otherwise the process runs until it is
    // killed.
    return 1;
}
