/*
 * Answers account, analytics, message, configuration and content requests over HTTP/1.1, on
 * threads that share one io_context. Accept checks a connection against the caps and gives it to
 * an HttpSession, which reads headers, then body, writes the answer and starts again while the
 * connection is kept alive. Route picks a handler by method and path; posts to /analytics go past
 * it to a thread of their own. Handlers return an HttpReply and never touch the socket, so
 * HandleBytes can run the same ones on plain bytes. They use what Start builds, so Start must have
 * succeeded first.
 */
#include "server/http/HttpService.h"

#include "server/accounts/AccountEndpoints.h"
#include "server/common/RedisClient.h"
#include "server/common/TokenBucket.h"
#include "server/http/DefaultContent.h"
#include "server/storage/ServerStorage.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace kv::server {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
namespace fs = std::filesystem;
using tcp = boost::asio::ip::tcp;
using Request = http::request<http::string_body>;

namespace {

// The 431 answer in HttpSession::Failed names this size in words; change both together.
constexpr std::size_t kMaxHeader = 16 * 1024;  // bytes of a request's start line and headers

// Goes on behind the inserted text, so a `to` that contains `from` is not replaced again. `from`
// must not be empty: an empty text is found at each position and the loop would never end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Compares without stopping at the first difference, so the time taken says nothing.
bool SameToken(const std::string& a, const std::string& b) {
    // The loop indexes b by a's length, so the sizes must agree first. An empty token matches
    // nothing, not even another empty one: a server with no operator token set accepts nobody.
    if (a.size() != b.size() || a.empty()) return false;
    // Collects the differing bits of each pair of bytes; one difference anywhere leaves it
    // non-zero.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// What a handler answers, free of any connection. HttpSession::Write and HandleBytes turn it into
// a response; `headers` holds only extras beside the content type.
struct HttpReply {
    int status = 200;
    std::string body;
    std::string type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

HttpReply JsonReply(const nlohmann::json& body, int status = 200) { return {status, body.dump(), "application/json", {}}; }

// Gives the wait twice, in the text for people and in the Retry-After header for programs; both
// are whole seconds.
HttpReply HttpTooMany(int retryAfter, const std::string& what) {
    HttpReply r = JsonReply({{"error", "TooManyRequests"}, {"message", what + "; try again in " + std::to_string(retryAfter) + " s"}}, 429);
    r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return r;
}

// Turns "%2F" into "/" in a single pass, so "%252F" becomes "%2F" and no further. A cut-off or
// non-hex sequence such as "%4" or "%zz" gives nullopt instead of being kept as text. A "+" stays
// a "+", and the result may hold a zero byte.
std::optional<std::string> HttpPercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: in "%41" the last index is 2 and passes, "%4" is refused. The
        // casts matter because isxdigit is undefined for negative char values.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return std::nullopt;
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return out;
}

/// The value of `key` in the target's query ("" for a bare key), or nullopt when it is absent.
std::optional<std::string> HttpQueryValue(std::string_view target, std::string_view key) {
    std::size_t q = target.find('?');
    if (q == std::string_view::npos) return std::nullopt;
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        std::size_t eq = pair.find('=');
        // The first pair with this key wins: "/messages?after=12" gives "12" for "after". Keys are
        // compared undecoded, and a value with a bad percent sequence gives nullopt just as a
        // missing key does.
        if (pair.substr(0, eq) == key) return HttpPercentDecoded(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

// Goes by the extension alone, in lower case, so "A.PNG" is image/png; an extension not in the
// table is sent as plain bytes.
std::string HttpContentType(const fs::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".mp3", "audio/mpeg"}, {".ogg", "audio/ogg"},  {".png", "image/png"},        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"}, {".html", "text/html"}, {".json", "application/json"}, {".txt", "text/plain"},
        {".css", "text/css"},   {".js", "text/javascript"}};
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

// Runs on evenly when the system time is set, so a clock change neither fills nor starves the
// buckets. Its zero point means nothing to another machine.
double HttpClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Buckets several servers share are stamped with a clock they all read alike.
double HttpWallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// State shared by the sessions and threads. Start fills it before the threads run; afterwards
// `settings`, `base` and `contentRoot` are only read and need no lock, while the connection counts
// change under `connectionLock`. Members are destroyed in reverse order, so their order here
// matters.
struct HttpService::Impl {
    ServerLogSink log;
    ServerSettings settings;
    // The address clients reach the server by, without a trailing slash; Config puts it in place
    // of "{base}".
    std::string base;
    fs::path contentRoot;  // canonical

    // Accounts, analytics and messages: a SQLite file or PostgreSQL, each safe across threads.
    std::shared_ptr<ServerStorage> storage;
    std::unique_ptr<AccountEndpoints> accounts;

    std::shared_ptr<RedisClient> redis;  // the limits shared with other servers, when named
    // Optional because the limits are known only once Start has the settings.
    std::optional<SharedTokenBuckets> accountCalls;
    std::optional<SharedTokenBuckets> events;
    // Depends on whether Redis is configured, not on whether it answers, so the clock stays the
    // same for the life of the service and one bucket never sees stamps from both.
    double LimitClock() const { return redis ? HttpWallSeconds() : HttpClockSeconds(); }

    // Guards `perAddress` and `open`, which change together.
    std::mutex connectionLock;
    // Holds an address only while it has a connection open, so the map does not grow with the
    // addresses ever seen.
    std::unordered_map<std::string, int> perAddress;
    int open = 0;

    std::unique_ptr<net::thread_pool> analyticsPool;  // a slow write never holds a connection thread
    std::vector<std::thread> threads;
    // Last: the sessions still queued in it go before everything they use.
    std::optional<net::io_context> io;
    // Declared after `io` and so destroyed before it, as an acceptor must not outlive its
    // io_context.
    std::optional<tcp::acceptor> acceptor;

    // Each true must be matched by one Release; the session's destructor sees to that.
    bool Admit(const std::string& address);
    void Release(const std::string& address);
    void Accept();
    HttpReply Route(const Request& req, const std::string& remote);
    HttpReply Config();
    HttpReply Messages(const Request& req);
    HttpReply MessageList(const Request& req);
    HttpReply AdminMessage(const Request& req, const std::string& remote);
    HttpReply Analytics(const Request& req, const std::string& remote);
    HttpReply Account(const std::string& call, const Request& req, const std::string& remote);
    HttpReply Content(std::string_view path, const std::string& remote);
};

namespace {

// One connection: headers within their time, then the body within its own, never more than the
// body limit whatever the transfer encoding, then the answer; kept alive for the next request.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    // The address must already have been admitted, since the destructor gives its place back.
    HttpSession(HttpService::Impl& service, tcp::socket socket, std::string address)
        : service_(service), stream_(std::move(socket)), address_(std::move(address)) {}
    // Runs when the last pending callback lets go of the session. No list of sessions is kept: one
    // that starts no further operation ends here, and its socket closes with it.
    ~HttpSession() { service_.Release(address_); }

    void Start() { ReadHeader(); }

private:
    void ReadHeader() {
        // A parser serves one request only, so each gets a new one. `buffer_` stays, as it may
        // already hold the first bytes of the next request.
        parser_.emplace();
        parser_->header_limit(kMaxHeader);
        parser_->body_limit(HttpService::kMaxBody);
        // One deadline for the headers as a whole, not for each read: a client sending a byte now
        // and then still runs out of time. 1.5 s in the settings becomes 1500 ms.
        stream_.expires_after(std::chrono::milliseconds(static_cast<int64_t>(service_.settings.limits.headerSeconds * 1000)));
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec) return Failed(ec);
        stream_.expires_after(std::chrono::milliseconds(static_cast<int64_t>(service_.settings.limits.bodySeconds * 1000)));
        const auto& req = parser_->get();
        // Such a client holds its body back until told to go on; without the interim answer both
        // sides would wait. The callback holds `go` because async_write only refers to the
        // message.
        if (beast::iequals(req[http::field::expect], "100-continue")) {
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
            http::async_write(stream_, *go, [self = shared_from_this(), go](beast::error_code e, std::size_t) {
                if (e) return self->Failed(e);
                self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Failed(ec);
            self->Handle();
        });
    }

    // Ends each failed read or write. The two size limits still get an answer; on other errors the
    // connection is just shut down.
    void Failed(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            service_.log(ServerLogLevel::Warning, "[Server] Refused a request from " + address_ + ": its body is over " +
                                                      std::to_string(HttpService::kMaxBody) + " bytes");
            // The rest of the refused request is still on its way and would be read as the next
            // one, so the connection cannot be used again.
            keepAlive_ = false;
            return Write(JsonReply({{"error", "the body is over 1 MiB"}}, 413));
        }
        if (ec == http::error::header_limit) {
            keepAlive_ = false;
            return Write(JsonReply({{"error", "the headers are over 16 KiB"}}, 431));
        }
        if (ec == beast::error::timeout && !quietTimeout_)
            service_.log(ServerLogLevel::Info, "[Server] Closed a connection from " + address_ + " that was too slow");
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    }

    void Handle() {
        Request req = parser_->release();
        // Both flags are taken before `req` may be moved to the analytics thread; Write needs them
        // later.
        keepAlive_ = req.keep_alive();
        head_ = req.method() == http::verb::head;
        // The target must match exactly: with a query behind it the request goes to Route, which
        // answers 404.
        if (req.method() == http::verb::post && req.target() == "/analytics") {
            // Parsed and stored on the analytics thread; the answer comes back to this connection.
            auto shared = std::make_shared<Request>(std::move(req));
            // `self` keeps the session alive while it waits on the other thread, with no socket
            // operation pending.
            net::post(*service_.analyticsPool, [self = shared_from_this(), shared] {
                HttpReply reply = self->service_.Analytics(*shared, self->address_);
                // Back to the connection's strand, since the stream and the flags must not be used
                // from the analytics thread.
                net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable { self->Write(std::move(reply)); });
            });
            return;
        }
        // Runs to its end on this connection thread, so a slow storage call in a handler holds the
        // thread for that long.
        Write(service_.Route(req, address_));
    }

    void Write(HttpReply reply) {
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply.status), 11);
        res->set(http::field::content_type, reply.type);
        for (const auto& [name, value] : reply.headers) res->set(name, value);
        res->keep_alive(keepAlive_);
        // The answer to HEAD states the length the body would have but sends none.
        if (head_) {
            res->content_length(reply.body.size());
        } else {
            res->body() = std::move(reply.body);
            res->prepare_payload();
        }
        // The body's time limit serves for the answer too, so a client that stops reading does not
        // hold the connection for ever.
        stream_.expires_after(std::chrono::milliseconds(static_cast<int64_t>(service_.settings.limits.bodySeconds * 1000)));
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
            // `res` is captured to keep the message alive until it is written. On the last answer
            // only the sending side is shut down; nothing more is started, so the session then
            // ends.
            if (ec || !self->keepAlive_) {
                beast::error_code ignored;
                self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                return;
            }
            self->quietTimeout_ = true;  // an idle kept-alive connection timing out is no news
            self->ReadHeader();
        });
    }

    // A plain reference: the Impl outlives its sessions because it destroys `io`, and the
    // callbacks queued in it, before the members that Release uses.
    HttpService::Impl& service_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string address_;
    bool keepAlive_ = true;
    bool head_ = false;
    // Set after the first answer and left on, so it also silences the message for a later request
    // that is too slow.
    bool quietTimeout_ = false;
};

}  // namespace

