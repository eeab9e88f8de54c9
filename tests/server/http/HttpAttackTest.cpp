// The HTTP side of kestrovan-server on loopback, attacked from this one machine as a hostile
// client would: oversized chunked uploads, slow headers, floods of connections, sign-ups and
// analytics events, and links out of the content folder. Each attack must fail while the
// service keeps answering everybody else.
#include "server/http/HttpService.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace kv::server {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

/// A raw TCP connection to 127.0.0.1:`port` from the loopback address `from` (127.0.0.x).
class RawClient {
public:
    RawClient(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    /// What arrives until the server closes or `seconds` pass.
    std::string Receive(double seconds) {
        std::string out;
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buffer[4096];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    bool connected() const { return connected_; }
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

class HttpAttackTest : public ::testing::Test {
protected:
    HttpAttackTest() {
        dir = std::filesystem::temp_directory_path() / ("kv-http-attack-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        EXPECT_TRUE(ServerSettings::Load(dir / "server.json", settings, log));
        settings.httpBind = "127.0.0.1";
        settings.httpPort = 0;
    }
    ~HttpAttackTest() override {
        service.Stop();
        std::filesystem::remove_all(dir);
    }
    void Start() { ASSERT_TRUE(service.Start(settings)); }
    httplib::Client Client(double timeout = 5.0) {
        httplib::Client c("127.0.0.1", service.port());
        c.set_read_timeout(std::chrono::milliseconds(static_cast<int>(timeout * 1000)));
        c.set_connection_timeout(std::chrono::milliseconds(static_cast<int>(timeout * 1000)));
        return c;
    }
    static double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

    std::filesystem::path dir;
    ServerLogSink log = [](ServerLogLevel, const std::string&) {};
    ServerSettings settings;
    HttpService service{log};
};

TEST_F(HttpAttackTest, AChunkedUploadPastTheBodyLimitIsRefusedAndASignInMeanwhileAnswersAtOnce) {
    Start();
    std::atomic<bool> uploading{true};
    std::string answer;
    std::size_t sent = 0;
    std::thread upload([&] {
        RawClient raw(service.port());
        raw.Send("POST /analytics HTTP/1.1\r\nHost: x\r\nX-Device-Id: hostile\r\nTransfer-Encoding: chunked\r\n\r\n");
        std::string line = R"({"event":"flood","n":1234567890123})" "\n";
        std::string chunk;
        while (chunk.size() < 64 * 1024) chunk += line;
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        // 20 MiB if the server would read them all.
        while (sent < 20u << 20 && raw.Send(std::string(size) + chunk + "\r\n")) sent += chunk.size();
        answer = raw.Receive(2.0);
        uploading = false;
    });
    // A sign-in while the upload streams in.
    auto start = Clock::now();
    auto client = Client();
    auto res = client.Post("/account/login", json{{"device_id", "honest-device-01"}, {"create_account", true}}.dump(),
                           "application/json");
    double took = Since(start);
    upload.join();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_LT(took, 1.0) << "the sign-in waited behind the upload";
    // What went on past the limit sat in the sockets' buffers until the server closed.
    EXPECT_LT(sent, 12u << 20) << "the server went on reading past the limit";
    EXPECT_NE(answer.find("413"), std::string::npos) << answer.substr(0, 200);
    EXPECT_EQ(service.storedEvents(), 0) << "nothing of a refused body is stored";
}

TEST_F(HttpAttackTest, ConfigAnswersWithinASecondBesideTwoHundredSlowClients) {
    settings.limits.connectionsPerAddress = 500;  // all from this machine: the cap is another test's
    Start();
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawClient>(service.port()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->Send("GET /config HTTP/1.1\r\nHost: x\r\nX-Slow: ");  // and never the rest
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& s : slow) s->Send("a");
        auto start = Clock::now();
        auto client = Client(2.0);
        auto res = client.Get("/config");
        ASSERT_TRUE(res) << "round " << round;
        EXPECT_EQ(res->status, 200);
        EXPECT_LT(Since(start), 1.0);
    }
}

TEST_F(HttpAttackTest, SlowHeadersAreCutOffAndOneAddressCannotHoldEveryConnection) {
    settings.limits.headerSeconds = 0.3;
    settings.limits.connectionsPerAddress = 4;
    Start();
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(service.port()));
        held.back()->Send("GET /config HTTP/1.1\r\nHost: x\r\n");
    }
    RawClient fifth(service.port());
    fifth.Send("GET /config HTTP/1.1\r\nHost: x\r\n\r\n");
    fifth.Receive(1.0);
    EXPECT_TRUE(fifth.closed()) << "a fifth connection from the same address is closed at once";
    // Another address is served meanwhile.
    RawClient other(service.port(), "127.0.0.2");
    other.Send("GET /config HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(other.Receive(2.0).find("200 OK"), std::string::npos);
    // The held ones never finish their headers: they are closed once their time is up.
    for (auto& h : held) {
        h->Receive(2.0);
        EXPECT_TRUE(h->closed());
    }
    RawClient again(service.port());
    again.Send("GET /config HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(again.Receive(2.0).find("200 OK"), std::string::npos) << "the address is welcome again";
}

TEST_F(HttpAttackTest, OneAddressMakingAccountsAfterAccountsGets429WithRetryAfter) {
    settings.limits.accountBurst = 10;
    settings.limits.accountCallsPerMinute = 6;
    Start();
    auto client = Client();
    int made = 0;
    std::optional<httplib::Response> refused;
    for (int i = 0; i < 50 && !refused; ++i) {
        auto res = client.Post("/account/login", json{{"device_id", "flood-device-" + std::to_string(i)}, {"create_account", true}}.dump(),
                               "application/json");
        ASSERT_TRUE(res);
        if (res->status == 429) refused = *res;
        else if (res->status == 200) ++made;
    }
    EXPECT_EQ(made, 10);
    ASSERT_TRUE(refused);
    EXPECT_EQ(json::parse(refused->body)["error"], "TooManyRequests");
    int retry = std::stoi(refused->get_header_value("Retry-After"));
    EXPECT_GE(retry, 1);
    EXPECT_LE(retry, 10);
    // Another address still signs in.
    RawClient other(service.port(), "127.0.0.3");
    std::string body = json{{"device_id", "another-device-1"}, {"create_account", true}}.dump();
    other.Send("POST /account/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_NE(other.Receive(2.0).find("200 OK"), std::string::npos);
}

TEST_F(HttpAttackTest, ADeviceStoresAtMostItsEventsAMinute) {
    settings.limits.eventsPerMinute = 100;
    Start();
    auto client = Client();
    std::string batch;
    for (int i = 0; i < 150; ++i) batch += R"({"event":"drive"})" "\n";
    httplib::Headers device = {{"X-Device-Id", "device-a"}};
    auto first = client.Post("/analytics", device, batch, "text/plain");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(json::parse(first->body), (json{{"stored", 100}, {"rejected", 0}, {"limited", 50}}));
    auto second = client.Post("/analytics", device, batch, "text/plain");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 429);
    EXPECT_FALSE(second->get_header_value("Retry-After").empty());
    EXPECT_EQ(service.storedEvents(), 100);
}

TEST_F(HttpAttackTest, OnlyRegularFilesInsideTheContentFolderAreServed) {
    Start();
    std::filesystem::path outside = dir / "secret.txt";
    std::ofstream(outside) << "the operator's secret";
    std::ofstream(settings.contentDir / "note.txt") << "hello";
    std::filesystem::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere" / "inner.txt") << "also secret";
    std::filesystem::create_symlink(outside, settings.contentDir / "link.txt");
    std::filesystem::create_directory_symlink(dir / "elsewhere", settings.contentDir / "linked");
    std::filesystem::create_directories(settings.contentDir / "folder");
    auto client = Client();
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"/content/note.txt", 200},
        {"/content/link.txt", 404},
        {"/content/linked/inner.txt", 404},
        {"/content/folder", 404},
        {"/content/../secret.txt", 404},
        {"/content/%2e%2e/secret.txt", 404},
        {"/content/missing.txt", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = client.Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body.find("secret"), std::string::npos);
    }
    EXPECT_EQ(client.Get("/content/note.txt")->body, "hello");
}

}  // namespace
}  // namespace kv::server
