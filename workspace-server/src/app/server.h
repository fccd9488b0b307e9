#pragma once
// The running workspace server: its three listeners on one I/O context.
//
// Ownership: Server owns the io_context, the listeners and the threads that run them.
// Threading: start() and run() are called from the owning thread; request_stop() from any
// thread (it is what the signal handler calls).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/api_routes.h"
#include "app/secrets.h"
#include "config/settings.h"
#include "http/listener.h"
#include "ws/socket_session.h"
#include "ws/subscription_backend.h"
#include "util/result.h"

namespace qv::app {

// The socket caps that the settings name.
ws::SocketLimits socket_limits_from(const Settings& settings);

struct BoundPorts {
    std::uint16_t web = 0;
    std::uint16_t api = 0;
    std::uint16_t storage = 0;
};

class Server {
public:
    // Without backends the API answers only /healthz. Socket limits not given come from the
    // settings.
    explicit Server(Settings settings, ApiBackends backends = {}, std::optional<ws::SocketLimits> socket_limits = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds every listener; fails without side effects when one cannot be bound.
    Result<BoundPorts> start();
    // Serves until request_stop(); returns after every thread has finished.
    void run();
    void request_stop();
    // Stops on SIGINT and SIGTERM.
    void stop_on_signals();

private:
    void wait_for_connections(std::chrono::steady_clock::time_point deadline);

    Settings settings_;
    ApiBackends backends_;
    ws::SocketLimits socket_limits_;
    http::asio::io_context ioc_;
    std::vector<std::shared_ptr<http::Listener>> listeners_;
    std::unique_ptr<http::asio::signal_set> signals_;
    std::unique_ptr<http::asio::steady_timer> stop_deadline_;
};

}  // namespace qv::app
