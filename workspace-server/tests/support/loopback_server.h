#pragma once
// Test support: a workspace server that a test builds with its own backends, bound to ephemeral
// loopback ports and serving on a thread of its own until the test ends.
//
// Ownership: RunningServer owns the server and its thread; the test owns the RunningServer.
// Threading: start(), request_stop() and stop() are called from the test's thread.
#include <memory>
#include <thread>

#include "app/server.h"

namespace qv::testing {

// Port 0 everywhere, so parallel test programs never race for a fixed port.
inline qv::Settings loopback_settings() {
    qv::Settings settings;
    settings.web_port = 0;
    settings.api_port = 0;
    settings.storage_port = 0;
    return settings;
}

class RunningServer {
  public:
    RunningServer() = default;
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;
    ~RunningServer() { stop(); }

    // Binds the listeners and serves on a new thread; the ports bound, or why binding failed
    // (then nothing runs).
    qv::Result<qv::app::BoundPorts> start(std::unique_ptr<qv::app::Server> server) {
        server_ = std::move(server);
        auto ports = server_->start();
        if (ports)
            thread_ = std::thread([server = server_.get()] { server->run(); });
        return ports;
    }
    // Asks the server to stop without waiting, so a test can watch what its clients are told.
    void request_stop() {
        if (server_)
            server_->request_stop();
    }
    // Stops and waits for the serving thread; safe to call more than once.
    void stop() {
        if (!thread_.joinable())
            return;
        server_->request_stop();
        thread_.join();
    }

  private:
    std::unique_ptr<qv::app::Server> server_;
    std::thread thread_;
};

}  // namespace qv::testing