bool HttpService::Impl::Admit(const std::string& address) {
    std::lock_guard guard(connectionLock);
    // Creates an entry at 0 for a new address; a refusal below takes it out again. With a cap of 3
    // the third connection is admitted and logged, and the fourth is refused.
    int& mine = perAddress[address];
    if (mine >= settings.limits.connectionsPerAddress || open >= settings.limits.maxConnections) {
        if (mine == 0) perAddress.erase(address);
        return false;
    }
    // Said once each time the address reaches its cap, not for every connection refused after.
    if (++mine == settings.limits.connectionsPerAddress)
        log(ServerLogLevel::Warning, "[Server] " + address + " holds " + std::to_string(mine) +
                                         " connections; more from it are closed at once");
    ++open;
    return true;
}

// Called once for each admitted connection, from whichever thread drops the session last.
void HttpService::Impl::Release(const std::string& address) {
    std::lock_guard guard(connectionLock);
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    --open;
}

void HttpService::Impl::Accept() {
    // Each connection gets a strand of its own, so its callbacks never overlap although several
    // threads run `io`. One accept is pending at a time, and its callback asks for the next, also
    // after a failed accept or a refused client.
    acceptor->async_accept(net::make_strand(*io), [this](beast::error_code ec, tcp::socket socket) {
        // Closing the acceptor ends the chain here.
        if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
        if (!ec) {
            beast::error_code e;
            // A reply goes out at once: with Nagle on, a reply written in parts waits for the
            // client's delayed acknowledgement (tens of ms on every kept-alive request).
            socket.set_option(tcp::no_delay(true), e);
            // Fails when the client has already gone; without an address it cannot be counted, so
            // the socket is closed.
            std::string address = socket.remote_endpoint(e).address().to_string();
            if (!e && Admit(address)) std::make_shared<HttpSession>(*this, std::move(socket), address)->Start();
            else socket.close(e);
        }
        Accept();
    });
}

