/*
 * Makes a fresh server's content set from code: horn tunes are computed as samples and encoded by
 * LAME, pictures are computed pixel by pixel and packed by stb, and one HTML page links to the
 * livery pictures. EnsureDefaultContent walks the list of names, asks MakeDefaultContent for the
 * bytes of those not yet in the folder and moves them into place through a temporary file. The
 * livery table feeds the name list, the page and the generator, so a design added there turns up
 * in all three. Empty bytes mean failure: the generators return them and the writer reports them.
 */
#include "server/http/DefaultContent.h"

#include <lame/lame.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace kv::server {

namespace fs = std::filesystem;

namespace {

// Samples a second, used for the synthesis and for the encoder's input and output alike; a
// different value in one of these places would change pitch and length.
constexpr int kRate = 22050;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

struct Note {
    float hz;       ///< 0: a rest
    float seconds;
};

// A reedy air horn: odd and even harmonics, a little vibrato, soft attack and release.
std::vector<float> Tune(const std::vector<Note>& notes) {
    std::vector<float> out;
    for (const Note& n : notes) {
        // A note of 0.6 s becomes 13230 samples; a fraction of a sample is cut off.
        int count = static_cast<int>(n.seconds * kRate);
        float phase = 0.0f;
        for (int i = 0; i < count; ++i) {
            float t = static_cast<float>(i) / kRate;
            // Rises over the first 0.02 s, falls over the last 0.05 s and is capped at 1 between:
            // 0.01 s in, it is 0.5. Notes start at zero and fade to nearly zero, so their joins do
            // not click.
            float env = std::min({1.0f, t / 0.02f, (n.seconds - t) / 0.05f});
            float v = 0.0f;
            if (n.hz > 0) {
                // The phase is summed step by step because the vibrato changes the frequency by
                // 0.4 % either way, 5.5 times a second; multiplying the changing frequency by t
                // instead would make the swing grow with the note's length.
                phase += kTau * n.hz * (1.0f + 0.004f * std::sin(kTau * 5.5f * t)) / kRate;
                // Harmonic h weighs 1 / (1.3 h). The six weights sum to about 1.88, and 0.35 of
                // that is 0.66, so samples stay inside the -1 to 1 that LAME's float input
                // expects. A rest skips this and leaves v at 0, which is silence.
                for (int h = 1; h <= 6; ++h) v += std::sin(phase * static_cast<float>(h)) / (static_cast<float>(h) * 1.3f);
            }
            out.push_back(0.35f * v * env);
        }
    }
    return out;
}

// Encodes mono samples at 64 kbit/s. Returns empty bytes when LAME refuses the settings or an
// encoding step fails; the encoder is closed on each of these ways out.
std::vector<uint8_t> Mp3(const std::vector<float>& samples) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    std::vector<uint8_t> out;
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return out;
    }
    // LAME's worst case for one call: 1.25 bytes a sample plus 7200. One second, 22050 samples,
    // reserves 34762 bytes; the vector is cut to the real size at the end.
    out.resize(samples.size() * 5 / 4 + 7200);
    int n = lame_encode_buffer_ieee_float(lame, samples.data(), samples.data(), static_cast<int>(samples.size()),
                                          out.data(), static_cast<int>(out.size()));
    // Writes the frames LAME still holds behind the n bytes already there. Skipped after a failed
    // encode, as a negative n would point before the buffer.
    int flushed = n >= 0 ? lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n) : -1;
    lame_close(lame);
    if (n < 0 || flushed < 0) return {};
    out.resize(static_cast<std::size_t>(n + flushed));
    return out;
}

