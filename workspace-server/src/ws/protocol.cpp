/*
 * Drives one connection through handshake, running operations and close. Incoming text is parsed
 * and dispatched by its type; a subscribe reserves its id in the running map and starts the
 * backend, whose results return through the deliver methods. That map is the shared state: an id's
 * presence decides whether a result is still sent, and removing an entry cancels its operation.
 * Every protocol violation ends in one path that cancels everything and closes once.
 */
#include "ws/protocol.h"

namespace qv::ws {
namespace {

bool is_string(const nlohmann::json& message, const char* key) {
    auto it = message.find(key);
    return it != message.end() && it->is_string();
}

// `payload` is spliced in as JSON already serialised, so it must be valid; only the id is escaped
// here. Type "next", id "a" and payload {} give {"type":"next","id":"a","payload":{}}.
std::string frame(std::string_view type, const std::string& id, std::string_view payload) {
    std::string out;
    out.reserve(payload.size() + id.size() + 40);
    out += R"({"type":")";
    out += type;
    out += R"(","id":)";
    out += nlohmann::json(id).dump();
    if (!payload.empty()) {
        out += R"(,"payload":)";
        out += payload;
    }
    out += '}';
    return out;
}

}  // namespace

Protocol::Protocol(SubscriptionBackend& backend, Output& output, SinkFactory sink_factory, OperationCaps caps,
                   std::string client_address)
    : backend_(backend),
      output_(output),
      sink_factory_(std::move(sink_factory)),
      caps_(caps),
      client_address_(std::move(client_address)) {}

Protocol::~Protocol() { on_closed(); }

// Only the first failure reaches the output; later calls find closed_ set and return.
void Protocol::fail(CloseCode code, std::string_view reason) {
    if (closed_) {
        return;
    }
    on_closed();
    output_.close(code, reason);
}

void Protocol::on_closed() {
    // Set before the handles go, so a result delivered while they are being destroyed is dropped.
    closed_ = true;
    // Handles cancel their subscriptions as they are destroyed.
    running_.clear();
}

void Protocol::on_binary() { fail(CloseCode::bad_request, "Binary messages are not supported"); }

void Protocol::on_init_timeout() {
    if (!init_received_) {
        fail(CloseCode::init_timeout, "Connection initialisation timeout");
    }
}

void Protocol::on_text(std::string_view text) {
    if (closed_) {
        return;
    }
    // With exceptions off, malformed text comes back as a discarded value, tested below.
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !is_string(message, "type")) {
        fail(CloseCode::bad_request, "Invalid message received");
        return;
    }
    const auto& type = message["type"].get_ref<const std::string&>();
    if (type == "connection_init") {
        on_init(message);
    } else if (type == "ping") {
        output_.send(R"({"type":"pong"})");
    } else if (type == "pong") {
        // Answers to our own pings: nothing to do.
    } else if (type == "subscribe") {
        on_subscribe(message);
    } else if (type == "complete") {
        on_complete(message);
    } else {
        fail(CloseCode::bad_request, "Invalid message received");
    }
}

void Protocol::on_init(const nlohmann::json& message) {
    if (init_received_) {
        fail(CloseCode::too_many_init, "Too many initialisation requests");
        return;
    }
    // Set before authentication: from here on the init timeout no longer fires and a second init
    // is refused.
    init_received_ = true;
    auto payload = message.find("payload");
    // A missing payload is handed to the backend as null, the same as an explicit null.
    nlohmann::json given = payload == message.end() ? nlohmann::json() : *payload;
    if (!given.is_null() && !given.is_object()) {
        fail(CloseCode::bad_request, "Invalid message received");
        return;
    }
    auto identity = backend_.authenticate(given);
    if (!identity) {
        fail(CloseCode::forbidden, "Forbidden");
        return;
    }
    identity_ = std::move(identity.value());
    identity_->client_address = client_address_;
    acknowledged_ = true;
    output_.send(R"({"type":"connection_ack"})");
}

void Protocol::on_subscribe(const nlohmann::json& message) {
    // Shape is checked before the acknowledgement, so a malformed subscribe closes with 4400 even
    // on a connection that would otherwise get 4401.
    if (!is_string(message, "id") || !message.contains("payload") || !message["payload"].is_object() ||
        !is_string(message["payload"], "query")) {
        fail(CloseCode::bad_request, "Invalid message received");
        return;
    }
    if (!acknowledged_) {
        fail(CloseCode::unauthorized, "Unauthorized");
        return;
    }
    // Standing is asked again for each subscribe, since a session can end while the socket stays
    // open.
    if (!still_standing()) {
        return;
    }
    const auto& id = message["id"].get_ref<const std::string&>();
    // The limit counts bytes, not characters: 1 to 128 are accepted.
    if (id.empty() || id.size() > 128) {
        fail(CloseCode::bad_request, "Invalid message received");
        return;
    }
    // Only running ids clash; one that has finished or been completed may be used again.
    if (running_.contains(id)) {
        fail(CloseCode::duplicate_subscriber, "Subscriber for " + id + " already exists");
        return;
    }
    // The operation is refused, not the connection: the client keeps what already runs.
    std::size_t cap = identity_->user_id ? caps_.signed_in : caps_.guest;
    // With the default guest cap of 10, the eleventh concurrent operation gets an error frame and
    // is never entered in the map.
    if (running_.size() >= cap) {
        output_.send(frame("error", id, R"([{"message":"Too many operations on this connection"}])"));
        return;
    }
    // Reserve the id first: a query may deliver its result and complete inside start().
    running_.emplace(id, nullptr);
    auto handle = backend_.start(*identity_, message["payload"], sink_factory_(id));
    // Looked up afresh because start() may have removed the entry; the unused handle is then
    // destroyed on return.
    auto it = running_.find(id);
    if (it != running_.end()) {
        it->second = std::move(handle);
    }
}

bool Protocol::still_standing() {
    if (!identity_ || !identity_->user_id) {
        return true;  // guests hold no session
    }
    Standing standing = backend_.standing(*identity_);
    if (standing != Standing::live) {
        on_standing_lost(standing);
        return false;
    }
    return true;
}

// A standing of live matches neither branch and leaves the connection open.
void Protocol::on_standing_lost(Standing standing) {
    if (standing == Standing::lost_access) {
        fail(CloseCode::forbidden, "Forbidden");
    } else if (standing == Standing::ended) {
        // The client's session handling acts on this text: it renews and subscribes again.
        fail(CloseCode::unauthorized, "Token expired or invalid");
    }
}

void Protocol::on_complete(const nlohmann::json& message) {
    if (!is_string(message, "id")) {
        fail(CloseCode::bad_request, "Invalid message received");
        return;
    }
    // Erasing destroys the handle, which cancels the operation. An unknown id is ignored, as a
    // client's complete can cross the server's own on the wire.
    running_.erase(message["id"].get_ref<const std::string&>());
}

void Protocol::deliver_next(const std::string& id, const std::string& payload) {
    if (!closed_ && running_.contains(id)) {
        output_.send(frame("next", id, payload));
    }
}

void Protocol::deliver_error(const std::string& id, const std::string& errors) {
    // Erasing decides whether to send, so an id gets at most one final frame, error or complete,
    // per run.
    if (!closed_ && running_.erase(id) > 0) {
        output_.send(frame("error", id, errors));
    }
}

void Protocol::deliver_complete(const std::string& id) {
    if (!closed_ && running_.erase(id) > 0) {
        output_.send(frame("complete", id, {}));
    }
}

}  // namespace qv::ws
