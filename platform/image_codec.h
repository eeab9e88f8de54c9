#pragma once
// Image and compression codecs on plain memory, for work off the main thread (the livery
// stream): JPEG through TurboJPEG, PNG and JPEG decoding through stb_image, GZIP (RFC 1952)
// through zlib. Every function here is safe on any thread and writes no log: a failure comes
// back as empty or nullopt with `error` saying why.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::ImageCodec {

/// 8-bit pixels, rows bottom to top as Texture2D keeps them, 3 (RGB) or 4 (RGBA) bytes a pixel.
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> data;  ///< width × height × channels bytes
};

enum class ChromaSubsampling { Chroma444, Chroma422, Chroma420 };

/// A baseline JPEG of the pixels (alpha dropped). Empty when the pixels are not 3 or 4 bytes
/// each or do not fill width × height.
std::vector<uint8_t> EncodeJpeg(const Pixels& pixels, int quality, ChromaSubsampling chroma, std::string& error);
/// The size a JPEG's header declares; false when the bytes are no JPEG.
bool ReadJpegSize(std::span<const uint8_t> jpeg, int& width, int& height);
/// Decodes a JPEG into RGB pixels. Refused (nullopt) when either side exceeds `maxSide` pixels
/// (checked from the header before any pixel is made) or the data is damaged or cut short.
std::optional<Pixels> DecodeJpeg(std::span<const uint8_t> jpeg, int maxSide, std::string& error);
/// Decodes a PNG or JPEG file's bytes (RGBA when it has alpha, else RGB), bounded as DecodeJpeg.
std::optional<Pixels> DecodeImage(std::span<const uint8_t> bytes, int maxSide, std::string& error);

/// Why the bytes hold no picture when that can be told from their start: an empty file, a bare
/// PNG signature, a PNG of no pixels. Empty when nothing particular is wrong that way.
std::string WhyNoPicture(std::span<const uint8_t> bytes);

/// The bytes as one GZIP member.
std::vector<uint8_t> Gzip(std::span<const uint8_t> bytes);
/// The contents of one GZIP member; nullopt when damaged, cut short, followed by other bytes,
/// or longer than `maxSize` once inflated (checked while inflating).
std::optional<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> bytes, std::size_t maxSize, std::string& error);

}  // namespace kv::ImageCodec
