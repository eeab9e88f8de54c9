// The recording's file: "KVREC", the format version, the raw size, then the zlib-compressed body
// of varints, floats and length-prefixed strings.
#include "engine/replay/Recording.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kv {

namespace {

constexpr char kMagic[] = "KVREC";
// Leaves out the terminating zero, which is not written to the file.
constexpr std::size_t kMagicSize = 5;
constexpr uint64_t kMaxBody = 256ull << 20;  // a bigger body is a damaged file, not a session

// Builds a byte string whose fields carry no tags or names, so TapeReader has to ask for the same
// types in the same order.
class TapeWriter {
public:
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02,
    // and anything below 128 takes one byte.
    void U(uint64_t v) {
        while (v >= 0x80) {
            out_ += static_cast<char>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        out_ += static_cast<char>(v);
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3.
    void I(int64_t v) { U((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void F(float f) { Raw(std::bit_cast<uint32_t>(f), 4); }
    void D(double d) { Raw(std::bit_cast<uint64_t>(d), 8); }
    void W32(uint32_t v) { Raw(v, 4); }
    void W64(uint64_t v) { Raw(v, 8); }
    void S(const std::string& s) {
        U(s.size());
        out_ += s;
    }
    std::string& bytes() { return out_; }

private:
    // The lowest byte goes first whatever the machine's own order: 0x01020304 in four bytes is 04
    // 03 02 01.
    void Raw(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string out_;
};

// Reads what TapeWriter wrote. A failure sticks: later reads give zeros or empty strings, so a
// caller may read many fields and ask ok() once. It holds a reference, so the input string must
// outlive it. at_ never passes the end, which keeps the subtractions from in_.size() from
// wrapping.
class TapeReader {
public:
    explicit TapeReader(const std::string& in) : in_(in) {}
    bool ok() const { return ok_; }
    bool done() const { return at_ == in_.size(); }
    uint64_t U() {
        uint64_t v = 0;
        // At most ten bytes, with shifts 0 to 63; a tenth byte that still asks for more is a
        // failure.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= in_.size()) return Fail();
            auto byte = static_cast<uint8_t>(in_[at_++]);
            v |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return v;
        }
        return Fail();
    }
    int64_t I() {
        uint64_t u = U();
        // Undoes TapeWriter::I: 3 is 1 with the low bit set, and 1 ^ -1 is -2.
        return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    }
    float F() { return std::bit_cast<float>(static_cast<uint32_t>(Raw(4))); }
    double D() { return std::bit_cast<double>(Raw(8)); }
    uint32_t R32() { return static_cast<uint32_t>(Raw(4)); }
    uint64_t R64() { return Raw(8); }
    std::string S() {
        uint64_t n = U();
        // The length is compared with what is left, not added to at_, because a huge n could
        // overflow the sum.
        if (!ok_ || n > in_.size() - at_) return Fail(), std::string();
        std::string s = in_.substr(at_, n);
        at_ += n;
        return s;
    }
    /// A count of items each at least `minBytes` long: more than the rest can hold is damage.
    uint64_t Count(uint64_t minBytes = 1) {
        uint64_t n = U();
        // Divides instead of multiplying, so a huge n cannot overflow: with 100 bytes left and 16
        // an item, 6 is the most accepted.
        if (n > (in_.size() - at_) / minBytes) return Fail();
        return n;
    }

private:
    uint64_t Raw(int n) {
        if (in_.size() - at_ < static_cast<std::size_t>(n)) return Fail();
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[at_++])) << (8 * i);
        return v;
    }
    uint64_t Fail() {
        ok_ = false;
        // Jumping to the end makes the reads that follow fail too, instead of taking values from
        // the wrong place.
        at_ = in_.size();
        return 0;
    }
    const std::string& in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// A windowed game's steps are whole microseconds: those take a varint, anything else its bits.
void WriteStep(TapeWriter& w, double step) {
    double micros = std::round(step * 1e6);
    // The short form is used only if dividing gives back exactly the same double, since a replay
    // needs the very same steps. 0.016667 is stored as 16667; 1.0 / 60 rounds to 16667 too but
    // does not come back equal, so its bits are written. NaN fails the comparisons and also goes
    // as bits.
    if (micros >= 0 && micros < 1e12 && micros / 1e6 == step) {
        w.U(0);
        w.U(static_cast<uint64_t>(micros));
    } else {
        w.U(1);
        w.D(step);
    }
}

double ReadStep(TapeReader& r) {
    return r.U() == 0 ? static_cast<double>(r.U()) / 1e6 : r.D();
}

}  // namespace

// Joins build type, sanitizer, processor and compiler version, as in "debug+asan aarch64 " and
// then the compiler's own version text. Address sanitizer is asked for in two ways because
// compilers announce it differently.
std::string BuildName() {
    std::string name;
#ifdef NDEBUG
    name = "release";
#else
    name = "debug";
#endif
#if defined(__SANITIZE_ADDRESS__)
    name += "+asan";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    name += "+asan";
#endif
#endif
#if defined(__x86_64__)
    name += " x86_64";
#elif defined(__aarch64__)
    name += " aarch64";
#endif
    name += " ";
    name += __VERSION__;
    return name;
}

// Read takes the fields in exactly this order. A field added, removed or moved here needs a new
// kFormatVersion and a branch on the format in Read, or older files are misread.
std::string Recording::Write() const {
    TapeWriter w;
    w.S(build);
    w.S(version);
    w.U(seed);
    w.I(calendarStart);
    w.D(frameDelta);
    w.U(wallClock ? 1 : 0);
    w.U(static_cast<uint64_t>(screenWidth));
    w.U(static_cast<uint64_t>(screenHeight));
    w.S(config);
    w.S(map);
    w.S(prefs);
    w.S(deviceId);
    w.S(timeZone);
    w.U(files.size());
    for (const auto& [name, bytes] : files) {
        w.S(name);
        w.S(bytes);
    }
    w.U(places.size());
    for (const auto& [where, placeholder] : places) {
        w.S(where);
        w.S(placeholder);
    }
    // Steps as runs of one value: a headless session is a single run.
    std::vector<std::pair<uint64_t, double>> runs;
    for (double s : steps) {
        // Compares bits, not values, so that 0.0 and -0.0 stay apart and a NaN can continue its
        // own run.
        if (!runs.empty() && std::bit_cast<uint64_t>(runs.back().second) == std::bit_cast<uint64_t>(s))
            ++runs.back().first;
        else
            runs.emplace_back(1, s);
    }
    w.U(runs.size());
    for (auto& [count, step] : runs) {
        w.U(count);
        WriteStep(w, step);
    }
    w.U(events.size());
    uint32_t lastFrame = 0;
    for (const InputEvent& e : events) {
        // Frames 10, 10, 14 are stored as 10, 0, 4. The difference is unsigned, so a frame lower
        // than the one before would wrap.
        w.U(e.frame - lastFrame);  // events come in frame order
        lastFrame = e.frame;
        // The lowest bit holds inFrame: kind 3 within the frame is 7, between frames 6.
        w.U(static_cast<uint64_t>(e.kind) * 2 + (e.inFrame ? 1 : 0));
        w.I(e.a);
        w.I(e.b);
        w.F(e.x);
        w.F(e.y);
        w.F(e.z);
        w.S(e.text);
    }
    w.U(hashes.size());
    lastFrame = 0;
    std::vector<std::string> lastNames;
    for (const HashMark& h : hashes) {
        w.U(h.frame - lastFrame);
        lastFrame = h.frame;
        w.W64(h.hash);
        // The parts' names rarely change from one second to the next: 0 repeats the last list.
        std::vector<std::string> names;
        for (auto& p : h.parts) names.push_back(p.first);
        if (names == lastNames) {
            w.U(0);
        } else {
            // One more than the count, which leaves 0 free for the repeat: three names are
            // announced as 4.
            w.U(names.size() + 1);
            for (auto& n : names) w.S(n);
            lastNames = std::move(names);
        }
        // Values without names, in the order of the list that applies to this mark.
        for (auto& p : h.parts) w.W32(p.second);
    }

    std::string& body = w.bytes();
    // The bound is the worst case for zlib; compress2 replaces packedSize with the length really
    // used, and the string is cut to it.
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
              static_cast<uLong>(body.size()), Z_BEST_COMPRESSION);
    packed.resize(packedSize);
    TapeWriter head;
    head.bytes() = std::string(kMagic, kMagicSize);
    head.U(kFormatVersion);
    // The raw size stays outside the compressed body because Read has to size its buffer before
    // decompressing.
    head.U(body.size());
    return head.bytes() + packed;
}

// Checks the header, unpacks the body in one go, then reads the fields in Write's order. Apart
// from a few checks on the way, damage is caught by the one test of the reader at the end, so a
// half-filled rec is never returned.
std::optional<Recording> Recording::Read(const std::string& bytes, std::string& error) {
    if (bytes.size() < kMagicSize || bytes.compare(0, kMagicSize, kMagic, kMagicSize) != 0) {
        error = "not a recording";
        return std::nullopt;
    }
    std::string rest = bytes.substr(kMagicSize);
    TapeReader head(rest);
    uint64_t format = head.U();
    uint64_t rawSize = head.U();
    if (!head.ok()) {
        error = "the recording's header is cut short";
        return std::nullopt;
    }
    if (format != kFormatVersion && format != 1) {
        error = "the recording has format " + std::to_string(format) + "; this build reads format " +
                std::to_string(kFormatVersion);
        return std::nullopt;
    }
    // Tested before the body's buffer is allocated from this number.
    if (rawSize > kMaxBody) {
        error = "the recording is damaged (its size is out of range)";
        return std::nullopt;
    }
    // The header's varints took this many bytes.
    TapeWriter sized;
    // Encoding both numbers again gives their length: format 2 takes one byte and a size of 300
    // two, so the body starts at 5 + 3 = 8.
    sized.U(format);
    sized.U(rawSize);
    std::size_t bodyAt = kMagicSize + sized.bytes().size();
    std::string body(rawSize, '\0');
    uLongf got = static_cast<uLongf>(rawSize);
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &got, reinterpret_cast<const Bytef*>(bytes.data() + bodyAt),
                   static_cast<uLong>(bytes.size() - bodyAt)) != Z_OK ||
        got != rawSize) {
        error = "the recording is damaged (it does not decompress)";
        return std::nullopt;
    }

