// A server's settings file found damaged: it holds the operator's token and the secret every
// session ticket was signed with, so it is never replaced; the server refuses to start and says why.
#include "server/http/ServerSettings.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

enum class Damage { Folder, Fifo, LinkLoop, DanglingLink, Garbage, Huge };

struct DamageCase {
    const char* label;
    Damage damage;
    const char* cause;  ///< what the error line says
};

class DamagedServerSettings : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kestrovan-settings-" + std::string(GetParam().label) + "-" +
                                           std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "server.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    void Make() {
        switch (GetParam().damage) {
            case Damage::Folder: fs::create_directories(file / "inside"); break;
            case Damage::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
            case Damage::LinkLoop: fs::create_symlink(file, file); break;
            case Damage::DanglingLink: fs::create_symlink(dir / "gone.json", file); break;
            case Damage::Garbage: std::ofstream(file) << "{\"operator_token\": \"abc"; break;
            case Damage::Huge: std::ofstream(file) << std::string(2u << 20, ' ') << "{}"; break;
        }
    }
    // What sits at the path, to compare before and after.
    std::string Fingerprint() const {
        std::error_code ec;
        auto status = fs::symlink_status(file, ec);
        std::string kind = std::to_string(static_cast<int>(status.type()));
        if (fs::is_symlink(status)) return kind + fs::read_symlink(file, ec).string();
        if (fs::is_regular_file(status)) {
            std::ifstream in(file);
            return kind + std::string(std::istreambuf_iterator<char>(in), {});
        }
        return kind;
    }

    fs::path dir, file;
};

TEST_P(DamagedServerSettings, AreRefusedWithTheCauseAndLeftAsTheyAre) {
    Make();
    const std::string before = Fingerprint();
    std::vector<std::string> errors;
    auto log = [&](server::ServerLogLevel level, const std::string& line) {
        if (level == server::ServerLogLevel::Error) errors.push_back(line);
    };
    server::ServerSettings settings;
    EXPECT_FALSE(server::ServerSettings::Load(file, settings, log));
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().cause), std::string::npos) << errors[0];
    EXPECT_EQ(Fingerprint(), before) << "the settings are never replaced";
    if (GetParam().damage == Damage::Folder) {
        EXPECT_TRUE(fs::exists(file / "inside"));
    }
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no new settings were written";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedServerSettings,
                         ::testing::Values(DamageCase{"Folder", Damage::Folder, "is a folder, not a file"},
                                           DamageCase{"Fifo", Damage::Fifo, "is a FIFO, not a file"},
                                           DamageCase{"LinkLoop", Damage::LinkLoop, "Too many levels of symbolic links"},
                                           DamageCase{"DanglingLink", Damage::DanglingLink, "is a link to nothing"},
                                           DamageCase{"Garbage", Damage::Garbage, "is not a JSON object"},
                                           DamageCase{"Huge", Damage::Huge, "is larger than 1048576 bytes"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ServerSettingsFile, AnAbsentFileGetsDefaultsThatTheNextStartReads) {
    const fs::path dir = fs::temp_directory_path() / ("kestrovan-settings-absent-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    auto quiet = [](server::ServerLogLevel, const std::string&) {};
    server::ServerSettings first, second;
    ASSERT_TRUE(server::ServerSettings::Load(dir / "server.json", first, quiet));
    ASSERT_TRUE(server::ServerSettings::Load(dir / "server.json", second, quiet));
    EXPECT_EQ(second.operatorToken, first.operatorToken);
    EXPECT_EQ(second.accountSecret, first.accountSecret);
    fs::remove_all(dir);
}

// Root reads any file, so the unreadable case runs the server as an unprivileged user.
TEST(ServerSettingsFile, KestrovanServerRefusesAnUnreadableFileAndSaysWhy) {
    const fs::path dir = fs::temp_directory_path() / ("kestrovan-settings-unreadable-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::all);
    const fs::path file = dir / "server-http.json";
    const std::string kept = R"({"operator_token": "0123456789abcdef0123", "account_secret": "kept"})";
    std::ofstream(file) << kept;
    fs::permissions(file, fs::perms::none);
    const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    ProcessRun run = RunProgram("kestrovan-server", "run --port 0 --http-config " + file.string(),
                                (dir / "stderr.txt").string(), 30, asUser);
    std::ifstream err(dir / "stderr.txt");
    const std::string errors(std::istreambuf_iterator<char>(err), {});
    EXPECT_NE(run.status, 0) << errors;
    EXPECT_NE(errors.find(file.string() + " cannot be read: Permission denied"), std::string::npos) << errors;
    EXPECT_NE(errors.find("the server does not start"), std::string::npos) << errors;
    fs::permissions(file, fs::perms::owner_read);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept) << "the token and secret are kept";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kv::test
