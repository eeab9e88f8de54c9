/*
 * Answers requests on the second loopback server by path prefix, with intact, garbage, cut-off or
 * oversized bodies or a 404, after counting each request for Hits.
 */
#include "tests/support/RemoteFixture.h"

#include "server/http/DefaultContent.h"

namespace kv::test {

void RemoteFixture::Odd(const httplib::Request& req, httplib::Response& res) {
    {
        // The handler runs on the HTTP server's threads while the test reads the counts, so both
        // sides take this lock; the scope releases it before the body is built.
        std::lock_guard guard(lock);
        ++hits[req.path];
    }
    const std::string& p = req.path;
    auto ends = [&](const char* tail) { return p.size() >= std::strlen(tail) && p.compare(p.size() - std::strlen(tail), std::string::npos, tail) == 0; };
    std::vector<uint8_t> real = server::MakeDefaultContent(ends(".png") ? "banner_1.png" : "TeloletViral2.mp3");
    std::string bytes(real.begin(), real.end());
    if (p.find("/good") == 0) {
        res.set_content(bytes, ends(".png") ? "image/png" : "audio/mpeg");
    } else if (p.find("/corrupt") == 0) {
        res.set_content(std::string(4000, 'Q'), "application/octet-stream");
    } else if (p.find("/truncated") == 0) {
        // Announces twice the real length but writes only the first half of the real bytes, then
        // returns false to end the transfer, so the client sees the body stop at a quarter of what
        // was promised.
        res.set_content_provider(bytes.size() * 2, "application/octet-stream",
                                 [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) sink.write(bytes.data(), bytes.size() / 2);
                                     return false;
                                 });
    } else if (p.find("/big") == 0) {
        res.set_content(std::string(9u << 20, 'B'), "application/octet-stream");
    } else {
        res.status = 404;
    }
}

}  // namespace kv::test