    TapeReader r(body);
    Recording rec;
    rec.build = r.S();
    rec.version = r.S();
    rec.seed = static_cast<uint32_t>(r.U());
    rec.calendarStart = r.I();
    rec.frameDelta = r.D();
    rec.wallClock = r.U() != 0;
    // Keeps the low 16 bits, so the size is within 0 to 65535.
    rec.screenWidth = static_cast<int>(r.U() & 0xFFFF);
    rec.screenHeight = static_cast<int>(r.U() & 0xFFFF);
    rec.config = r.S();
    rec.map = r.S();
    rec.prefs = r.S();
    rec.deviceId = r.S();
    // For format 1 both fields keep their empty defaults, and the reader goes straight on to the
    // places.
    if (format >= 2) {
        rec.timeZone = r.S();
        // Two strings need at least their two length bytes, hence the 2.
        for (uint64_t n = r.Count(2); r.ok() && n > 0; --n) {
            std::string name = r.S();
            rec.files.emplace_back(std::move(name), r.S());
        }
    }
    for (uint64_t n = r.Count(2); r.ok() && n > 0; --n) {
        std::string where = r.S();
        rec.places.emplace_back(std::move(where), r.S());
    }
    for (uint64_t runs = r.Count(2); r.ok() && runs > 0; --runs) {
        uint64_t count = r.U();
        double step = ReadStep(r);
        // A run takes a few bytes however many steps it stands for, so Count says nothing about
        // its length; that is limited here.
        if (count > kMaxBody) return error = "the recording is damaged (a run of steps is out of range)", std::nullopt;
        rec.steps.insert(rec.steps.end(), count, step);
    }
    uint32_t frame = 0;
    for (uint64_t n = r.Count(16); r.ok() && n > 0; --n) {
        InputEvent e;
        frame += static_cast<uint32_t>(r.U());
        e.frame = frame;
        uint64_t kind = r.U();
        // Checked before the cast, so that e.kind always holds a listed kind. 7 splits into kind 3
        // and inFrame true.
        if (kind / 2 >= static_cast<uint64_t>(InputEvent::Kind::Count)) {
            error = "the recording is damaged (an event of unknown kind)";
            return std::nullopt;
        }
        e.kind = static_cast<InputEvent::Kind>(kind / 2);
        e.inFrame = kind % 2 != 0;
        e.a = static_cast<int32_t>(r.I());
        e.b = static_cast<int32_t>(r.I());
        e.x = r.F();
        e.y = r.F();
        e.z = r.F();
        e.text = r.S();
        rec.events.push_back(std::move(e));
    }
    frame = 0;
    std::vector<std::string> names;
    // The smallest mark is 10 bytes: one for the frame, eight for the hash, one for the names.
    for (uint64_t n = r.Count(10); r.ok() && n > 0; --n) {
        HashMark h;
        frame += static_cast<uint32_t>(r.U());
        h.frame = frame;
        h.hash = r.R64();
        // 0 leaves names as the previous mark had them. Otherwise listed is one more than the
        // count, so the loop starts at 1.
        if (uint64_t listed = r.Count(); listed > 0) {
            names.clear();
            for (uint64_t i = 1; r.ok() && i < listed; ++i) names.push_back(r.S());
        }
        for (const std::string& name : names) h.parts.emplace_back(name, r.R32());
        rec.hashes.push_back(std::move(h));
    }
    // Bytes left over count as damage too: they mean that the fields were not read as they were
    // written.
    if (!r.ok() || !r.done()) {
        error = "the recording is damaged (its body is cut short or has bytes left over)";
        return std::nullopt;
    }
    return rec;
}

bool Recording::Save(const std::filesystem::path& path, std::string& error) const {
    std::string bytes = Write();
    // Written beside and renamed: a crash mid-write leaves the last good recording.
    auto partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings write errors to light before the rename can replace the last good
        // file.
        if (!out.flush()) {
            error = "cannot write " + partial.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::optional<Recording> Recording::Load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    return Read(bytes.str(), error);
}

}  // namespace kv