HttpService::HttpService(ServerLogSink log) : impl_(std::make_unique<Impl>()) { impl_->log = std::move(log); }

// The threads use Impl, so they are joined before it goes.
HttpService::~HttpService() { Stop(); }

// Builds things in the order they depend on each other and starts the threads last, so no request
// meets a half-built service. On failure it returns false with no thread running.
bool HttpService::Start(const ServerSettings& settings) {
    Impl& s = *impl_;
    s.settings = settings;
    if (!EnsureDefaultContent(settings.contentDir, s.log)) return false;
    std::string error;
    StorageOptions where;
    where.location = settings.storageLocation();
    where.poolSize = settings.limits.threads + 2;  // the connection threads, the analytics thread and the rooms
    where.nameKeys = LookAlikeKeys;
    where.log = s.log;
    s.storage = OpenServerStorage(where, error);
    if (!s.storage) {
        // The address of a PostgreSQL database may carry a password, so the log gets a fixed text
        // instead.
        std::string shown = settings.databaseUrl.empty() ? settings.database.string() : "the PostgreSQL database";
        s.log(ServerLogLevel::Error, "[Server] Cannot open " + shown + ": " + error);
        return false;
    }
    s.log(ServerLogLevel::Info, "[Server] Accounts, analytics and messages in " + s.storage->where());
    auto store = std::make_unique<AccountStore>(s.storage);
    // Hours become whole seconds: 1.5 hours gives 5400.
    AccountOptions accounts{settings.accountSecret, settings.accountTitleId,
                            static_cast<int64_t>(settings.sessionHours * 3600.0), ShippedWordList()};
    s.accounts = std::make_unique<AccountEndpoints>(std::move(store), std::move(accounts), s.log);
    std::error_code fec;
    // Resolved once, because Content compares resolved paths with it; a link in the folder's own
    // path would otherwise make each file look like a linked one. The folder must exist by now,
    // which EnsureDefaultContent took care of.
    s.contentRoot = fs::canonical(settings.contentDir, fec);
    if (fec) {
        s.log(ServerLogLevel::Error, "[Server] Cannot serve " + settings.contentDir.string() + ": " + fec.message());
        return false;
    }
    const HttpLimits& limits = settings.limits;
    // With none named the pointer stays null and the buckets count in this process.
    if (!settings.redis.empty()) s.redis = std::make_shared<RedisClient>(settings.redis, "Shared limits", s.log);
    s.accountCalls.emplace(limits.accountCallsPerMinute, limits.accountBurst, s.redis, settings.redisPrefix + "account:");
    // The per-minute figure is also the bucket's size: with 600, a client may send 600 events at
    // once and then 10 a second. The prefix keeps these buckets apart from the account ones.
    s.events.emplace(limits.eventsPerMinute, limits.eventsPerMinute, s.redis, settings.redisPrefix + "events:");

    s.io.emplace(limits.threads);
    beast::error_code ec;
    auto address = net::ip::make_address(settings.httpBind, ec);
    if (!ec) {
        s.acceptor.emplace(*s.io);
        tcp::endpoint endpoint(address, static_cast<unsigned short>(settings.httpPort));
        s.acceptor->open(endpoint.protocol(), ec);
        // Each step runs only if the one before worked, so ec holds the first error. Address reuse
        // lets a restarted server bind while old connections are still winding down.
        if (!ec) s.acceptor->set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) s.acceptor->bind(endpoint, ec);
        if (!ec) s.acceptor->listen(net::socket_base::max_listen_connections, ec);
        // Asks the socket, since with port 0 the system has chosen the number.
        if (!ec) port_ = s.acceptor->local_endpoint(ec).port();
    }
    if (ec) {
        s.log(ServerLogLevel::Error, "[Server] Cannot listen on " + settings.httpBind + ":" + std::to_string(settings.httpPort) +
                                         ": " + ec.message());
        s.acceptor.reset();
        port_ = 0;
        return false;
    }
    s.base = settings.publicUrl.empty() ? "http://" + settings.httpBind + ":" + std::to_string(port_) : settings.publicUrl;
    while (!s.base.empty() && s.base.back() == '/') s.base.pop_back();
    // One thread, so batches are stored one after another in the order they were posted.
    s.analyticsPool = std::make_unique<net::thread_pool>(1);
    // Must come before the threads: without a pending accept, run() would find no work and return
    // at once.
    s.Accept();
    for (int i = 0; i < limits.threads; ++i) s.threads.emplace_back([&s] { s.io->run(); });
    s.log(ServerLogLevel::Info, "[Server] Accounts, content, remote configuration and messages at " + s.base);
    return true;
}

