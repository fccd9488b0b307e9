/*
 * Drives a GtkBackend from lines of text arriving on a FIFO. start_probe hangs a GLib watch on it,
 * on_input gathers the bytes into lines, execute turns a line into a backend call, and write_state
 * publishes the outcome. One heap-allocated Probe is shared by the watch, the load observer and
 * the posted writes, and its sequence number tells a reader how many commands have been handled.
 */
#include "shell/gtk/probe.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "qv/log.h"

namespace qv::host::shell::gtk {
namespace {

struct Probe {
    GtkBackend* backend;
    std::string folder;
    std::string buffer;
    unsigned long sequence = 0;
};

// The rename replaces the old state in one step, so a reader never sees half a file. The inner
// block closes the stream first, which flushes the text before the rename.
void write_state(Probe& probe) {
    std::ostringstream text;
    text << "seq " << probe.sequence << '\n';
    probe.backend->describe(text);
    const std::string temporary = probe.folder + "/state.tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text.str();
    }
    g_rename(temporary.c_str(), (probe.folder + "/state").c_str());
}

// Unknown or missing names count as left.
MouseButton parse_button(const std::string& name) {
    if (name == "right") return MouseButton::right;
    if (name == "middle") return MouseButton::middle;
    return MouseButton::left;
}

void execute(Probe& probe, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    Status status = ok_status();
    if (verb == "close") {
        std::string label;
        in >> label;
        status = probe.backend->request_close(label);
    } else if (verb == "menu") {
        std::string tray;
        std::string item;
        in >> tray >> item;
        status = probe.backend->activate_menu_item(tray, item);
    } else if (verb == "tray") {
        std::string tray;
        std::string button;
        std::string state;
        in >> tray >> button >> state;
        probe.backend->fire_tray_event(TrayEvent{.tray_id = tray,
                                                 .kind = TrayEventKind::click,
                                                 .button = parse_button(button),
                                                 .state = state == "down" ? MouseButtonState::down
                                                                          : MouseButtonState::up});
    } else if (verb == "eval") {
        std::string label;
        in >> label;
        std::string script;
        // The rest of the line is the script, spaces included: "eval main 1 + 1" passes " 1 + 1".
        std::getline(in, script);
        status = probe.backend->evaluate(label, script);
    } else if (verb != "state") {
        status = Error{"unknown probe command " + verb};
    }
    if (!status) log::warn("probe.failed", {{"command", line}, {"error", status.error()}});
    // Failed and unknown commands count too, so a reader waiting for the next number still gets
    // it. The posted write reads the number when it runs, so two commands read together can both
    // be reported as seq 2.
    ++probe.sequence;
    // After the requests this command queued have run.
    probe.backend->post([&probe] { write_state(probe); });
}

gboolean on_input(GIOChannel* channel, GIOCondition /*condition*/, gpointer data) {
    auto& probe = *static_cast<Probe*>(data);
    char chunk[4096];
    // A read may end in the middle of a line. After "state", a newline and "clo", the first
    // command runs and "clo" waits in the buffer for the next read.
    const ssize_t count = read(g_io_channel_unix_get_fd(channel), chunk, sizeof chunk);
    if (count > 0) probe.buffer.append(chunk, static_cast<std::size_t>(count));
    std::size_t end;
    while ((end = probe.buffer.find('\n')) != std::string::npos) {
        std::string line = probe.buffer.substr(0, end);
        probe.buffer.erase(0, end + 1);
        if (!line.empty()) execute(probe, line);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

Status start_probe(GtkBackend& backend, const std::string& folder) {
    const std::string control = folder + "/control";
    // Read and write, so the FIFO never reports end-of-file between the test's writes.
    const int fd = open(control.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Error{"cannot open the probe FIFO " + control};
    auto* probe = new Probe{&backend, folder, {}, 0};  // lives as long as the process
    GIOChannel* channel = g_io_channel_unix_new(fd);
    g_io_add_watch(channel, G_IO_IN, on_input, probe);
    // The watch holds its own reference, so the channel stays alive.
    g_io_channel_unref(channel);
    backend.add_load_observer([probe](const std::string&) { write_state(*probe); });
    // Publishes seq 0 before any command; page loads later rewrite the state without raising the
    // number.
    write_state(*probe);
    return ok_status();
}

}  // namespace qv::host::shell::gtk
