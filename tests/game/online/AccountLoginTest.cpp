// The menu's account on a fresh machine: the game's own server makes the account on the first
// start, the name dialog checks and registers a display name, the multiplayer button takes the
// named player online under that name, and with no server to reach the no-connection notice shows.
#include "app/console/EmbeddedRooms.h"
#include "app/console/ServiceStartup.h"
#include "game/online/PlayFabManager.h"
#include "game/online/TextInput.h"
#include "platform/account.h"
#include "platform/multiplayer.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LoopbackHttp.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

namespace kv::test {
namespace {

/// A loopback port nothing listens on: one the system handed out and took back.
int ClosedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class AccountLoginTest : public GameFixture {
protected:
    AccountLoginTest() {
        data = std::filesystem::temp_directory_path() / ("kv-account-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        StartEngine(PreferenceStore::OpenFile(data / "prefs.sqlite"), data.string());
        NewProcess();
    }
    ~AccountLoginTest() override {
        engine.reset();
        services.reset();
        std::filesystem::remove_all(data);
    }
    void Launch(GameConfig config = {}) {
        services = std::make_unique<ServiceStartup>(config, data, /*launchBrowser=*/false);
        services->Attach(*engine);
        InstallEmbeddedRoomServer(services->accountSecret());
        Boot();
    }
    PlayFabManager* Manager() { return Get<PlayFabManager>("PlayFabManager"); }
    /// Types `name` into the dialog's field and submits it, then waits for the service's answer.
    void Submit(const std::string& name) {
        Get<TextInput>("CanvasMenu/LoginPanel/NameInputField")->SetText(name);
        Manager()->RegisterDisplayName();
        RunUntilReal(*engine, [&] { return Active("CanvasMenu/LoginPanel/Warning") || Active("CanvasMenu/LoginPanel/Sukses") ||
                                           Active("CanvasMenu/LoginPanel/ToShort"); });
    }
    std::string Shown() {
        for (const char* notice : {"ToShort", "Warning", "Sukses"})
            if (Active(std::string("CanvasMenu/LoginPanel/") + notice)) return notice;
        return "none";
    }

    std::filesystem::path data;
    std::unique_ptr<ServiceStartup> services;
};

TEST_F(AccountLoginTest, AFirstRunMakesTheAccountFindsNoNameAndOpensTheNameDialog) {
    Launch();
    RunUntilReal(*engine, [&] { return Prefs().HasKey("UserID"); });
    EXPECT_TRUE(Account::IsClientLoggedIn());
    EXPECT_EQ(Prefs().GetString("UserID").size(), 16u);
    EXPECT_TRUE(Prefs().HasKey("Username"));
    EXPECT_EQ(Prefs().GetString("Username", "?"), "");
    EXPECT_TRUE(Active("CanvasMenu/LoginPanel"));
    EXPECT_FALSE(Active("CanvasMenu/LoginPanel/buttonCancel"));
    EXPECT_FALSE(Active("CanvasMenu/HomePanel/buttonDelete"));
    EXPECT_FALSE(Active("CanvasMenu/LoadingPanel"));

    // Back in the menu later in the run: no second sign-in.
    OpenPlay("Offline");
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    RunUntilReal(*engine, [] { return false; }, 0.2);
    EXPECT_EQ(CountLogged("Playfab Login"), 1);
}

TEST_F(AccountLoginTest, TheNameDialogRefusesShortTakenAndProfaneNamesAndKeepsAnAcceptedOne) {
    Launch();
    RunUntilReal(*engine, [&] { return Prefs().HasKey("UserID"); });
    // Another player already drives as "Kestro".
    httplib::Client other("127.0.0.1", services->embedded()->port());
    auto login = other.Post("/account/login", R"({"device_id": "another-device-01", "create_account": true})", "application/json");
    ASSERT_TRUE(login);
    std::string ticket = nlohmann::json::parse(login->body)["session_ticket"];
    ASSERT_EQ(other.Post("/account/display-name", nlohmann::json{{"session_ticket", ticket}, {"display_name", "Kestro"}}.dump(),
                         "application/json")->status, 200);

    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"Budi", "ToShort"},          // 4 characters: nothing is sent
        {"kestro", "Warning"},        // another player's name
        {"Anjing Galak", "Warning"},  // a listed word
        {"Budi ", "Warning"},         // a space at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Submit(c.typed);
        EXPECT_EQ(Shown(), c.shown);
    }
    // The accepted one as a player enters it: a tap on the field, the name typed, Return.
    engine->RunFor(10.6);  // the start-up screen covers the menu until it ends
    Get<TextInput>("CanvasMenu/LoginPanel/NameInputField")->SetText("");
    auto typed = RunScript("click CanvasMenu/LoginPanel/NameInputField\ntype \"Budi Santoso\"\nkey Return\n");
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0]["hit"], true);
    EXPECT_NE(typed[1].value("typed", false), false) << typed[1].dump();
    RunUntilReal(*engine, [&] { return Shown() == "Sukses"; }, 10.0);
    EXPECT_EQ(Shown(), "Sukses");
    EXPECT_EQ(Prefs().GetString("Username"), "Budi Santoso");
    EXPECT_EQ(Network::NickName(), "Budi Santoso");
    EXPECT_EQ(Get<Text>("CanvasMenu/HomePanel/AccountInfo/PemainName")->text(), "Budi Santoso");
    EXPECT_TRUE(Active("CanvasMenu/HomePanel/buttonDelete"));
    EXPECT_TRUE(Active("CanvasMenu/LoginPanel/buttonCancel"));

    // Online under the account's name: the room server reads it from the ticket.
    Manager()->TombolMultiplayer();
    RunUntilReal(*engine, [] { return Network::IsConnectedAndReady(); });
    EXPECT_EQ(Prefs().GetString("GameType"), "Online");
    EXPECT_TRUE(Network::IsConnected());
    EXPECT_EQ(Network::NickName(), "Budi Santoso");
}