void HttpService::Stop() {
    Impl& s = *impl_;
    // Empty when Start did not succeed or Stop has already run, so a second call does nothing.
    if (s.threads.empty()) return;
    net::post(*s.io, [&s] {
        beast::error_code ignored;
        s.acceptor->close(ignored);
    });
    // Makes run() return after the callbacks now running. Those still queued stay in `io` and go
    // with it.
    s.io->stop();
    for (auto& t : s.threads) t.join();
    s.threads.clear();
    // Comes after the connection threads, which are the ones posting to this pool. Batches already
    // posted are still stored, but their answers no longer reach the clients, as `io` has stopped.
    s.analyticsPool->join();
}

std::string HttpService::baseUrl() const { return impl_->base; }

const ServerSettings& HttpService::settings() const { return impl_->settings; }

// Gives 0 without storage and while it cannot be reached, so 0 does not prove that nothing is
// stored.
int64_t HttpService::storedEvents() const {
    try {
        return impl_->storage ? impl_->storage->EventCount() : 0;
    } catch (const StorageUnavailable&) {
        return 0;
    }
}

std::vector<std::string> HttpService::storedEventNames() const {
    try {
        return impl_->storage ? impl_->storage->EventNames() : std::vector<std::string>{};
    } catch (const StorageUnavailable&) {
        return {};
    }
}

