/*
 * Holds a texture's pixels in one tightly packed byte array, bottom row first, and converts
 * between it and colours, PNG and JPEG. Pixel reads and writes ask Readable first, and Apply(true)
 * shuts them off. LoadImage does not ask, because it replaces size, format and pixels through
 * Reinitialize, which makes the texture readable again. The pixel setters leave the version
 * counter alone, so their changes show in it only after Apply.
 */
#include "platform/rendering.h"

#include "platform/image_codec.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

namespace kv {

namespace {
// Replaces a bad size instead of failing, so the buffer is never empty and the clamps to width_ -
// 1 and height_ - 1 keep a valid range.
int AtLeastOne(int v, const char* what) {
    if (v >= 1) return v;
    Log::Warning("[Texture2D] {} {} is below 1; using 1", what, v);
    return 1;
}
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format) : format_(format) {
    Reinitialize(width, height, format);
}

void Texture2D::Reinitialize(int width, int height, TextureFormat format) {
    width_ = AtLeastOne(width, "width");
    height_ = AtLeastOne(height, "height");
    format_ = format;
    // The cast comes first so that the product is computed in size_t: 32768 x 32768 x 4 bytes is
    // 4294967296, too large for an int. Zeroes mean transparent black in RGBA32 and black in
    // RGB24.
    data_.assign(static_cast<std::size_t>(width_) * height_ * bytesPerPixel(), 0);
    readable_ = true;
    ++version_;
}

bool Texture2D::Readable(const char* call) const {
    if (readable_) return true;
    Log::Error("[Texture2D] {}: texture '{}' is not readable (Apply(true) released its pixels)", call, name);
    return false;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (!Readable("GetPixel")) return Color::clear;
    // Reads outside the texture take the nearest edge pixel, so x = -5 reads column 0. SetPixel
    // ignores such positions instead.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &data_[(static_cast<std::size_t>(y) * width_ + x) * bytesPerPixel()];
    // A format without alpha reads as opaque.
    return ToColor(Color32{p[0], p[1], p[2], format_ == TextureFormat::RGBA32 ? p[3] : uint8_t{255}});
}

void Texture2D::SetPixel(int x, int y, Color color) {
    if (!Readable("SetPixel") || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Color32 c = ToColor32(color);
    uint8_t* p = &data_[(static_cast<std::size_t>(y) * width_ + x) * bytesPerPixel()];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    if (format_ == TextureFormat::RGBA32) p[3] = c.a;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out;
    if (!Readable("GetPixels32")) return out;
    int bpp = bytesPerPixel();
    out.resize(static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &data_[i * bpp];
        out[i] = {p[0], p[1], p[2], bpp == 4 ? p[3] : uint8_t{255}};
    }
    return out;
}

std::vector<Color> Texture2D::GetPixels() const {
    // Goes through the 8-bit copy, so an unreadable texture logs once there and gives an empty
    // list here.
    std::vector<Color> out;
    for (Color32 c : GetPixels32()) out.push_back(ToColor(c));
    return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (!Readable("SetPixels32")) return false;
    // The count must match exactly. It is checked before the first write, so a refused call leaves
    // the old pixels whole.
    if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
        Log::Error("[Texture2D] SetPixels32: {} pixels given for a {} x {} texture", pixels.size(), width_, height_);
        return false;
    }
    int bpp = bytesPerPixel();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        uint8_t* p = &data_[i * bpp];
        p[0] = pixels[i].r;
        p[1] = pixels[i].g;
        p[2] = pixels[i].b;
        if (bpp == 4) p[3] = pixels[i].a;
    }
    return true;
}

bool Texture2D::SetPixels(std::span<const Color> pixels) {
    std::vector<Color32> c;
    c.reserve(pixels.size());
    for (Color p : pixels) c.push_back(ToColor32(p));
    return SetPixels32(c);
}

void Texture2D::Apply(bool makeNoLongerReadable) {
    // Rises on every call, whether or not a pixel changed, so one Apply after a group of writes is
    // enough.
    ++version_;
    if (makeNoLongerReadable) readable_ = false;  // the backend keeps its upload; memory stays for it
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        Log::Warning("[Texture2D] LoadImage: the file is empty");
        return false;
    }
    // stb takes the length as an int, and a larger size would not survive the casts below.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    // Reading the header first gives the channel count that decides the format, and allows a
    // clearer message for data that stb cannot read.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        if (std::string why = ImageCodec::WhyNoPicture(bytes); !why.empty())
            Log::Warning("[Texture2D] LoadImage: {}", why);
        else
            Log::Warning("[Texture2D] LoadImage: the {} bytes are neither PNG nor JPEG", bytes.size());
        return false;
    }
    // Two channels are grey with alpha and four are RGBA, so both become RGBA32. Grey and RGB
    // become RGB24.
    int want = (channels == 2 || channels == 4) ? 4 : 3;
    // The setting belongs to the calling thread and stays on after this call.
    stbi_set_flip_vertically_on_load_thread(1);  // our rows run bottom to top
    uint8_t* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, want);
    if (!pixels) {
        Log::Warning("[Texture2D] LoadImage: {}", stbi_failure_reason());
        return false;
    }
    // Up to here a failure leaves the old picture untouched. The format must agree with want,
    // because the copy below takes its length from the newly sized data_.
    Reinitialize(w, h, want == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24);
    std::memcpy(data_.data(), pixels, data_.size());
    stbi_image_free(pixels);
    return true;
}

bool Texture2D::LoadRawTextureData(std::vector<uint8_t> pixels) {
    if (!Readable("LoadRawTextureData")) return false;
    if (pixels.size() != data_.size()) {
        Log::Error("[Texture2D] LoadRawTextureData: {} bytes given for a {} x {} texture of {} bytes a pixel",
                   pixels.size(), width_, height_, bytesPerPixel());
        return false;
    }
    // Takes over the caller's buffer without converting it, so the bytes must already be in this
    // format with the bottom row first.
    data_ = std::move(pixels);
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    if (!Readable("EncodeToPNG")) return out;
    int stride = width_ * bytesPerPixel();
    // Last row first: PNG runs top to bottom.
    const uint8_t* lastRow = data_.data() + static_cast<std::size_t>(height_ - 1) * stride;
    // The negative stride makes the writer walk the rows backwards. A 2 x 3 RGB24 texture has a
    // stride of 6, so the rows are read from bytes 12, 6 and 0. The callback appends what it is
    // given to out.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width_, height_, bytesPerPixel(), lastRow, -stride);
    return out;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<uint8_t> out;
    if (!Readable("EncodeToJPG")) return out;
    tjhandle tj = tjInitCompress();
    if (!tj) return out;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int pf = format_ == TextureFormat::RGBA32 ? TJPF_RGBA : TJPF_RGB;
    // The pitch of 0 means rows without padding, and the bottom-up flag accounts for the row
    // order. JPEG has no alpha, so it is lost.
    if (tjCompress2(tj, data_.data(), width_, 0, height_, pf, &jpeg, &size, TJSAMP_420, std::clamp(quality, 1, 100),
                    TJFLAG_BOTTOMUP) == 0)
        out.assign(jpeg, jpeg + size);
    else
        Log::Warning("[Texture2D] EncodeToJPG: {}", tjGetErrorStr2(tj));
    // The library allocated this buffer, so it must be released with tjFree. The handle goes last,
    // since the error text above is read from it.
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

RenderTexture::RenderTexture(int width, int height, int depthBits) : depth_(depthBits) {
    width_ = AtLeastOne(width, "width");
    height_ = AtLeastOne(height, "height");
}

}  // namespace kv
