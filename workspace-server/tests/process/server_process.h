#pragma once
// Test support: the real server program, started as its own process on a data folder with
// ephemeral loopback ports, so a test can watch what it leaves on disk and stop it any way a
// process can be stopped (SIGTERM, SIGKILL).
//
// Ownership: ServerProcess owns the child and the thread draining its log; the destructor kills
// a child still running and waits for it.
// Threading: start(), stop() and the requests are called from the test's thread.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/live_server.h"

extern char** environ;

namespace qv::testing {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (drain_.joinable()) drain_.join();
    }

    // Starts the program on `data_dir` and returns once it reports its ports; false (with the
    // log so far in `log()`) when it ends before.
    bool start(const std::filesystem::path& data_dir, const std::filesystem::path& web_root) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
        std::vector<std::string> args{QV_SERVER_PROGRAM, "--data-dir", data_dir.string(), "--web-root", web_root.string(),
                                      "--web-port", "0", "--api-port", "0", "--storage-port", "0",
                                      "--speech-recognizer", "none"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = ::posix_spawn(&pid_, QV_SERVER_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        if (rc != 0) {
            ::close(pipe_fds[0]);
            pid_ = -1;
            return false;
        }
        // Lines are read until the ready line; the rest of the log is drained so the server
        // never blocks on a full pipe.
        std::string pending;
        char buffer[4096];
        while (true) {
            ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                ::close(pipe_fds[0]);
                return false;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            bool ready = false;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                log_ += line + "\n";
                auto parsed = nlohmann::json::parse(line, nullptr, false);
                if (!parsed.is_discarded() && parsed.value("event", "") == "server.ready") {
                    api_port = static_cast<std::uint16_t>(std::stoi(parsed["api_port"].get<std::string>()));
                    storage_port = static_cast<std::uint16_t>(std::stoi(parsed["storage_port"].get<std::string>()));
                    ready = true;
                }
            }
            if (ready) break;
        }
        int fd = pipe_fds[0];
        drain_ = std::thread([fd] {
            char sink[4096];
            while (::read(fd, sink, sizeof sink) > 0) {
            }
            ::close(fd);
        });
        return true;
    }

    // Sends `signal` and waits for the process to end; its wait status.
    int stop(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        int status = wait();
        if (drain_.joinable()) drain_.join();
        return status;
    }

    // A GraphQL request over loopback, as a browser sends it.
    Answer gql(Browser* browser, const std::string& query, const nlohmann::json& variables = nlohmann::json::object()) {
        auto res = request(api_port, boost::beast::http::verb::post, "/",
                           nlohmann::json{{"query", query}, {"variables", variables}}.dump(), "application/json",
                           browser ? browser->header() : std::string());
        Answer answer{nlohmann::json::parse(res.body(), nullptr, false), {}, res.result_int(), std::string(res[boost::beast::http::field::retry_after])};
        auto range = res.equal_range(boost::beast::http::field::set_cookie);
        for (auto it = range.first; it != range.second; ++it) {
            answer.set_cookies.emplace_back(it->value());
            if (browser) browser->take(std::string(it->value()));
        }
        return answer;
    }
    // A request to the storage listener; `address` is a signed address, whose host is replaced.
    unsigned storage(boost::beast::http::verb verb, const std::string& address, const std::string& body, const std::string& type) {
        auto scheme = address.find("//");
        auto target = address.substr(address.find('/', scheme == std::string::npos ? 0 : scheme + 2));
        return request(storage_port, verb, target, body, type, {}).result_int();
    }

    [[nodiscard]] const std::string& log() const { return log_; }
    std::uint16_t api_port = 0;
    std::uint16_t storage_port = 0;

private:
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    static boost::beast::http::response<boost::beast::http::string_body> request(
        std::uint16_t port, boost::beast::http::verb verb, const std::string& target, const std::string& body,
        const std::string& type, const std::string& cookies) {
        boost::asio::io_context ioc;
        boost::beast::tcp_stream stream(ioc);
        stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        bhttp::request<bhttp::string_body> req{verb, target, 11};
        req.set(bhttp::field::host, "localhost");
        if (!type.empty()) req.set(bhttp::field::content_type, type);
        if (!cookies.empty()) req.set(bhttp::field::cookie, cookies);
        req.body() = body;
        req.prepare_payload();
        bhttp::write(stream, req);
        boost::beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        return res;
    }

    pid_t pid_ = -1;
    std::thread drain_;
    std::string log_;
};

}  // namespace qv::testing