// May be called without a running account service: it then gives no session and says so in `why`.
std::optional<CurrentSession> HttpService::VerifySession(const std::string& token, int64_t nowUnix, std::string& why) const {
    if (!impl_->accounts) {
        why = "the account service is not running";
        return std::nullopt;
    }
    return VerifyCurrentSession(impl_->accounts->store(), impl_->settings.accountSecret, token, nowUnix, why);
}

// Takes raw requests, several in a row if need be, and returns the raw answers one after another.
// The parser limits and handlers are those of a connection, but analytics is handled on the
// calling thread and connection caps and timeouts play no part.
std::string HttpService::HandleBytes(std::string_view bytes, const std::string& remote) {
    std::string out;
    while (!bytes.empty()) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(kMaxHeader);
        parser.body_limit(kMaxBody);
        beast::error_code ec;
        while (!bytes.empty() && !parser.is_done()) {
            std::size_t used = parser.put(net::buffer(bytes.data(), bytes.size()), ec);
            bytes.remove_prefix(used);
            // The parser wants more input. If it used some bytes, the rest is offered again; if it
            // used none, the request is incomplete.
            if (ec == http::error::need_more) {
                if (used == 0) return out;  // an unfinished request: the connection would wait
                ec = {};
                continue;
            }
            if (ec) break;
        }
        // The bytes ended inside a request: only the answers to the complete ones before it are
        // returned.
        if (!ec && !parser.is_done()) return out;
        HttpReply reply;
        if (ec == http::error::body_limit) reply = JsonReply({{"error", "the body is over 1 MiB"}}, 413);
        else if (ec) reply = {400, "Bad Request", "text/plain", {}};
        else if (parser.get().method() == http::verb::post && parser.get().target() == "/analytics")
            reply = impl_->Analytics(parser.get(), remote);
        else reply = impl_->Route(parser.get(), remote);
        http::response<http::string_body> res(static_cast<http::status>(reply.status), 11);
        res.set(http::field::content_type, reply.type);
        for (const auto& [name, value] : reply.headers) res.set(name, value);
        res.body() = std::move(reply.body);
        res.prepare_payload();
        std::ostringstream text;
        text << res;
        out += text.str();
        // After a parse error nobody knows where the next request starts, so the remaining bytes
        // are dropped.
        if (ec || !parser.get().keep_alive()) break;
    }
    return out;
}

