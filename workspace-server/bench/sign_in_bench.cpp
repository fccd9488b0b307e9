// Latency of a trivial GraphQL request ({__typename}) on its own keep-alive connection while
// other clients keep signing in with wrong passwords (an Argon2id check each), against the same
// request on an idle server. The real server runs in this process on loopback ports with its
// default threads (I/O, GraphQL workers, password workers); the sign-in throttle is opened up
// so the storm is not refused.
//
//   build-bench/workspace-server/bench/sign_in_bench [--benchmark_min_time=2s]
//
// Environment: QV_BENCH_STORM, the concurrent sign-in clients (default 4).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "accounts/crypto.h"
#include "app/secrets.h"
#include "app/server.h"
#include "app/workspace.h"
#include "storage/store.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

class Client {
public:
    // Connecting blocks, and throws when it fails. ioc_ is declared before stream_ because the
    // stream is built on it.
    explicit Client(std::uint16_t port) : stream_(ioc_) {
        stream_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    }
    // One POST on the kept connection; false when it failed.
    bool post(const std::string& body) {
        bhttp::request<bhttp::string_body> req{bhttp::verb::post, "/", 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::content_type, "application/json");
        req.keep_alive(true);
        req.body() = body;
        // Sets Content-Length from the body, so it has to come after the body is in place.
        req.prepare_payload();
        beast::error_code ec;
        bhttp::write(stream_, req, ec);
        if (ec) return false;
        bhttp::response<bhttp::string_body> res;
        // Reads the whole answer, so the next post starts at a message boundary. buffer_ is a
        // member because a read may take in bytes beyond this response, which the next one needs.
        bhttp::read(stream_, buffer_, res, ec);
        return !ec && res.result() == bhttp::status::ok;
    }

private:
    asio::io_context ioc_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
};

// Members are destroyed in reverse order, so the server goes before the workspace it was built
// from. serving must be joined before that: destroying a joinable std::thread ends the program.
struct Fixture {
    std::filesystem::path dir;
    std::shared_ptr<qv::storage::Store> store;
    qv::app::Workspace workspace;
    std::unique_ptr<qv::app::Server> server;
    std::thread serving;
    std::uint16_t port = 0;
};

// Benchmark functions receive only their State, so they reach the running server through this
// pointer, set in main before they run.
Fixture* fixture = nullptr;

qv::Status set_up(Fixture& f) {
    f.dir = std::filesystem::temp_directory_path() / ("qv-sign-in-bench-" + qv::app::random_hex(6));
    std::filesystem::create_directories(f.dir);
    qv::Settings settings;
    // Port 0 lets the system pick a free port; the one chosen for the API comes back from start().
    settings.web_port = 0;
    settings.api_port = 0;
    settings.storage_port = 0;
    settings.data_dir = f.dir;
    settings.log_level = qv::log::Level::error;
    settings.sign_in_failures_per_address = 1'000'000'000;
    settings.sign_in_failures_per_client = 1'000'000'000;
    qv::log::set_level(settings.log_level);
    auto store = qv::storage::Store::open(f.dir / "workspace.sqlite3");
    if (!store) return qv::Error{store.error()};
    f.store = *store;
    // The account exists but its password differs from the "wrong" that Storm sends, so the check
    // has a hash to work on and ends in a refusal.
    auto hash = qv::accounts::hash_password("correct horse battery");
    if (!hash) return qv::Error{hash.error()};
    auto db = f.store->connection();
    if (!db) return qv::Error{db.error()};
    auto insert = (*db)->prepare(
        "INSERT INTO users (id, email, password_hash, verified, created_at) VALUES ('u1', 'ada@example.com', ?1, 1, 'x')");
    if (!insert) return qv::Error{insert.error()};
    if (auto s = insert->bind(1, *hash).run(); !s) return s;
    auto workspace = qv::app::build_workspace(settings, f.store, qv::app::random_hex(32));
    if (!workspace) return qv::Error{workspace.error()};
    f.workspace = std::move(workspace.value());
    f.server = std::make_unique<qv::app::Server>(settings, f.workspace.backends());
    auto ports = f.server->start();
    if (!ports) return qv::Error{ports.error()};
    f.port = ports->api;
    // Started last, so an earlier failure returns with no thread to join. It holds f by reference,
    // so the Fixture must stay in place until the join in main.
    f.serving = std::thread([&f] { f.server->run(); });
    return qv::ok_status();
}

// Clients that sign in with a wrong password, one request after another, until stopped.
class Storm {
public:
    Storm(std::uint16_t port, int clients) {
        for (int i = 0; i < clients; ++i) {
            // Each thread has its own connection and waits for an answer before sending again, so
            // the number of clients caps the sign-ins in flight.
            threads_.emplace_back([this, port] {
                Client client(port);
                const std::string body =
                    R"({"query":"mutation{login(email:\"ada@example.com\",password:\"wrong\"){token}}"})";
                while (!stop_.load()) {
                    client.post(body);
                    ++done_;
                }
            });
        }
    }
    // Each thread ends its current request before it sees stop_. The joins keep stop_ and done_
    // alive for as long as the threads use them.
    ~Storm() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    Storm(const Storm&) = delete;
    Storm& operator=(const Storm&) = delete;
    [[nodiscard]] std::uint64_t done() const { return done_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> done_{0};
    std::vector<std::thread> threads_;
};

int storm_clients() {
    const char* value = std::getenv("QV_BENCH_STORM");
    // Text that is not a number reads as 0, so unset, "abc", "0" and "-2" give 4, while "8" gives
    // 8.
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 4;
}

void BM_TypenameIdle(benchmark::State& state) {
    Client client(fixture->port);
    const std::string body = R"({"query":"{__typename}"})";
    for (auto _ : state) {
        if (!client.post(body)) state.SkipWithError("request failed");
    }
}
// This thread mostly waits on the socket, so wall time is measured; its CPU time would leave out
// the wait.
BENCHMARK(BM_TypenameIdle)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TypenameDuringSignIns(benchmark::State& state) {
    Client client(fixture->port);
    const std::string body = R"({"query":"{__typename}"})";
    Storm storm(fixture->port, storm_clients());
    // Let the storm reach the password workers before timing.
    while (storm.done() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Leaves out the sign-ins made while warming up. If 40 more finish in 2 seconds, sign_ins
    // shows 20 per second.
    std::uint64_t before = storm.done();
    for (auto _ : state) {
        if (!client.post(body)) state.SkipWithError("request failed");
    }
    state.counters["sign_ins"] = benchmark::Counter(static_cast<double>(storm.done() - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypenameDuringSignIns)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture f;
    if (auto s = set_up(f); !s) {
        std::fprintf(stderr, "set-up failed: %s\n", s.error().c_str());
        return 1;
    }
    fixture = &f;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Order matters: stopping lets run() return, the join waits for that, and only then are the
    // files removed. The error_code form keeps a failed removal from throwing.
    f.server->request_stop();
    f.serving.join();
    std::error_code ec;
    std::filesystem::remove_all(f.dir, ec);
    return 0;
}
