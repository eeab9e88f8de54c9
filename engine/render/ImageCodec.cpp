/*
 * Converts between raw pixels and JPEG, decodes images through stb_image, and packs and unpacks
 * GZIP data. Pixel rows run bottom to top on both sides, so encoders and decoders ask their
 * library for the flip. The decoders read the size from the header and check it against the
 * caller's limit before any pixel buffer is allocated. Failures come back as an empty result,
 * mostly with the reason in `error`. The JPEG functions share one handle of each kind per thread
 * and drop it after a library error.
 */
#include "platform/image_codec.h"

#include <stb/stb_image.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <string_view>
#include <climits>
#include <cstring>
#include <memory>

namespace kv::ImageCodec {

namespace {

// One compressor and one decompressor per thread, kept: making them costs more than a small
// image. A handle that failed is made anew, so no state of a damaged image reaches the next one.
struct TjHandle {
    tjhandle (*make)();
    tjhandle handle = nullptr;
    explicit TjHandle(tjhandle (*m)()) : make(m) {}
    ~TjHandle() { Drop(); }
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
    // Made on first use and again after Drop(). Null when the library could not make one; the next
    // call then tries again.
    tjhandle get() {
        if (!handle) handle = make();
        return handle;
    }
    // Clearing the pointer lets get() make a new handle, and keeps the destructor from destroying
    // the old one twice.
    void Drop() {
        if (handle) tjDestroy(handle);
        handle = nullptr;
    }
};

TjHandle& Compressor() {
    thread_local TjHandle h(tjInitCompress);
    return h;
}
TjHandle& Decompressor() {
    thread_local TjHandle h(tjInitDecompress);
    return h;
}

int Subsampling(ChromaSubsampling chroma) {
    switch (chroma) {
        case ChromaSubsampling::Chroma444: return TJSAMP_444;
        case ChromaSubsampling::Chroma422: return TJSAMP_422;
        case ChromaSubsampling::Chroma420: return TJSAMP_420;
    }
    return TJSAMP_420;
}

// Both sides must lie in 1..maxSide. With a maxSide of 4096, 5000 x 20 is refused although it has
// few pixels.
bool WithinSide(int width, int height, int maxSide, std::string& error) {
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        error = "an image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is beyond " +
                std::to_string(maxSide) + " x " + std::to_string(maxSide);
        return false;
    }
    return true;
}

}  // namespace

// An empty result means failure. The data size must match exactly, because the compressor gets
// only a pointer and trusts the dimensions: 2 x 2 pixels of 4 channels need 16 bytes. The cast to
// size_t comes first so that the product is not computed in int.
std::vector<uint8_t> EncodeJpeg(const Pixels& pixels, int quality, ChromaSubsampling chroma, std::string& error) {
    std::vector<uint8_t> out;
    if ((pixels.channels != 3 && pixels.channels != 4) || pixels.width < 1 || pixels.height < 1 ||
        pixels.data.size() != static_cast<std::size_t>(pixels.width) * pixels.height * pixels.channels) {
        error = "the pixels are not " + std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
                " of 3 or 4 bytes";
        return out;
    }
    tjhandle tj = Compressor().get();
    if (!tj) {
        error = "no JPEG compressor";
        return out;
    }
    // Left null so that the library allocates the output itself; that buffer must go back through
    // tjFree, on failure too.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int format = pixels.channels == 4 ? TJPF_RGBA : TJPF_RGB;
    // No TJFLAG_PROGRESSIVE: baseline JPEG.
    if (tjCompress2(tj, pixels.data.data(), pixels.width, 0, pixels.height, format, &jpeg, &size, Subsampling(chroma),
                    std::clamp(quality, 1, 100), TJFLAG_BOTTOMUP) == 0)
        out.assign(jpeg, jpeg + size);
    else {
        // The message is copied before Drop(), since it is asked of the handle that Drop()
        // destroys.
        error = tjGetErrorStr2(tj);
        Compressor().Drop();
    }
    tjFree(jpeg);
    return out;
}

// Parses the header only, without decoding pixels. The size test matters where unsigned long is
// narrower than size_t, as the library takes the length in that type.
bool ReadJpegSize(std::span<const uint8_t> jpeg, int& width, int& height) {
    tjhandle tj = Decompressor().get();
    if (!tj || jpeg.empty() || jpeg.size() > ULONG_MAX) return false;
    int subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                            &colourspace) == 0)
        return true;
    Decompressor().Drop();
    return false;
}