// Returns the new message's id, or 0 without storage. The size checks are in AdminMessage, so a
// caller here must keep to them itself.
int64_t HttpService::PostMessage(const nlohmann::json& data) {
    return impl_->storage ? impl_->storage->AddMessage(data.dump()) : 0;
}

// Picks by the path without its query. HEAD is routed as GET; a known path with the wrong method
// gets the same 404 as an unknown one.
HttpReply HttpService::Impl::Route(const Request& req, const std::string& remote) {
    std::string_view target(req.target().data(), req.target().size());
    std::string_view path = target.substr(0, target.find('?'));
    bool get = req.method() == http::verb::get || req.method() == http::verb::head;
    bool post = req.method() == http::verb::post;
    if (get && path == "/config") return Config();
    if (get && path == "/messages") return Messages(req);
    if (post && path == "/admin/messages") return AdminMessage(req, remote);
    // 9 is the length of "/account/", and of "/content/" below: "/account/login" passes on
    // "login".
    if (post && path.starts_with("/account/")) return Account(std::string(path.substr(9)), req, remote);
    if (get && path.starts_with("/content/")) return Content(path.substr(9), remote);
    if (get && path == "/")
        return {200, "<!doctype html><title>Kestrovan</title><h1>Kestrovan</h1><p>Drive on.</p>", "text/html", {}};
    return {404, "Not Found", "text/plain", {}};
}

HttpReply HttpService::Impl::Config() {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : settings.remoteConfig.items()) {
        // Values go out as texts: the number 5 becomes "5", and "{base}/content/banner_1.png"
        // becomes a full address on this server.
        std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        ReplaceAll(text, "{base}", base);
        values[key] = text;
    }
    return JsonReply({{"values", values}});
}

HttpReply HttpService::Impl::Messages(const Request& req) {
    // A wrong "latest" would make a game that starts now show old messages: no answer is better.
    try {
        return MessageList(req);
    } catch (const StorageUnavailable& e) {
        log(ServerLogLevel::Error, std::string("[Server] No message list: ") + e.what());
        return JsonReply({{"error", "the messages cannot be reached; try again later"}}, 503);
    }
}

