#pragma once
// The real services the shared-server tests run beside them, each in a temporary folder on
// loopback and gone with the object (or with the test process, however that ends): redis-server,
// a PostgreSQL cluster (initdb, then the server as the `postgres` user when the tests run as
// root, since PostgreSQL refuses root; reached through a unix socket in its folder only), and
// kestrovan-server itself. Waiting for a process to start is the one wall-clock wait: bounded.
#include "tests/support/Process.h"

#include <pqxx/pqxx>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

namespace services_fs = std::filesystem;

/// A port nobody listens on now (TCP or UDP) on 127.0.0.1.
inline int FreeLoopbackPort(int type = SOCK_STREAM) {
    int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

inline bool AcceptsTcp(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

/// Polls `ready` every 10 ms until it holds or `seconds` have gone.
inline bool WaitForStart(const std::function<bool()>& ready, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
}

/// A fresh temporary folder for one service of this test process (under `base`, or the
/// temporary folder).
inline services_fs::path ServiceFolder(const std::string& what, services_fs::path base = {}) {
    static int count = 0;
    if (base.empty()) base = services_fs::temp_directory_path();
    auto dir = base / ("kestrovan-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++count));
    services_fs::remove_all(dir);
    services_fs::create_directories(dir);
    return dir;
}

/// A child running `argv` with its output in `log`; it gets `deathSignal` when the test process
/// ends. `asUser` (as root only) is the account it runs under.
inline pid_t SpawnService(const std::vector<std::string>& argv, const services_fs::path& log, int deathSignal,
                          const passwd* asUser = nullptr) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (asUser) {
        // Credentials first: changing them clears the parent-death signal.
        if (initgroups(asUser->pw_name, asUser->pw_gid) != 0 || setgid(asUser->pw_gid) != 0 || setuid(asUser->pw_uid) != 0) _exit(126);
    }
    prctl(PR_SET_PDEATHSIG, deathSignal);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

inline void StopService(pid_t& pid, int signal) {
    if (pid <= 0) return;
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

inline std::string ReadFile(const services_fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// redis-server on a free loopback port, with nothing saved.
class RedisProcess {
public:
    bool Start(std::string& why) {
        std::string binary;
        for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
            if (services_fs::exists(p)) binary = p;
        if (binary.empty()) {
            why = "redis-server is not installed (Debian package redis-server)";
            missing_ = true;
            return false;
        }
        dir_ = ServiceFolder("redis");
        port_ = FreeLoopbackPort();
        pid_ = SpawnService({binary, "--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
                             "--dir", dir_.string(), "--logfile", "redis.log"},
                            dir_ / "out.log", SIGTERM);
        if (WaitForStart([&] { return AcceptsTcp(port_) || waitpid(pid_, nullptr, WNOHANG) == pid_; }, 60) && AcceptsTcp(port_))
            return true;
        why = "redis-server did not start (see " + (dir_ / "redis.log").string() + ")";
        return false;
    }
    ~RedisProcess() {
        StopService(pid_, SIGTERM);
        std::error_code ec;
        if (!dir_.empty()) services_fs::remove_all(dir_, ec);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    /// Whether a failed start was for want of the program: only then may a test skip.
    bool missing() const { return missing_; }

private:
    bool missing_ = false;
    services_fs::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

/// The folder of PostgreSQL's programs (initdb, postgres), or empty when it is not installed.
inline services_fs::path PostgresBinDir() {
    std::vector<services_fs::path> found;
    std::error_code ec;
    for (const auto& entry : services_fs::directory_iterator("/usr/lib/postgresql", ec))
        if (services_fs::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
    });
    if (!found.empty()) return found.back();
    if (services_fs::exists("/usr/local/bin/initdb") && services_fs::exists("/usr/local/bin/postgres")) return "/usr/local/bin";
    return {};
}

/// A PostgreSQL cluster of its own: no TCP, a unix socket in its folder, trust for that socket
/// only (the folder is its owner's alone).
class PostgresProcess {
public:
    bool Start(std::string& why) {
        services_fs::path bin = PostgresBinDir();
        if (bin.empty()) {
            why = "PostgreSQL is not installed (Debian package postgresql)";
            missing_ = true;
            return false;
        }
        const passwd* user = nullptr;
        if (geteuid() == 0) {
            user = getpwnam("postgres");
            if (!user) {
                why = "running as root, and there is no postgres user to run PostgreSQL as";
                return false;
            }
        }
        // The postgres user must reach its folder: /tmp whatever TMPDIR says (it may be root's own).
        dir_ = ServiceFolder("postgres", user ? services_fs::path("/tmp") : services_fs::path());
        if (user && chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            why = "cannot give " + dir_.string() + " to the postgres user";
            return false;
        }
        services_fs::permissions(dir_, services_fs::perms::owner_all);
        port_ = FreeLoopbackPort();
        pid_t init = SpawnService({(bin / "initdb").string(), "-D", (dir_ / "data").string(), "-U", "kestrovan", "-A", "trust",
                                   "-E", "UTF8", "--locale=C", "--no-sync"},
                                  dir_ / "initdb.log", SIGKILL, user);
        int status = 0;
        waitpid(init, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            why = "initdb failed: " + ReadFile(dir_ / "initdb.log");
            return false;
        }
        // SIGQUIT if the test process dies: PostgreSQL's immediate stop.
        pid_ = SpawnService({(bin / "postgres").string(), "-D", (dir_ / "data").string(), "-k", dir_.string(), "-p",
                             std::to_string(port_), "-c", "listen_addresses=", "-c", "fsync=off", "-c", "max_connections=200"},
                            dir_ / "postgres.log", SIGQUIT, user);
        // Up once it takes a connection: the socket is there a moment before that.
        bool exited = false;
        auto accepts = [&] {
            try {
                pqxx::connection probe(Url("postgres"));
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        if (!WaitForStart([&] { return (exited = waitpid(pid_, nullptr, WNOHANG) == pid_) || accepts(); }, 60) || exited) {
            if (exited) pid_ = -1;
            why = "PostgreSQL did not start: " + ReadFile(dir_ / "postgres.log");
            return false;
        }
        return true;
    }
    ~PostgresProcess() {
        StopService(pid_, SIGINT);  // the fast stop: disconnects clients, then ends
        std::error_code ec;
        if (!dir_.empty()) services_fs::remove_all(dir_, ec);
    }
    /// The URL of database `name` in this cluster.
    std::string Url(const std::string& name) const {
        return "postgresql:///" + name + "?host=" + dir_.string() + "&port=" + std::to_string(port_) + "&user=kestrovan";
    }
    const services_fs::path& folder() const { return dir_; }
    /// Whether a failed start was for want of the program: only then may a test skip.
    bool missing() const { return missing_; }

private:
    bool missing_ = false;
    services_fs::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

/// The one PostgreSQL cluster of this test program: started on first use (a second or two),
/// stopped when the program ends. Null, with the reason in `why`, where it cannot run; `missing`
/// says whether that is for want of PostgreSQL (a test skips) or a failure (a test fails).
inline PostgresProcess* SharedPostgres(std::string& why, bool* missing = nullptr) {
    struct Cluster {
        PostgresProcess process;
        bool ok = false;
        std::string why;
    };
    static Cluster* cluster = [] {
        static Cluster c;
        c.ok = c.process.Start(c.why);
        return &c;
    }();
    why = cluster->why;
    if (missing) *missing = cluster->process.missing();
    return cluster->ok ? &cluster->process : nullptr;
}

/// A new, empty database in `cluster`: its URL.
inline std::string FreshDatabase(PostgresProcess& cluster) {
    static int count = 0;
    std::string name = "kv_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    pqxx::connection admin(cluster.Url("postgres"));
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + name);
    return cluster.Url(name);
}

/// kestrovan-server run, as an operator starts it, from the build's bin folder.
class ServerProcess {
public:
    /// `dir` holds its config files; `httpPort` must answer GET /config once it is up.
    bool Start(const services_fs::path& dir, const std::vector<std::string>& args, int httpPort, std::string& why) {
        dir_ = dir;
        std::vector<std::string> argv{BinDir() + "/kestrovan-server", "run"};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = SpawnService(argv, dir / "server.log", SIGTERM);
        bool up = WaitForStart([&] { return AcceptsTcp(httpPort) || waitpid(pid_, nullptr, WNOHANG) == pid_; }, 60);
        if (up && AcceptsTcp(httpPort)) return true;
        why = "kestrovan-server did not start: " + log();
        pid_ = -1;
        return false;
    }
    void Stop() { StopService(pid_, SIGTERM); }
    ~ServerProcess() { Stop(); }
    std::string log() const { return ReadFile(dir_ / "server.log"); }

private:
    services_fs::path dir_;
    pid_t pid_ = -1;
};

}  // namespace kv::test