// The callback stb hands its PNG bytes to; `context` is the vector given to
// stbi_write_png_to_func. It appends, so the output may come in one piece or several.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// The banner: sky, road and a red truck, framed in the game's yellow, with a bold "GO" arrow.
std::vector<uint8_t> Banner() {
    constexpr int w = 512, h = 256;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Samples the middle of the pixel. Row 0 is the top of the picture, so v is turned
            // round to grow upwards. The tests below paint in order and a later one covers an
            // earlier one, which is why the sky comes first and the frame last.
            float u = (x + 0.5f) / w, v = 1.0f - (y + 0.5f) / h;  // v up
            uint8_t r = 40, g = 120, b = 210;                    // sky
            if (v < 0.3f) r = g = b = 60;                        // road
            // The fraction of u * 8 is below one half for half of each eighth of the width: dashes
            // of 32 pixels with gaps of 32.
            if (v < 0.17f && v > 0.14f && std::fmod(u * 8.0f, 1.0f) < 0.5f) r = g = b = 235;  // lane marks
            bool body = u > 0.12f && u < 0.52f && v > 0.3f && v < 0.68f;
            bool cab = u > 0.52f && u < 0.68f && v > 0.3f && v < 0.58f;
            bool window = u > 0.58f && u < 0.66f && v > 0.45f && v < 0.55f;
            if (body || cab) r = 205, g = 30, b = 25;
            if (window) r = 180, g = 220, b = 240;
            // The picture is twice as wide as high, so the distance in u is doubled to keep the
            // wheels round: a radius of 0.07 of the height, about 18 pixels.
            for (float cx : {0.22f, 0.42f, 0.6f})
                if (std::hypot((u - cx) * 2.0f, v - 0.3f) < 0.07f) r = g = b = 20;
            float ax = (u - 0.72f) / 0.22f, ay = std::fabs(v - 0.6f) / 0.22f;  // arrow to the right
            // ax runs 0 to 1 from tail to tip, ay is the distance from the arrow's middle line. Up
            // to 0.55 it is a shaft of even thickness; from there the head narrows from 0.99 to 0
            // at the tip.
            if (ax > 0 && ax < 1 && ((ax < 0.55f && ay < 0.35f) || (ax >= 0.55f && ay < (1.0f - ax) * 2.2f)))
                r = 250, g = 205, b = 30;
            if (u < 0.02f || u > 0.98f || v < 0.04f || v > 0.96f) r = 250, g = 205, b = 30;  // frame
            uint8_t* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
            p[0] = r, p[1] = g, p[2] = b;
        }
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(&AppendBytes, &png, w, h, 3, rgb.data(), w * 3);
    return png;
}

struct Rgb {
    float r, g, b;  ///< 0..1
};

// Gives a at t = 0 and b at t = 1. t is not clamped here, so the painters keep it within 0..1.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

/// A livery picture to download: square, as the garage's own-livery tab takes them.
struct LiveryDesign {
    // Also the link and image address on the livery page, put there unescaped like the title, so
    // neither may hold characters that HTML treats specially.
    const char* file;
    const char* title;
    Rgb (*paint)(float u, float v);  ///< u across, v up, both 0..1
};

constexpr Rgb kRed{0.82f, 0.12f, 0.10f}, kNavy{0.08f, 0.12f, 0.35f}, kYellow{0.98f, 0.80f, 0.10f},
    kOrange{0.98f, 0.45f, 0.05f}, kGreen{0.10f, 0.50f, 0.25f}, kCream{0.96f, 0.93f, 0.84f}, kPurple{0.45f, 0.10f, 0.45f},
    kSteel{0.75f, 0.78f, 0.82f}, kBlack{0.05f, 0.05f, 0.05f}, kWhite{0.95f, 0.95f, 0.95f};

// The game's six ready-made liveries, drawn again here: the server ships them as pictures that
// a player saves and then picks as an own livery.
const std::vector<LiveryDesign>& LiveryDesigns() {
    // Built once, on the first call. The order here is the order on the page and in the name
    // lists; the painters capture nothing, so they fit a plain function pointer.
    static const std::vector<LiveryDesign> designs = {
        {"livery_stripes.png", "Stripes", [](float, float v) { return std::fmod(v * 6.0f, 1.0f) < 0.35f ? kRed : kCream; }},
        {"livery_flames.png", "Flames",
         [](float u, float v) {
             // The flame line swings between 0.15 and 0.55 of the height. It stays above zero, so
             // v / edge is a valid mix from yellow at the bottom to red at the line.
             float edge = 0.35f + 0.12f * std::sin(u * 30.0f) + 0.08f * std::sin(u * 71.0f);
             return v < edge ? Mix(kYellow, kRed, v / edge) : kNavy;
         }},
        {"livery_checker.png", "Checker",
         [](float u, float v) { return (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0 ? kBlack : kWhite; }},
        {"livery_sunset.png", "Sunset", [](float, float v) { return Mix(kOrange, kPurple, v); }},
        {"livery_dots.png", "Dots",
         [](float u, float v) {
             // Measures from the middle of each cell in a ten by ten grid; 0.09 is 0.3 squared, so
             // a dot's radius is 0.3 of a cell.
             float du = std::fmod(u * 10.0f, 1.0f) - 0.5f, dv = std::fmod(v * 10.0f, 1.0f) - 0.5f;
             return du * du + dv * dv < 0.09f ? kYellow : kGreen;
         }},
        {"livery_chevron.png", "Chevron",
         [](float u, float v) { return std::fmod(u * 4.0f + std::fabs(v - 0.5f) * 4.0f, 1.0f) < 0.5f ? kNavy : kSteel; }},
    };
    return designs;
}

std::vector<uint8_t> LiveryPng(const LiveryDesign& design) {
    constexpr int side = 512;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(side * side * 3));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            Rgb c = design.paint((x + 0.5f) / side, 1.0f - (y + 0.5f) / side);
            uint8_t* p = &rgb[static_cast<std::size_t>((y * side + x) * 3)];
            // Clamped first, because converting a float outside the byte's range is undefined,
            // then rounded to the nearest: 0.95 gives 242.
            for (float channel : {c.r, c.g, c.b}) *p++ = static_cast<uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(&AppendBytes, &png, side, side, 3, rgb.data(), side * 3);
    return png;
}