HttpReply HttpService::Impl::MessageList(const Request& req) {
    std::string_view target(req.target().data(), req.target().size());
    auto afterText = HttpQueryValue(target, "after");
    int64_t latest = storage->LatestMessage();
    // Without "after" a client learns only the newest id, from which it can ask onwards.
    if (!afterText) return JsonReply({{"latest", latest}, {"messages", nlohmann::json::array()}});
    int64_t after = 0;
    try {
        // Throws for an empty text, for one that does not start with a number and for a number too
        // large for 64 bits; each gets a 400.
        after = std::stoll(*afterText);
    } catch (...) {
        return JsonReply({{"error", "'after' must be a number"}}, 400);
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& m : storage->MessagesAfter(after, 50)) {
        auto data = nlohmann::json::parse(m.data, nullptr, false);
        // A stored text that no longer parses is listed as an empty object, so its id still
        // reaches the client and the other messages are not lost.
        list.push_back({{"id", m.id}, {"data", data.is_discarded() ? nlohmann::json::object() : data}});
    }
    return JsonReply({{"latest", latest}, {"messages", list}});
}

HttpReply HttpService::Impl::AdminMessage(const Request& req, const std::string& remote) {
    std::string auth(req[http::field::authorization]);
    // Checked before the body is looked at. 7 is the length of "Bearer ", whose case and single
    // space must match.
    if (auth.rfind("Bearer ", 0) != 0 || !SameToken(auth.substr(7), settings.operatorToken)) {
        log(ServerLogLevel::Warning, "[Server] Refused a message from " + remote + ": wrong operator token");
        return JsonReply({{"error", "operator token required"}}, 401);
    }
    auto data = nlohmann::json::parse(req.body(), nullptr, false);
    if (data.is_discarded() || !data.is_object() || data.size() > 16)
        return JsonReply({{"error", "a JSON object of at most 16 text values"}}, 400);
    for (const auto& [key, value] : data.items())
        if (!value.is_string() || key.size() > 64 || value.get<std::string>().size() > kMaxMessageField)
            return JsonReply({{"error", "'" + key.substr(0, 64) + "' must be a text of at most 2048 bytes"}}, 400);
    int64_t id = storage->AddMessage(data.dump());
    // An id of 0 means the message was not stored.
    if (id == 0) return JsonReply({{"error", "not stored"}}, 500);
    log(ServerLogLevel::Info, "[Server] Message " + std::to_string(id) + " posted");
    return JsonReply({{"id", id}});
}

// Takes one JSON object a line and judges each alone: a bad line is counted and dropped, the
// others go on. What passes must then get through the address's bucket and the device's before it
// is stored.
HttpReply HttpService::Impl::Analytics(const Request& req, const std::string& remote) {
    // Cut to 64 bytes because it becomes a bucket key and is stored with the events. Without the
    // header it is empty, and only the address pays.
    std::string device = std::string(req["X-Device-Id"]).substr(0, 64);
    std::istringstream lines(req.body());
    std::vector<std::pair<std::string, std::string>> batch;
    int rejected = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        // A line that is too long is not parsed at all; the null value put in its place fails the
        // object test and counts as rejected.
        auto event = line.size() <= kMaxEventLine ? nlohmann::json::parse(line, nullptr, false) : nlohmann::json();
        bool ok = event.is_object() && event.contains("event") && event["event"].is_string() &&
                  !event["event"].get<std::string>().empty() && event["event"].get<std::string>().size() <= 64;
        if (ok) batch.emplace_back(event["event"].get<std::string>(), event.dump());
        else ++rejected;
    }
    // Both the address and the device pay: a device cannot be spread over addresses, nor an
    // address over made-up devices.
    double now = LimitClock();
    SharedTokenBuckets::Taken byAddress = events->Take("address " + remote, batch.size(), now);
    std::size_t allowed = byAddress.got;
    int retryAfter = byAddress.retryAfter;
    if (!device.empty() && allowed > 0) {
        // Asks only for what the address was granted. Of 10 events, with 8 granted to the address
        // and 5 to the device, 5 are stored and 5 are limited; the address has still paid 8.
        SharedTokenBuckets::Taken byDevice = events->Take("device " + device, allowed, now);
        // The address's wait, when there is one, takes precedence over the device's.
        if (byDevice.got < allowed && retryAfter == 0) retryAfter = byDevice.retryAfter;
        allowed = byDevice.got;
    }
    std::size_t limited = batch.size() - allowed;
    // Keeps the first events in the order sent and drops the rest.
    batch.resize(allowed);
    if (rejected > 0)
        log(ServerLogLevel::Warning, "[Server] Analytics from " + remote + ": " + std::to_string(rejected) +
                                         " line(s) were not events and are dropped");
    if (limited > 0)
        log(ServerLogLevel::Warning, "[Server] Analytics from " + remote + ": " + std::to_string(limited) +
                                         " event(s) over the per-minute limit are dropped");
    // Only a batch of which nothing got through is refused. A partly stored one succeeds and
    // reports the dropped count as "limited", as sending it again whole would store some events
    // twice.
    if (allowed == 0 && limited > 0) return HttpTooMany(retryAfter, "too many analytics events");
    bool stored = batch.empty() || storage->AddEvents(device, batch);
    if (!stored) return JsonReply({{"error", "not stored"}}, 500);
    nlohmann::json answer = {{"stored", batch.size()}, {"rejected", rejected}};
    if (limited > 0) answer["limited"] = limited;
    return JsonReply(answer);
}

