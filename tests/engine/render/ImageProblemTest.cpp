// Bytes that hold no picture are named for what they are, not as some other format.
#include "game/customisation/LiveryImage.h"
#include "platform/image_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kv {
namespace {

// Feeds four inputs that hold no picture to the decoder and to the livery reader, and checks the
// cause each one reports. A case's bytes go straight to ImageCodec::DecodeImage, then through a
// file on disk to ReadLiveryPicture, which puts the decoder's cause into a full sentence. Byte
// lists are written as ints and narrowed one by one, so 0x89 needs no cast.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST(ImageProblems, EmptyBareAndPixelFreePicturesAreNamedForWhatTheyAre) {
    const std::vector<uint8_t> signature = Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
    std::vector<uint8_t> noPixels = signature;
    // Adds an IHDR chunk to the eight signature bytes: length 13, width 0, height 0, depth 8,
    // colour type 6 and a zero checksum, 33 bytes in all.
    for (int v : Bytes({0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0, 0, 0, 0, 0, 0, 0}))
        noPixels.push_back(static_cast<uint8_t>(v));
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* cause;
    } cases[] = {
        {"zero bytes", {}, "the file is empty"},
        {"a bare signature", signature, "it holds a PNG signature and no picture"},
        {"a 0 x 0 PNG", noPixels, "it is a PNG of 0 x 0 pixels, which holds no picture"},
        {"text", Bytes({'h', 'e', 'l', 'l', 'o'}), "neither PNG nor JPEG"},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("kv-imageproblems-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ImageCodec::DecodeImage(c.bytes, 4096, error).has_value()) << c.label;
        EXPECT_EQ(error, c.cause) << c.label;
        const auto file = dir / "picked.png";
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the reader opens the file.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<std::streamsize>(c.bytes.size()));
        LiveryPicture picked = ReadLiveryPicture(file.string(), /*pickRules=*/true);
        EXPECT_EQ(picked.texture, nullptr) << c.label;
        // Just "hello" is five bytes long; the other cases have 0, 8 and 33.
        const std::string told = c.bytes.size() == 5 ? std::string("The picture must be a PNG image.")
                                                     : "The picture cannot be used: " + std::string(c.cause) + ".";
        EXPECT_EQ(picked.problem, told) << c.label;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kv
