/*
 * Runs the horn downloader against local test servers and checks which files, preference keys and
 * loaded clips each run leaves behind. A test publishes the addresses with Serve, may first plant
 * files or keys from an earlier run, and then calls Run, which returns once the downloader has
 * finished. Files and keys are judged separately, because a failed download must create neither
 * while an older key may stay.
 */
#include "game/horns/TeloletDownloader.h"
#include "platform/prefs.h"
#include "platform/web.h"
#include "server/http/DefaultContent.h"
#include "tests/support/RemoteFixture.h"

#include <fstream>

namespace kv {
namespace {

class HornDownloads : public test::RemoteFixture {
protected:
    // Each call adds a new downloader on a new object, so a test can run it repeatedly against the
    // same data folder. The wait goes by real time because the answers come over HTTP; the check
    // after it catches a wait that ended without a result.
    TeloletDownloader* Run() {
        auto* d = GameObject::Create("TeloletDownloader")->AddComponent<TeloletDownloader>();
        test::RunUntilReal(*engine, [d] { return d->finished; });
        EXPECT_TRUE(d->finished);
        return d;
    }
    std::filesystem::path File(int n) const { return data / ("TeloletViral" + std::to_string(n) + ".mp3"); }
    // The fallback text cannot be mistaken for a stored path, so comparing with it shows that no
    // key was written.
    std::string Key(int n) const { return Prefs().GetString("TeloletViral" + std::to_string(n), "(none)"); }
};

TEST_F(HornDownloads, TheAddressRewriteUndoesOneEscapingOfTheSlashAndNothingElse) {
    // The match is exact and case-sensitive, and it reaches into the query as well. "%25252F"
    // stays as it is because its percent sign is followed by "25252F", so "%252F" does not occur
    // in it.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h.example/o/horns%252FViral1.mp3?alt=media", "https://h.example/o/horns%2FViral1.mp3?alt=media"},
        {"https://h.example/a%252Fb%252Fc.mp3", "https://h.example/a%2Fb%2Fc.mp3"},
        {"https://h.example/a%2Fb.mp3", "https://h.example/a%2Fb.mp3"},
        {"https://h.example/a%252fb.mp3", "https://h.example/a%252fb.mp3"},
        {"https://h.example/a%25252Fb.mp3", "https://h.example/a%25252Fb.mp3"},
        {"https://h.example/a%20b.mp3?x=%252F", "https://h.example/a%20b.mp3?x=%2F"},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(TeloletDownloader::RewriteAddress(in), out) << in;
}

TEST_F(HornDownloads, AFreshDataFolderGetsAllThreeAndAnEscapedPathIsRequestedUnescapedOnce) {
    // Our server decodes "%2F" in the path, so the rewritten address names the file in horns/.
    std::filesystem::create_directories(root / "content" / "horns");
    std::string error;
    // The horn lies in a subfolder so that the escaping matters: "horns%252FViral1.mp3" is
    // rewritten to "horns%2FViral1.mp3", which the server decodes to "horns/Viral1.mp3". Without
    // the rewrite the name would still hold an escaped slash and miss this file.
    ASSERT_TRUE(Files::WriteAllBytes(root / "content" / "horns" / "Viral1.mp3",
                                     server::MakeDefaultContent("TeloletViral1.mp3"), error));
    Serve({{"TeloletViral1_URL", "{base}/content/horns%252FViral1.mp3"},
           {"TeloletViral2_URL", "{base}/content/TeloletViral2.mp3"},
           {"TeloletViral3_URL", "{odd}/good-3.mp3"}});
    TeloletDownloader* d = Run();
    EXPECT_TRUE(d->isReady);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(Files::Exists(File(n))) << n;
        EXPECT_EQ(Key(n), File(n).string()) << n;
    }
    ASSERT_NE(d->teloletViral1, nullptr);
    EXPECT_EQ(d->teloletViral1->name(), "TeloletViral1");
    EXPECT_EQ(Hits("/good-3.mp3"), 1);
}

TEST_F(HornDownloads, ACachedHornIsNeverDownloadedAgainWhateverTheAddressSays) {
    std::string error;
    // Horn 3's sound is stored under horn 2's name: it decodes, so the file counts as usable, and
    // the byte comparison below shows that it was left alone.
    auto old = server::MakeDefaultContent("TeloletViral3.mp3");
    ASSERT_TRUE(Files::WriteAllBytes(File(2), old, error));
    Serve({{"TeloletViral2_URL", "{odd}/good-new-2.mp3"}});
    TeloletDownloader* d = Run();
    EXPECT_EQ(Hits("/good-new-2.mp3"), 0);
    EXPECT_EQ(Files::ReadAllBytes(File(2)), old);
    EXPECT_EQ(Key(2), File(2).string()) << "the key is written again for the kept file";
    EXPECT_NE(d->teloletViral2, nullptr);
    EXPECT_EQ(Key(1), "(none)") << "entry 1 is not configured: skipped";
}

TEST_F(HornDownloads, AKeptHornThatNoLongerDecodesIsDownloadedAgain) {
    std::string error;
    // A run of one repeated letter is not MP3 data, so the file exists but cannot be decoded. This
    // separates the check for a playable file from the check for its presence.
    const std::vector<uint8_t> damaged(3000, 'Z');
    ASSERT_TRUE(Files::WriteAllBytes(File(2), damaged, error));
    Serve({{"TeloletViral2_URL", "{odd}/good-new-2.mp3"}});
    TeloletDownloader* d = Run();
    EXPECT_EQ(Hits("/good-new-2.mp3"), 1);
    EXPECT_NE(Files::ReadAllBytes(File(2)), damaged);
    EXPECT_NE(d->teloletViral2, nullptr);
    EXPECT_TRUE(Logged("[TeloletDownloader] The kept TeloletViral2.mp3 cannot be played; it is downloaded again"));
}

TEST_F(HornDownloads, OnlyWebAddressesFromTheServerAreFetched) {
    // A real horn outside the data folder: a file address from a server must not reach it.
    std::string error;
    // The file is real and playable, so if nothing arrives the reason is the address scheme and
    // not a missing or broken source.
    ASSERT_TRUE(Files::WriteAllBytes(root / "elsewhere.mp3", server::MakeDefaultContent("TeloletViral1.mp3"), error));
    Serve({{"TeloletViral1_URL", "file://" + (root / "elsewhere.mp3").string()},
           {"TeloletViral2_URL", "ftp://127.0.0.1/horn.mp3"}});
    TeloletDownloader* d = Run();
    EXPECT_FALSE(d->isReady);
    EXPECT_FALSE(Files::Exists(File(1)));
    EXPECT_EQ(Key(1), "(none)");
    EXPECT_TRUE(Logged("TeloletViral1_URL 'file://"));
    EXPECT_TRUE(Logged("is not an http or https address; it is not fetched"));
}

TEST_F(HornDownloads, AFailedTruncatedCorruptOrOversizedDownloadStoresNoKeyAndNoFile) {
    Prefs().SetString("TeloletViral1", "/from/an/earlier/run.mp3");
    Serve({{"TeloletViral1_URL", "{odd}/missing-1.mp3"},
           {"TeloletViral2_URL", "{odd}/truncated-2.mp3"},
           {"TeloletViral3_URL", "{odd}/corrupt-3.mp3"}});
    TeloletDownloader* d = Run();
    EXPECT_FALSE(d->isReady);
    // A failed download neither clears nor replaces the key, even though the path in it points to
    // no file of this run.
    EXPECT_EQ(Key(1), "/from/an/earlier/run.mp3") << "an earlier key stays";
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(Files::Exists(File(n))) << n;
    EXPECT_EQ(Key(2), "(none)");
    EXPECT_EQ(Key(3), "(none)");
    // The oversized file gets a second run because entry 3 was already used for the corrupt one.
    Serve({{"TeloletViral3_URL", "{odd}/big-3.mp3"}});
    Run();
    EXPECT_FALSE(Files::Exists(File(3)));
    EXPECT_EQ(Key(3), "(none)");
    EXPECT_TRUE(Logged("larger than the limit"));
    // The scan comes last so that it covers leftovers of both runs, whichever way their downloads
    // failed.
    for (auto& e : std::filesystem::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path() << " is left over";
}

TEST_F(HornDownloads, WithoutAServerNothingIsFetchedAndTheDependencyErrorIsLogged) {
    RemoteService::Configure({});
    TeloletDownloader* d = Run();
    EXPECT_FALSE(d->isReady);
    EXPECT_TRUE(Logged("[TeloletDownloader] Firebase dependency error: UnavailableOther"));
    // A server that cannot be reached: the fetch fails and the run stops.
    RemoteSettings gone;
    // Nothing is expected to listen on this local port, so the connection fails without leaving
    // the machine.
    gone.serverUrl = "http://127.0.0.1:9";
    RemoteService::Configure(gone);
    d = Run();
    EXPECT_FALSE(d->isReady);
    EXPECT_FALSE(Files::Exists(File(1)));
}

}  // namespace
}  // namespace kv