HttpReply HttpService::Impl::Account(const std::string& call, const Request& req, const std::string& remote) {
    // Paid before the call is looked at, so failed and unknown calls cost a token too.
    SharedTokenBuckets::Taken taken = accountCalls->Take(remote, 1, LimitClock());
    if (taken.got == 0) {
        log(ServerLogLevel::Warning, "[Accounts] Too many account calls from " + remote + "; refused for " +
                                         std::to_string(taken.retryAfter) + " s");
        return HttpTooMany(taken.retryAfter, "too many account calls from this address");
    }
    AccountEndpoints::Answer a = accounts->Handle(call, req.body(), remote);
    return {a.status, a.body, "application/json", {}};
}

HttpReply HttpService::Impl::Content(std::string_view path, const std::string& remote) {
    // Decoded once, before the path is split, so "%2e%2e" and "%2F" are judged as the ".." and "/"
    // they stand for.
    auto decoded = HttpPercentDecoded(path);
    HttpReply missing{404, "Not Found", "text/plain", {}};
    // A zero byte would end the name early when it reaches open() as a C string.
    if (!decoded || decoded->empty() || decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos)
        return missing;
    fs::path relative;
    // Splits by "/" and refuses empty, "." and ".." parts, so the path cannot climb out of the
    // folder. "a/b.png" gives "a" and "b.png". The <= lets a trailing slash yield a last, empty
    // part, which is refused.
    for (std::size_t at = 0; at <= decoded->size();) {
        std::size_t slash = decoded->find('/', at);
        std::string part = decoded->substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (part.empty() || part == "." || part == "..") return missing;
        relative /= part;
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    // A link anywhere on the way makes the canonical path differ from the plain one: only
    // regular files that sit in the folder itself are served.
    fs::path plain = contentRoot / relative;
    std::error_code ec;
    // Also fails for a file that does not exist, which gives the plain 404 without a log line.
    fs::path real = fs::canonical(plain, ec);
    if (ec) return missing;
    if (real != plain) {
        log(ServerLogLevel::Warning, "[Server] Refused /content/" + *decoded + " to " + remote + ": a link is on its way");
        return missing;
    }
    // O_NOFOLLOW covers a last part that became a link after the comparison above.
    int fd = ::open(plain.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return missing;
    struct stat st {};
    std::string body;
    // Asks the open descriptor, not the path, so type and size belong to the very file that is
    // read. Folders are turned away here.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        body.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < body.size()) {
            ssize_t n = ::read(fd, body.data() + got, body.size() - got);
            // read() may give fewer bytes than asked, hence the loop; an end of file or an error
            // stops it. The body is then cut to what was read, so a file that shrank leaves no
            // padding of zeros.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        body.resize(got);
    } else {
        ::close(fd);
        return missing;
    }
    ::close(fd);
    return {200, std::move(body), HttpContentType(plain), {}};
}

}  // namespace kv::server
