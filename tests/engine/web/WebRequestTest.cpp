/*
 * Checks downloads, file reads, file writes and page opening against a loopback HTTP server whose
 * routes each act out one outcome, from a good clip to a redirect loop. The fixture registers the
 * routes and starts the server in its constructor, so a test only has to pick a path. Requests are
 * waited for by running the engine until they report done, and then their result, error text,
 * decoded object and log line are compared. The last tests leave the server alone and work on
 * temporary folders or on plain address strings.
 */
#include "platform/rendering.h"
#include "platform/web.h"
#include "server/http/DefaultContent.h"
#include "tests/support/LoopbackHttp.h"
#include "tests/support/SceneFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kv {
namespace {

class WebRequests : public test::SceneFixture {
protected:
    WebRequests() {
        // Both payloads are filled before the server starts, because the handlers capture them by
        // reference and copy them out only when a request arrives.
        mp3 = server::MakeDefaultContent("TeloletViral1.mp3");
        png = server::MakeDefaultContent("banner_1.png");
        auto& s = http.server;
        auto bytes = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
        s.Get("/horn.mp3", [&, bytes](const httplib::Request&, httplib::Response& r) { r.set_content(bytes(mp3), "audio/mpeg"); });
        s.Get("/banner.png", [&, bytes](const httplib::Request&, httplib::Response& r) { r.set_content(bytes(png), "image/png"); });
        s.Get("/corrupt.mp3", [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(5000, 'Z'), "audio/mpeg"); });
        s.Get("/corrupt.png", [](const httplib::Request&, httplib::Response& r) { r.set_content("\x89PNG broken", "image/png"); });
        // Says 50000 bytes, sends 1000 and hangs up.
        s.Get("/truncated.mp3", [&](const httplib::Request&, httplib::Response& r) {
            // Returning false ends the transfer, so the client is left 49000 bytes short of the
            // announced length. The handler reads 1000 bytes from mp3 unchecked, so the generated
            // clip must be at least that long.
            r.set_content_provider(50000, "audio/mpeg", [&](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                sink.write(reinterpret_cast<const char*>(mp3.data()), 1000);
                return false;
            });
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(200000, 'x'), "application/octet-stream"); });
        // No length given: the limit must hold while the bytes come.
        s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& r) {
            // Twenty calls send 20000 bytes each; at offset 400000 the provider calls done()
            // instead. The temporary string lives until write() returns, so its pointer stays
            // valid for the call.
            r.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 400000) sink.done();
                else sink.write(std::string(20000, 'y').data(), 20000);
                return true;
            });
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            // The 1.2 s delay is four times the 0.3 s timeout of the case that uses this route, so
            // the timeout comes first.
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            r.set_content("late", "text/plain");
        });
        s.Get("/moved", [&](const httplib::Request&, httplib::Response& r) { r.set_redirect(http.Url("/horn.mp3")); });
        s.Get("/loop", [&](const httplib::Request&, httplib::Response& r) { r.set_redirect(http.Url("/loop")); });
        // Sends a web request on to a file address. The table expects a ConnectionError, so a
        // server cannot steer the client into reading the local disk.
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname"); });
        http.Start();
    }

    // Hands the request back without saying whether it finished, so callers that need certainty
    // check isDone() themselves, as the table test does.
    WebRequestPtr Await(WebRequestPtr request) {
        test::RunUntilReal(*engine, [&] { return request->isDone(); });
        return request;
    }

    // Members are destroyed in reverse order, so http goes before the buffers its handlers refer
    // to. Keep it declared after them.
    std::vector<uint8_t> mp3, png;
    test::LoopbackHttp http;
};