std::optional<Pixels> DecodeJpeg(std::span<const uint8_t> jpeg, int maxSide, std::string& error) {
    int width = 0, height = 0;
    if (!ReadJpegSize(jpeg, width, height)) {
        error = "not a JPEG image";
        return std::nullopt;
    }
    if (!WithinSide(width, height, maxSide, error)) return std::nullopt;
    // Always three channels: 4000 x 3000 pixels take 36,000,000 bytes. The buffer has to be this
    // large before the call, which writes tightly packed rows (pitch 0) into it.
    Pixels out{width, height, 3, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    // A warning (data cut short, a damaged segment) counts as a failure: half a picture is no picture.
    int flags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    tjhandle tj = Decompressor().get();
    if (tjDecompress2(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), out.data.data(), width, 0, height,
                      TJPF_RGB, flags) != 0) {
        error = tjGetErrorStr2(tj);
        Decompressor().Drop();
        return std::nullopt;
    }
    return out;
}

// Gives a more telling reason for bytes that did not decode. An empty string means that nothing
// particular was found, and DecodeImage then uses its general message.
std::string WhyNoPicture(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.empty()) return "the file is empty";
    if (bytes.size() < 8 || !std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) return {};
    // The signature takes 8 bytes and the chunk length 4, so the type stands at 12, the width at
    // 16 and the height at 20; 24 bytes are needed to read them all.
    if (bytes.size() < 24 || std::string_view(reinterpret_cast<const char*>(bytes.data()) + 12, 4) != "IHDR")
        return "it holds a PNG signature and no picture";
    // PNG numbers are big-endian: the bytes 0, 0, 1, 0 make 256.
    auto word = [&](std::size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    if (word(16) == 0 || word(20) == 0)
        return "it is a PNG of " + std::to_string(word(16)) + " x " + std::to_string(word(20)) + " pixels, which holds no picture";
    return {};
}

std::optional<Pixels> DecodeImage(std::span<const uint8_t> bytes, int maxSide, std::string& error) {
    // stb_image takes the length as an int, so anything longer has to be refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = bytes.empty() ? WhyNoPicture(bytes) : "no image bytes";
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    int size = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels)) {
        error = WhyNoPicture(bytes);
        if (error.empty()) error = "neither PNG nor JPEG";
        return std::nullopt;
    }
    if (!WithinSide(width, height, maxSide, error)) return std::nullopt;
    // Two channels are grey with alpha and become RGBA; plain grey becomes RGB. Callers thus get
    // only 3 or 4 channels.
    int want = (channels == 2 || channels == 4) ? 4 : 3;
    stbi_set_flip_vertically_on_load_thread(1);  // rows bottom to top
    std::unique_ptr<uint8_t, void (*)(void*)> decoded(
        stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, want), stbi_image_free);
    if (!decoded) {
        error = stbi_failure_reason();
        return std::nullopt;
    }
    // `want` and not `channels`: the load call reports the file's own channel count there,
    // whatever it was asked to deliver.
    Pixels out{width, height, want, {}};
    out.data.assign(decoded.get(), decoded.get() + static_cast<std::size_t>(width) * height * want);
    return out;
}

// An empty result means failure, even for empty input, since a valid stream has at least its
// header and trailer.
std::vector<uint8_t> Gzip(std::span<const uint8_t> bytes) {
    z_stream z{};
    std::vector<uint8_t> out;
    // 15 + 16: a GZIP header and trailer around the deflate stream.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
    // Room for the worst case, so that a single deflate call with Z_FINISH can complete the
    // stream.
    out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(rc == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

// Inflates in pieces of up to 16384 bytes and checks the limit before each is appended, so a small
// input that expands enormously stops early. With a maxSize of 20000, a second full piece would
// make 32768 and is refused.
std::optional<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> bytes, std::size_t maxSize, std::string& error) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) {
        error = "no GZIP decompressor";
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    uint8_t buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        std::size_t made = sizeof buffer - z.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        if (out.size() + made > maxSize) {
            error = "more than " + std::to_string(maxSize) + " bytes once inflated";
            inflateEnd(&z);
            return std::nullopt;
        }
        out.insert(out.end(), buffer, buffer + made);
        if (rc == Z_OK && made == 0 && z.avail_in == 0) rc = Z_BUF_ERROR;  // cut short
    }
    // The stream must have ended and used up the input; a second GZIP member after the first is
    // therefore refused as well.
    bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) {
        error = rc == Z_STREAM_END ? "bytes after the GZIP data" : "damaged or cut-short GZIP data";
        return std::nullopt;
    }
    return out;
}

}  // namespace kv::ImageCodec
