/*
 * Starts the game against the HTTP server it runs for itself and follows what that server offers
 * through to what the player hears and sees. The fixture gives each test an empty data folder with
 * the preferences file inside it. Both tests then keep one order: build ServiceStartup from an
 * empty configuration, attach it to the engine, boot, and run frames until BannerDownloader has
 * finished. From there one test goes from the stored files and preferences to the horn and the
 * billboards, the other from a remote configuration value to the opened page and its pictures.
 */
#include "app/console/ServiceStartup.h"
#include "game/horns/TeloletManager.h"
#include "game/customisation/LiveryManager.h"
#include "game/remote/BannerDownloader.h"
#include "game/remote/BillboardManager.h"
#include "platform/remote.h"
#include "platform/web.h"
#include "server/http/DefaultContent.h"
#include "server/http/HttpService.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LoopbackHttp.h"

#include <unistd.h>

#include <filesystem>

namespace kv {
namespace {

// The game as a player launches it on a fresh machine: no server in config.json, so it runs its
// own on loopback, and everything downloadable comes from there.
class FreshMachine : public test::GameFixture {
protected:
    // The process id in the folder name keeps test processes that run side by side out of each
    // other's files. The folder is cleared first because a leftover download or preference would
    // make the machine no longer fresh.
    FreshMachine() {
        data = std::filesystem::temp_directory_path() / ("kv-fresh-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        StartEngine(PreferenceStore::OpenFile(data / "prefs.sqlite"), data.string());
        NewProcess();
    }
    ~FreshMachine() override {
        // The engine goes before its folder, since it was started on a preferences file in there.
        // The base class destructor runs only after this body, too late for that.
        engine.reset();
        std::filesystem::remove_all(data);
    }
    std::filesystem::path data;
};

TEST_F(FreshMachine, TheGameDownloadsTheViralHornsAndTheBannerFromItsOwnServerAndPlaysAViralHorn) {
    ServiceStartup services(GameConfig{}, data, /*launchBrowser=*/false);
    ASSERT_NE(services.embedded(), nullptr);
    services.Attach(*engine);
    BootAndWait();  // the start-up screen, while the downloads run
    auto* banner = BannerDownloader::Instance.get();
    ASSERT_NE(banner, nullptr);
    // The horns are awaited by their own key as well as the banner's, because the checks below
    // read the results of both downloads.
    test::RunUntilReal(*engine, [&] {
        return banner->finished && Prefs().HasKey("TeloletViral3") && Prefs().HasKey("banner_path");
    });
    for (const char* file : {"TeloletViral1.mp3", "TeloletViral2.mp3", "TeloletViral3.mp3", "banner_cache.png"})
        EXPECT_TRUE(Files::Exists(data / file)) << file;
    // The preference holds the full path of the stored file, not just its name.
    EXPECT_EQ(Prefs().GetString("TeloletViral1"), (data / "TeloletViral1.mp3").string());
    EXPECT_EQ(Prefs().GetString("banner_version"), "1");
    EXPECT_TRUE(banner->isReady);

    // The viral set unlocked for the first truck, as the garage's unlock writes it.
    Prefs().SetInt("TeloletViral1_v0_0", 3);
    OpenPlay("Offline");
    auto* horns = Get<TeloletManager>("tag:Player");
    ASSERT_NE(horns, nullptr);
    // The button is clicked only once the horns report the viral set ready, which need not be so
    // as soon as the scene is open.
    test::RunUntilReal(*engine, [&] { return horns->viralReady; });
    auto lines = RunScript(
        "click CanvasOffline/PanelKontrol/PanelBasuri/TeloletViral1/Button\n"
        "sounds\n"
        "wait 0.6\n"
        "get World/Billboards/Billboard0\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["hit"], true);
    bool played = false;
    for (const auto& s : lines[1]["sounds"]) played |= s["clip"] == "TeloletViral1" && s["kind"] == "PlayOneShot";
    EXPECT_TRUE(played) << lines[1].dump();
    auto* billboard = Get<BillboardManager>("World/Billboards/Billboard0");
    ASSERT_NE(billboard, nullptr);
    EXPECT_TRUE(billboard->shown) << "the world's billboards show the downloaded banner";
    EXPECT_EQ(FindObjectsOfType<BillboardManager>().size(), 4u) << "three boards in the world and the interface one";
}

TEST_F(FreshMachine, TheLiveryTabsDownloadButtonOpensTheConfiguredPageWhichTheGamesOwnServerServes) {
    ServiceStartup services(GameConfig{}, data, /*launchBrowser=*/false);
    ASSERT_NE(services.embedded(), nullptr);
    services.Attach(*engine);
    BootAndWait();
    auto* banner = BannerDownloader::Instance.get();
    ASSERT_NE(banner, nullptr);
    test::RunUntilReal(*engine, [&] { return banner->finished; });  // the remote configuration is in
    const std::string page = RemoteConfig::GetValue(LiveryManager::kDownloadPageKey).StringValue;
    // The expected address is built from the server's own base URL, so no fixed port is assumed.
    EXPECT_EQ(page, services.embedded()->baseUrl() + "/content/liveries.html");

    auto lines = RunScript(
        "click CanvasMenu/HomePanel/ButtonSelect\n"
        "frames 2\n"
        "click CanvasMenu/GaragePanel/CustomCar/ButtonLivery\n"
        "frames 2\n"
        "click CanvasMenu/GaragePanel/CustomArea/LiveryTab/ButtonDownload\n");
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) EXPECT_EQ(line["hit"], true) << line.dump();
    ASSERT_EQ(WebPages::opened().size(), 1u);
    EXPECT_EQ(WebPages::opened()[0], page);

    // What the browser gets: the page, and every picture it lists as the own-livery tab takes them.
    httplib::Client http("127.0.0.1", services.embedded()->port());
    auto answer = http.Get("/content/liveries.html");
    // An httplib result is empty when the request itself failed, so it is tested before the status
    // is read.
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    EXPECT_NE(answer->get_header_value("Content-Type").find("text/html"), std::string::npos);
    const auto pictures = server::DefaultLiveryFiles();
    EXPECT_EQ(pictures.size(), Resources::LoadAll<Texture2D>("Livery").size()) << "one per ready-made livery";
    for (const std::string& file : pictures) {
        SCOPED_TRACE(file);
        // The page names its pictures without a folder, so a browser looks for them beside the
        // page, under /content/, where the next request fetches them.
        EXPECT_NE(answer->body.find("src=\"" + file + "\""), std::string::npos);
        auto picture = http.Get("/content/" + file);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->status, 200);
        Texture2D decoded(2, 2);
        // Decoding has to succeed before the size is looked at: an untouched 2 by 2 texture would
        // pass both size checks.
        ASSERT_TRUE(decoded.LoadImage(std::span(reinterpret_cast<const uint8_t*>(picture->body.data()), picture->body.size())));
        EXPECT_EQ(decoded.width(), decoded.height());
        EXPECT_LE(decoded.width(), 3264);
    }
}

}  // namespace
}  // namespace kv