TEST_F(WebRequests, EachDownloadEndsInItsOwnResultAndOnlyASuccessCarriesData) {
    WebLimits small;
    // 65536 bytes is below the 200000 of /big, and /big-chunked passes it during its fourth chunk,
    // at 80000 bytes.
    small.maxBytes = 64 * 1024;
    WebLimits quick;
    quick.timeoutSeconds = 0.3;
    struct Case {
        const char* path;
        WebDecode decode;
        WebLimits limits;
        WebResult result;
        const char* error;  // a part of the message
    };
    const Case cases[] = {
        {"/horn.mp3", WebDecode::Audio, {}, WebResult::Success, ""},
        {"/banner.png", WebDecode::Texture, {}, WebResult::Success, ""},
        {"/moved", WebDecode::Audio, {}, WebResult::Success, ""},
        {"/corrupt.mp3", WebDecode::Audio, {}, WebResult::DataProcessingError, "not a sound"},
        {"/corrupt.png", WebDecode::Texture, {}, WebResult::DataProcessingError, "not a PNG or JPEG"},
        {"/truncated.mp3", WebDecode::Audio, {}, WebResult::ConnectionError, ""},
        {"/big", WebDecode::Bytes, small, WebResult::ConnectionError, "larger than the limit"},
        {"/big-chunked", WebDecode::Bytes, small, WebResult::ConnectionError, "larger than the limit"},
        {"/slow", WebDecode::Bytes, quick, WebResult::ConnectionError, "timed out"},
        {"/missing", WebDecode::Bytes, {}, WebResult::ProtocolError, "HTTP 404"},
        {"/loop", WebDecode::Bytes, {}, WebResult::ConnectionError, "edirect"},
        {"/to-file", WebDecode::Bytes, {}, WebResult::ConnectionError, ""},
    };
    for (const Case& c : cases) {
        std::string url = http.Url(c.path);
        auto request = Await(c.decode == WebDecode::Audio     ? WebRequest::GetAudioClip(url, AudioType::MPEG, c.limits)
                             : c.decode == WebDecode::Texture ? WebRequest::GetTexture(url, c.limits)
                                                              : WebRequest::Get(url, c.limits));
        ASSERT_TRUE(request->isDone()) << c.path;
        EXPECT_EQ(request->result(), c.result) << c.path << ": " << request->error();
        // The match is on a substring, which lets "edirect" accept the word with a capital or a
        // small r.
        EXPECT_NE(request->error().find(c.error), std::string::npos) << c.path << ": " << request->error();
        if (c.result == WebResult::Success) {
            // Written as "not this kind, or the object exists", so each line tests only rows of
            // its own decoder and passes for the others.
            EXPECT_TRUE(c.decode != WebDecode::Audio || request->audioClip()) << c.path;
            EXPECT_TRUE(c.decode != WebDecode::Texture || request->texture()) << c.path;
        } else {
            EXPECT_EQ(request->audioClip(), nullptr) << c.path;
            EXPECT_EQ(request->texture(), nullptr) << c.path;
            // The log must name the address that was asked for, even where a redirect led
            // elsewhere, as with /loop.
            EXPECT_TRUE(Logged(std::string("[Web] ") + url + " failed")) << c.path;
            // Only broken transfers must leave no data. A 404 or an undecodable file did deliver a
            // body, and nothing is claimed here about those bytes.
            if (c.result == WebResult::ConnectionError) {
                EXPECT_TRUE(request->data().empty()) << c.path;
            }
        }
    }
    auto banner = Await(WebRequest::GetTexture(http.Url("/banner.png")));
    EXPECT_EQ(banner->texture()->width(), 512);
    EXPECT_EQ(banner->texture()->height(), 256);
}

TEST_F(WebRequests, AServerThatNeverAnswersHoldsNoFrameAndTheRequestEndsAtItsTimeout) {
    test::SilentListener silent;
    WebLimits limits;
    limits.timeoutSeconds = 0.5;
    auto request = WebRequest::Get(silent.Url("/never"), limits);
    int frames = test::RunUntilReal(*engine, [&] { return request->isDone(); }, 10.0);
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
    // More than 20 frames within a timeout of 0.5 s means about 25 ms a frame or less, which a
    // blocking connect or read on the engine's thread would not allow.
    EXPECT_GT(frames, 20) << "frames went on while the request waited";
}

TEST_F(WebRequests, OnlyWebAndFileAddressesAreFetchedAndFilesAreReadFromDisk) {
    for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "javascript:alert(1)", ""}) {
        auto request = WebRequest::Get(url);
        // Read without waiting, so a refused scheme must already have its result when Get()
        // returns.
        EXPECT_EQ(request->result(), WebResult::ConnectionError) << url;
    }
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("kv-web-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(Files::WriteAllBytes(dir / "TeloletViral1.mp3", mp3, error)) << error;
    auto local = Await(WebRequest::GetAudioClip("file://" + (dir / "TeloletViral1.mp3").string(), AudioType::MPEG));
    ASSERT_TRUE(local->succeeded()) << local->error();
    // The clip takes its name from the file, without folder or extension.
    EXPECT_EQ(local->audioClip()->name(), "TeloletViral1");
    auto missing = Await(WebRequest::GetAudioClip("file://" + (dir / "none.mp3").string(), AudioType::MPEG));
    EXPECT_EQ(missing->result(), WebResult::ConnectionError);
    std::filesystem::remove_all(dir);
}