// The name typed through the console the moment the menu is up, and again the moment the
// sign-in has answered (its account-information question still open): either way the typed name
// is the stored one and the account's once the sign-in is over, and the dialog does not return.
TEST_F(AccountLoginTest, ANameTypedWhileTheSignInIsUnderWayIsTheAccountsNameWhenItEnds) {
    struct Case {
        const char* name;
        bool afterTheLoginAnswer;
    } cases[] = {{"Budi Santoso", false}, {"Sari Dewi", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (engine) {  // a fresh machine for each
            engine.reset();
            services.reset();
            std::filesystem::remove_all(data);
            std::filesystem::create_directories(data);
            StartEngine(PreferenceStore::OpenFile(data / "prefs.sqlite"), data.string());
            NewProcess();
        }
        Launch();
        if (c.afterTheLoginAnswer) RunUntilReal(*engine, [] { return Account::IsClientLoggedIn(); });
        else ASSERT_FALSE(Account::IsClientLoggedIn()) << "the sign-in is still under way";
        auto replies = RunScript(std::string("call CanvasMenu/LoginPanel/NameInputField TextInput SetText \"") + c.name +
                                 "\"\ncall PlayFabManager PlayFabManager RegisterDisplayName\n");
        for (const auto& reply : replies) EXPECT_FALSE(reply.contains("error")) << reply.dump();
        RunUntilReal(*engine, [&] { return Shown() == "Sukses" && Prefs().HasKey("UserID"); }, 10.0);
        RunUntilReal(*engine, [] { return false; }, 0.5);  // any late answer has come by now
        EXPECT_EQ(Shown(), "Sukses");
        EXPECT_EQ(Prefs().GetString("Username", "?"), c.name);
        EXPECT_EQ(Network::NickName(), c.name);
        EXPECT_EQ(Get<Text>("CanvasMenu/HomePanel/AccountInfo/PemainName")->text(), c.name);
        auto info = Account::GetAccountInfo();
        RunUntilReal(*engine, [&] { return info->done; });
        EXPECT_EQ(info->displayName, c.name) << "the account has the name the game stored";
        EXPECT_TRUE(Active("CanvasMenu/LoginPanel/buttonCancel")) << "a named account: the dialog may be closed";
    }
}

TEST_F(AccountLoginTest, DeletingTheAccountWipesTheStoreAtOnceAndQuitsWhenTheServiceAnswers) {
    Launch();
    RunUntilReal(*engine, [&] { return Prefs().HasKey("UserID"); });
    Submit("Sari Dewi");
    ASSERT_EQ(Shown(), "Sukses");
    Prefs().SetInt("Vehicle1", 3);

    Manager()->DeleteAccount();
    EXPECT_FALSE(Prefs().HasKey("Username"));
    EXPECT_FALSE(Prefs().HasKey("Vehicle1"));
    RunUntilReal(*engine, [] { return Application::quitRequested(); }, 10.0);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_TRUE(Logged("Android device ID unlinked successfully.")) << "the quit waits for the unlink";
    EXPECT_TRUE(Logged("Player statistics deleted successfully."));
    EXPECT_TRUE(Logged("User logged out."));
    EXPECT_FALSE(Account::IsClientLoggedIn());
}

TEST_F(AccountLoginTest, WithNoServerToReachTheSignInFailsToTheNoConnectionNoticeAndTheOnlineGameDoesNotStart) {
    GameConfig config;
    config.ContentServer = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
    Prefs().SetString("UserID", "0123456789ABCDEF");  // from an earlier run
    Launch(config);
    RunUntilReal(*engine, [&] { return Active("CanvasMenu/NoInternetPannel"); }, 10.0);
    EXPECT_TRUE(Active("CanvasMenu/NoInternetPannel"));
    EXPECT_FALSE(Active("CanvasMenu/LoadingPanel"));
    EXPECT_EQ(Get<Text>("CanvasMenu/HomePanel/AccountInfo/PemainID")->text(), "0123456789ABCDEF");
    EXPECT_FALSE(Account::IsClientLoggedIn());

    At("CanvasMenu/NoInternetPannel")->SetActive(false);
    Manager()->TombolMultiplayer();  // tries to sign in again, and fails again
    RunUntilReal(*engine, [&] { return Active("CanvasMenu/NoInternetPannel"); }, 10.0);
    EXPECT_TRUE(Active("CanvasMenu/NoInternetPannel"));
    EXPECT_FALSE(Prefs().HasKey("GameType"));

    // No network at all: the notice, and nothing is asked of the service.
    At("CanvasMenu/NoInternetPannel")->SetActive(false);
    Connectivity::SimulateOffline(true);
    Manager()->TombolMultiplayer();
    EXPECT_TRUE(Active("CanvasMenu/NoInternetPannel"));
    EXPECT_FALSE(Active("CanvasMenu/LoadingPanel"));

    // Deleting with no service: the store is wiped all the same, and the game stays open.
    Manager()->DeleteAccount();
    EXPECT_FALSE(Prefs().HasKey("UserID"));
    RunUntilReal(*engine, [&] { return Logged("Error deleting player statistics: "); }, 10.0);
    EXPECT_TRUE(Logged("Error unlinking Android device ID: "));
    EXPECT_FALSE(Application::quitRequested());
}

}  // namespace
}  // namespace kv::test
