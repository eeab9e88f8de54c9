#include "game/common/PrefKeys.h"
#include "game/remote/BannerDownloader.h"
#include "game/remote/BillboardManager.h"
#include "game/remote/FirebaseManager.h"
#include "platform/analytics.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/web.h"
#include "server/http/DefaultContent.h"
#include "tests/support/RemoteFixture.h"

#include <chrono>
#include <fstream>

namespace kv {
namespace {

class RemoteContent : public test::RemoteFixture {
protected:
    BannerDownloader* RunBanner() {
        auto* go = GameObject::Create("BannerDownloader");
        auto* d = go->AddComponent<BannerDownloader>();
        test::RunUntilReal(*engine, [d] { return d->finished; });
        EXPECT_TRUE(d->finished);
        Object::DestroyImmediate(go);  // the next run of the app makes its own
        return d;
    }
    std::string Cache() const { return (data / "banner_cache.png").string(); }

    struct Popup {
        GameObject* update;
        GameObject* popup;
        Image* icon;
        Button* download;
        FirebaseManager* manager;
    };
    Popup MakeManager() {
        auto* go = GameObject::Create("FirebaseManager");
        auto* m = go->AddComponent<FirebaseManager>();
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        Popup p{GameObject::Create("UpdatePanel", canvas->transform()), GameObject::Create("PopupPanel", canvas->transform()),
                nullptr, nullptr, m};
        p.update->SetActive(false);
        p.popup->SetActive(false);
        p.icon = GameObject::Create("Icon", p.popup->transform())->AddComponent<Image>();
        p.download = GameObject::Create("Download", p.popup->transform())->AddComponent<Button>();
        m->UpdatePanel = p.update;
        m->popupPanel = p.popup;
        m->gameIcon = p.icon;
        m->downloadButton = p.download;
        return p;
    }
};

TEST_F(RemoteContent, TheBannerVersionIsTheTextAfterTheLastUnderscoreOfTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "unknown"},
        {"https://cdn.example/promo_12.png", "12"},
        {"https://cdn.example/promo.png", "unknown"},
        {"https://cdn.example/promo_.png", "unknown"},
        {"https://cdn.example/a_b/promo_3.png?token=x_9", "3"},
        {"https://cdn.example/banner_v2_final.jpg", "final"},
        {"https://cdn.example/promo_12", "12"},
        {"https://cdn.example/dir/", "unknown"},
    };
    for (auto [url, version] : cases) EXPECT_EQ(BannerDownloader::ExtractVersionFromUrl(url), version) << url;
}

TEST_F(RemoteContent, TheBannerIsDownloadedOncePerVersionAndKeptWhenTheConfigurationDropsIt) {
    struct Step {
        const char* banner;   // the remote "banner"; null: no such key
        int hitsAfter;        // downloads of the odd server's pictures so far
        const char* version;  // stored "banner_version" after the run
        bool cached;
    };
    const Step steps[] = {
        {"{odd}/good-promo_1.png", 1, "1", true},   // fresh: downloaded
        {"{odd}/good-promo_1.png", 1, "1", true},   // same version, file kept: not again
        {"{odd}/good-promo_2.png", 2, "2", true},   // a new version
        {"{odd}/good-promo.png", 3, "unknown", true},
        {"{odd}/good-promo.png", 3, "unknown", true},  // "unknown" once cached: never again
        {nullptr, 3, "unknown", true},                 // removed remotely: the cached one stays
        {"{odd}/corrupt-promo_4.png", 3, "4", true},   // failed: the version is recorded, the old file stays
    };
    int hits = 0;
    for (const Step& s : steps) {
        // Each step is a later run of the app, after the kept configuration has aged out.
        StartEngine(PreferenceStore::OpenFile(data / "prefs.sqlite"), data.string());
        std::filesystem::remove(data / "remote-config.json");
        nlohmann::json values = {{"link", "https://varnoth.example/promo"}};
        if (s.banner) values["banner"] = s.banner;
        Serve(values);
        BannerDownloader* d = RunBanner();
        hits = Hits("/good-promo_1.png") + Hits("/good-promo_2.png") + Hits("/good-promo.png");
        EXPECT_EQ(hits, s.hitsAfter) << (s.banner ? s.banner : "(none)");
        EXPECT_EQ(Prefs().GetString(PrefKeys::BannerVersion), s.version) << (s.banner ? s.banner : "(none)");
        EXPECT_EQ(d->isReady, s.cached);
        EXPECT_EQ(Prefs().GetString(PrefKeys::BannerPath), Cache());
        EXPECT_EQ(Prefs().GetString(PrefKeys::BannerLink), "https://varnoth.example/promo");
    }
    Texture2D picture(2, 2);
    ASSERT_TRUE(picture.LoadImage(Files::ReadAllBytes(Cache())));
    EXPECT_EQ(picture.width(), 512) << "the last good banner is the cached one";
}