TEST_F(WebRequests, AFileAddressSaysWhyItCannotBeReadAndNeverWaitsOnAFifo) {
    auto dir = std::filesystem::temp_directory_path() / ("kv-web-odd-" + std::to_string(::getpid()));
    // One call creates both the test folder and a subfolder named like a sound, so the extension
    // alone cannot pass for a file.
    std::filesystem::create_directories(dir / "folder.mp3");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // The type therefore has to be checked before any blocking open.
    ASSERT_EQ(::mkfifo((dir / "fifo.mp3").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"folder.mp3", "is a folder, not a file"},
        {"fifo.mp3", "is a FIFO, not a file"},
        {"none.mp3", "does not exist"},
    };
    for (auto [name, cause] : cases) {
        auto request = Await(WebRequest::GetAudioClip("file://" + (dir / name).string(), AudioType::MPEG));
        EXPECT_EQ(request->result(), WebResult::ConnectionError) << name;
        EXPECT_NE(request->error().find(cause), std::string::npos) << request->error();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(WebRequests, ARequestWithNoAddressIsNamedSoInTheLog) {
    auto request = WebRequest::Get("");
    EXPECT_EQ(request->error(), "no address was given");
    EXPECT_TRUE(Log::Capture().Contains("[Web] A request with no address failed: no address was given"));
    // The two spaces are what the usual "[Web] <address> failed" line would show with nothing in
    // the address's place.
    EXPECT_FALSE(Log::Capture().Contains("[Web]  failed"));
    EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(IsWebAddress("HTTPS://x.example/"));
}

TEST_F(WebRequests, AnAtomicWriteLeavesTheOldFileOrTheNewOneAndNoTemporaryFile) {
    auto dir = std::filesystem::temp_directory_path() / ("kv-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    const std::vector<uint8_t> first{1, 2, 3}, second{4, 5};
    ASSERT_TRUE(Files::WriteAllBytes(dir / "a.bin", first, error));
    ASSERT_TRUE(Files::WriteAllBytes(dir / "a.bin", second, error));
    EXPECT_EQ(Files::ReadAllBytes(dir / "a.bin"), second);
    // The parent folder is missing, so the write must fail, and the error must name the path.
    EXPECT_FALSE(Files::WriteAllBytes(dir / "no-such-folder" / "a.bin", first, error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    int entries = 0;
    // Each regular file adds one, so a total of 1 means only a.bin remains after two good writes
    // and a failed one.
    for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1) << "no temporary file is left";
    std::filesystem::remove_all(dir);
}

TEST_F(WebRequests, PagesOpenOnlyForWebAndStoreAddresses) {
    struct Case {
        const char* url;
        const char* opens;  // empty: refused
    };
    // The id from a market link replaces {id} in this template. An id with characters such as ';'
    // or a space is refused rather than passed on.
    WebPages::SetStorePage("https://store.example/app?id={id}");
    const Case cases[] = {
        {"https://varnoth.example/promo", "https://varnoth.example/promo"},
        {"http://127.0.0.1:8480/", "http://127.0.0.1:8480/"},
        {"market://details?id=com.varnothstudio.kestrovan", "https://store.example/app?id=com.varnothstudio.kestrovan"},
        {"market://details?id=x;rm -rf ~", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"https://varnoth.example/a b", ""},
        {"-https://x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebPages::Resolve(c.url), c.opens) << c.url;
        EXPECT_EQ(WebPages::OpenURL(c.url), c.opens[0] != '\0') << c.url;
    }
    // Resolve() ran for every row too, yet only the three accepted OpenURL() calls may be counted.
    EXPECT_EQ(WebPages::opened().size(), 3u);
    EXPECT_TRUE(Logged("[Web] Not opened: 'file:///etc/passwd'"));
}

}  // namespace
}  // namespace kv
