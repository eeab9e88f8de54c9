// Requests a second for GET /config on kept-alive connections, as the game's libcurl asks:
// our HTTP side on loopback, one client thread driving 1 or 64 connections, each sending its
// next request as soon as its answer is in. A stalled small write shows as a few dozen a second.
#include "server/http/HttpService.h"

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

// One kept-alive connection asking for /config while the shared budget of requests lasts.
class ConfigAsker : public std::enable_shared_from_this<ConfigAsker> {
public:
    // The budget and both tallies are references to the benchmark's locals, shared by all
    // connections, so those must outlive every asker. The connect blocks and throws if it fails.
    ConfigAsker(net::io_context& io, const tcp::endpoint& at, int& budget, int64_t& answered, int64_t& failed)
        : socket_(io), budget_(budget), answered_(answered), failed_(failed) {
        socket_.connect(at);
        socket_.set_option(tcp::no_delay(true));
        request_.target("/config");
        request_.set(http::field::host, "127.0.0.1");
        request_.keep_alive(true);
    }

    // Must be called on an object held by a shared_ptr: the handlers' copy of self keeps it alive
    // while a write or read is pending. Each good answer calls Ask again, so a connection has one
    // request in flight at a time. The counters need no lock because one thread runs the handlers.
    void Ask() {
        if (budget_ <= 0) return;
        // Taken before the write, so 64 connections together never send more than the round's
        // 2000.
        --budget_;
        http::async_write(socket_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Fail();
            self->answer_ = {};
            http::async_read(self->socket_, self->buffer_, self->answer_, [self](beast::error_code e, std::size_t) {
                if (e || self->answer_.result() != http::status::ok || self->answer_.body().empty()) return self->Fail();
                ++self->answered_;
                self->Ask();
            });
        });
    }

private:
    // Does not ask again: the connection drops out until the next round, and its request stays
    // spent.
    void Fail() { ++failed_; }

    tcp::socket socket_;
    // Kept between reads, since a read may take in bytes beyond the current answer.
    beast::flat_buffer buffer_;
    http::request<http::empty_body> request_{http::verb::get, "/config", 11};
    http::response<http::string_body> answer_;
    int& budget_;
    int64_t& answered_;
    int64_t& failed_;
};

void BM_HttpConfigKeepAlive(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    auto dir = std::filesystem::temp_directory_path() / ("kv-bench-http-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    server::ServerSettings settings;
    // Port 0 lets the system pick a free one; service.port() gives it below.
    settings.httpPort = 0;
    settings.contentDir = dir / "content";
    settings.database = dir / "server.sqlite";
    settings.limits.connectionsPerAddress = 256;  // every connection comes from 127.0.0.1
    server::HttpService service([](server::ServerLogLevel, const std::string&) {});
    if (!service.Start(settings)) {
        state.SkipWithError("the server did not start");
        return;
    }
    net::io_context io;
    tcp::endpoint at(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(service.port()));
    int budget = 0;
    int64_t answered = 0, failed = 0;
    std::vector<std::shared_ptr<ConfigAsker>> askers;
    for (int i = 0; i < connections; ++i) askers.push_back(std::make_shared<ConfigAsker>(io, at, budget, answered, failed));
    const int perRound = 2000;
    for (auto _ : state) {
        budget = perRound;
        for (auto& a : askers) a->Ask();
        // run() returns once no handler is left and leaves the context stopped; without restart()
        // the next round's run() would return at once.
        io.restart();
        io.run();
    }
    if (failed > 0) state.SkipWithError("a request failed");
    state.SetItemsProcessed(answered);
    state.counters["requests_per_second"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
    // Closes the client sockets before the server stops; the folder goes last, as it holds the
    // server's database.
    askers.clear();
    service.Stop();
    std::filesystem::remove_all(dir);
}
// Wall time, because this thread's CPU time would leave out waiting for the server. One iteration
// is 2000 requests, about 31 per connection with 64.
BENCHMARK(BM_HttpConfigKeepAlive)->Arg(1)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