TEST_F(RemoteContent, AFailedFirstBannerWritesNoFileAndABillboardShowsTheCachedOneAndOpensTheLink) {
    Serve({{"banner", "{odd}/missing_7.png"}, {"link", "https://varnoth.example/"}});
    BannerDownloader* d = RunBanner();
    EXPECT_FALSE(d->isReady);
    EXPECT_FALSE(Files::Exists(Cache()));
    EXPECT_EQ(Prefs().GetString(PrefKeys::BannerVersion), "7");

    std::string error;
    ASSERT_TRUE(Files::WriteAllBytes(Cache(), server::MakeDefaultContent("banner_1.png"), error));
    Prefs().SetString(PrefKeys::BannerLink, "https://varnoth.example/promo");
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* board = GameObject::Create("Billboard", canvas->transform());
    auto* billboard = board->AddComponent<BillboardManager>();
    billboard->billboardImage = board->AddComponent<Image>();
    billboard->billboardButton = board->AddComponent<Button>();
    engine->RunFor(0.3);
    EXPECT_FALSE(billboard->shown) << "it waits half a second";
    engine->RunFor(0.3);
    ASSERT_TRUE(billboard->shown);
    ASSERT_NE(billboard->billboardImage->sprite(), nullptr);
    EXPECT_EQ(billboard->billboardImage->sprite()->texture->width(), 512);
    billboard->billboardButton->Press();
    ASSERT_EQ(WebPages::opened().size(), 1u);
    EXPECT_EQ(WebPages::opened()[0], "https://varnoth.example/promo");
}

TEST_F(RemoteContent, ABannerWithAFileAddressIsNeverRead) {
    std::string error;
    ASSERT_TRUE(Files::WriteAllBytes(root / "secret_3.png", server::MakeDefaultContent("banner_1.png"), error));
    Serve({{"banner", "file://" + (root / "secret_3.png").string()}, {"link", "https://varnoth.example/"}});
    BannerDownloader* d = RunBanner();
    EXPECT_FALSE(d->isReady);
    EXPECT_FALSE(Files::Exists(Cache())) << "the file named by the server was not copied";
    EXPECT_TRUE(Logged("is not an http or https address; it is not fetched"));
}

TEST_F(RemoteContent, KeptValuesFromAnotherServerAreNotUsed) {
    // An earlier run's embedded server, on a port something else may hold now.
    const double now = std::chrono::duration<double>(Time::now().time_since_epoch()).count();
    const nlohmann::json kept = {{"fetched_unix", now},
                                 {"server", "http://127.0.0.1:1"},
                                 {"values", {{"banner", "http://127.0.0.1:1/content/banner_1.png"}}}};
    std::ofstream(data / "remote-config.json") << kept.dump();
    Serve({{"banner", "{base}/content/banner_2.png"}});
    auto fetch = RemoteConfig::FetchAsync();
    test::RunUntilReal(*engine, [&] { return fetch->isDone(); });
    EXPECT_TRUE(fetch->IsCompletedSuccessfully());
    RemoteConfig::ActivateAsync();
    EXPECT_EQ(RemoteConfig::GetValue("banner").StringValue, service->baseUrl() + "/content/banner_2.png");
    // The same server's values are used again within their age.
    const std::string from = RemoteService::settings().serverUrl;
    auto again = RemoteConfig::FetchAsync();
    EXPECT_TRUE(again->IsCompletedSuccessfully()) << "no second fetch";
    auto cached = nlohmann::json::parse(std::ifstream(data / "remote-config.json"), nullptr, false);
    EXPECT_EQ(cached.value("server", ""), from);
}

TEST_F(RemoteContent, AnUpdateIsOfferedOnlyForANewerVersionThatParses) {
    struct Case {
        const char* remote;
        const char* app;
        bool offered;
    };
    const Case cases[] = {{"1.3", "1.2", true},  {"1.2", "1.2", false},   {"1.1", "1.2", false},
                          {"1.2.3", "1.2", false}, {"1.3", "1.2.3", true}, {"", "1.0", false},
                          {"abc", "1.0", false},  {"2", "1.9", true},      {"1,3", "1.2", false}};
    for (const Case& c : cases) EXPECT_EQ(FirebaseManager::OffersUpdate(c.remote, c.app), c.offered) << c.remote << " vs " << c.app;

    Serve({{"version", "1.3"}});  // the engine's own version is 1.0
    Popup p = MakeManager();
    test::RunUntilReal(*engine, [&] { return p.update->activeSelf(); }, 10.0);
    EXPECT_TRUE(p.update->activeSelf());
    EXPECT_FLOAT_EQ(p.manager->version, 1.3f);
    EXPECT_TRUE(Logged("[FirebaseManager] Firebase fully initialized."));
    EXPECT_TRUE(Logged("[FirebaseManager] android.permission.POST_NOTIFICATIONS granted."));
    ASSERT_FALSE(Analytics::events().empty());
    EXPECT_EQ(Analytics::events().back(), "update_available");
}