// The page the garage's download button opens: every picture above, to look at and save.
std::vector<uint8_t> LiveryPage() {
    std::string html =
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Kestrovan liveries</title>\n"
        "<style>body{font-family:sans-serif;background:#1f262f;color:#eee;margin:2em}"
        "ul{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:1.5em}"
        "a{color:#fac81e}img{display:block;width:200px;height:200px;border:3px solid #fac81e}</style>\n"
        "</head>\n<body>\n<h1>Kestrovan liveries</h1>\n"
        "<p>Save a picture, then in the garage open the Own livery tab and pick it.</p>\n<ul class=\"liveries\">\n";
    // The links are bare file names, so the page and its pictures must be served from the same
    // folder.
    for (const LiveryDesign& d : LiveryDesigns())
        html += std::string("<li><a href=\"") + d.file + "\" download><img src=\"" + d.file + "\" alt=\"" + d.title +
                "\">" + d.title + "</a></li>\n";
    html += "</ul>\n</body>\n</html>\n";
    return {html.begin(), html.end()};
}

}  // namespace

// A name listed here needs a branch in MakeDefaultContent: without one its bytes are empty and
// EnsureDefaultContent reports failure at each start.
const std::vector<std::string>& DefaultContentFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> names = {"TeloletViral1.mp3", "TeloletViral2.mp3", "TeloletViral3.mp3", "banner_1.png",
                                          "liveries.html"};
        for (const LiveryDesign& d : LiveryDesigns()) names.push_back(d.file);
        return names;
    }();
    return files;
}

std::vector<std::string> DefaultLiveryFiles() {
    std::vector<std::string> names;
    for (const LiveryDesign& d : LiveryDesigns()) names.push_back(d.file);
    return names;
}

std::vector<uint8_t> MakeDefaultContent(const std::string& fileName) {
    // Three calls: a rising "om-te-lo-let", a two-tone hoot, a falling run with a held chord root.
    if (fileName == "TeloletViral1.mp3")
        return Mp3(Tune({{523, 0.22f}, {0, 0.05f}, {659, 0.22f}, {784, 0.22f}, {1047, 0.6f}}));
    if (fileName == "TeloletViral2.mp3")
        return Mp3(Tune({{440, 0.3f}, {587, 0.3f}, {440, 0.3f}, {587, 0.6f}}));
    if (fileName == "TeloletViral3.mp3")
        return Mp3(Tune({{988, 0.15f}, {880, 0.15f}, {784, 0.15f}, {659, 0.15f}, {587, 0.15f}, {523, 0.7f}}));
    if (fileName == "banner_1.png") return Banner();
    if (fileName == "liveries.html") return LiveryPage();
    for (const LiveryDesign& d : LiveryDesigns())
        if (fileName == d.file) return LiveryPng(d);
    return {};
}

bool EnsureDefaultContent(const fs::path& dir, const ServerLogSink& log) {
    std::error_code ec;
    // A failure here is not tested at once; without the folder the writes below fail and are
    // reported file by file.
    fs::create_directories(dir, ec);
    bool ok = true;
    for (const std::string& name : DefaultContentFiles()) {
        fs::path target = dir / name;
        if (fs::exists(target, ec)) continue;
        std::vector<uint8_t> bytes = MakeDefaultContent(name);
        // Written beside the target and then renamed, so a half-written file never stands under
        // the real name. The process id keeps two servers starting on one folder from sharing a
        // temporary file.
        fs::path temp = target;
        temp += ".tmp-" + std::to_string(::getpid());
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Empty bytes count as a write error: an empty file moved into place would be taken
            // for an existing one at the next start and kept.
            if (!out || bytes.empty()) ec = std::make_error_code(std::errc::io_error);
        }
        if (!ec) fs::rename(temp, target, ec);
        if (ec) {
            // One failed file does not stop the others; the result just turns false. Clearing ec
            // keeps this error from being taken for the next file's.
            fs::remove(temp, ec);
            log(ServerLogLevel::Error, "[Server] Cannot write the default content " + target.string());
            ok = false;
            ec.clear();
            continue;
        }
        log(ServerLogLevel::Info, "[Server] Made the default content " + name);
    }
    return ok;
}

}  // namespace kv::server