TEST_F(RemoteContent, AnOperatorsMessageReachesTheRunningGameAsAPopupAndOneWithoutAnAddressIsIgnored) {
    Serve({{"version", "1.0"}});
    Popup p = MakeManager();
    Ref<FirebaseManager> second = GameObject::Create("SecondManager")->AddComponent<FirebaseManager>();
    engine->Tick();
    EXPECT_EQ(second, nullptr) << "a later copy destroys itself";
    test::RunUntilReal(*engine, [&] { return Logged("Firebase fully initialized"); }, 10.0);
    EXPECT_EQ(Messaging::MessageReceived().listenerCount(), 1) << "one set of subscriptions";
    engine->RunFor(2.5);  // the first poll learns where the messages stand

    httplib::Client client(service->baseUrl());
    auto refused = client.Post("/admin/messages", {{"Authorization", "Bearer wrong-token-wrong-token"}},
                               R"({"title":"x","url":"https://x.example/"})", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    httplib::Headers op = {{"Authorization", "Bearer operator-token-for-tests"}};
    ASSERT_EQ(client.Post("/admin/messages", op, R"({"title":"No link"})", "application/json")->status, 200);
    ASSERT_EQ(client.Post("/admin/messages", op, R"({"title":"Bus Kestrovan","description":"Our new game","url":"https://varnoth.example/bus"})",
                          "application/json")->status, 200);
    test::RunUntilReal(*engine, [&] { return p.popup->activeSelf(); }, 15.0);
    ASSERT_TRUE(p.popup->activeSelf());
    EXPECT_EQ(p.manager->Url, "https://varnoth.example/bus");
    EXPECT_EQ(p.icon->sprite(), nullptr) << "no icon: the template picture stays";
    p.download->Press();
    ASSERT_EQ(WebPages::opened().size(), 1u);
    EXPECT_EQ(WebPages::opened()[0], "https://varnoth.example/bus");
    EXPECT_EQ(Analytics::events().back(), "CrossPromote");
}

TEST_F(RemoteContent, ThePromoSwitchIsRemembered) {
    RemoteService::Configure({});
    Popup p = MakeManager();
    engine->Tick();
    EXPECT_TRUE(Logged("[FirebaseManager] Firebase not available"));
    p.manager->OnToggleChanged(false);
    EXPECT_EQ(Prefs().GetInt(PrefKeys::PromoNotifications, -1), 0);
    EXPECT_TRUE(Logged("[FirebaseManager] Notifikasi promosi: Nonaktif"));
    p.manager->OnToggleChanged(true);
    EXPECT_EQ(Prefs().GetInt(PrefKeys::PromoNotifications, -1), 1);
    EXPECT_TRUE(Logged("Notifikasi promosi: Aktif"));
}

TEST_F(RemoteContent, AnalyticsStayInTheFileWhileTheServerIsAwayAndGoInBatchesLater) {
    RemoteSettings gone;
    gone.serverUrl = "http://127.0.0.1:9";
    gone.analyticsBatchSeconds = 1.0;
    RemoteService::Configure(gone);
    RemoteService::CheckAndFixDependenciesAsync();
    for (const char* e : {"play_offline", "select_character", "play_online"}) Analytics::LogEvent(e);
    Analytics::LogEvent("update_available", "version", 1.3);
    test::RunUntilReal(*engine, [&] { return Logged("events stay in analytics.jsonl"); }, 10.0);
    auto lines = [&] {
        std::ifstream in(data / "analytics.jsonl");
        int n = 0;
        for (std::string l; std::getline(in, l);) n += !l.empty();
        return n;
    };
    EXPECT_EQ(lines(), 4);
    Serve({});
    RemoteSettings back = RemoteService::settings();
    back.analyticsBatchSeconds = 1.0;
    RemoteService::Configure(back);
    test::RunUntilReal(*engine, [&] { return lines() == 0; }, 15.0);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(service->storedEventNames(),
              (std::vector<std::string>{"play_offline", "select_character", "play_online", "update_available"}));
}

}  // namespace
}  // namespace kv
