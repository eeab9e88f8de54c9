/*
 * Turns a picture file into a decoded texture plus its raw bytes, and writes such bytes into the
 * data folder. A read tests the file size, loads the whole file, looks at the PNG header if the
 * pick rules apply, and decodes last, so cheap refusals come before costly work. Failure comes
 * back as a null texture with a sentence for the player, or as an empty path with an error text.
 * The copy takes bytes rather than a path, so what is stored can be exactly what was checked, even
 * if the source file changes in between.
 */
#include "game/customisation/LiveryImage.h"

#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/log.h"
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace kv {

namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Needs at + 3 to lie inside the vector. Each byte is widened to uint32_t before its shift,
// because a uint8_t would promote to signed int, where 0x80 or more shifted by 24 does not fit.
// The bytes 00 00 0C C0 give 0x0CC0, that is 3264.
uint32_t BigEndian(const std::vector<uint8_t>& b, std::size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | uint32_t{b[at + 3]};
}

// The size a PNG declares in its header chunk, or false when it is no PNG.
bool PngSize(const std::vector<uint8_t>& bytes, uint32_t& width, uint32_t& height) {
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then the width at 16 and the height at 20.
    if (bytes.size() < 24 || !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) return false;
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return false;
    width = BigEndian(bytes, 16);
    height = BigEndian(bytes, 20);
    return true;
}

LiveryPicture Refused(std::string problem) { return {nullptr, std::move(problem), {}}; }

}  // namespace

std::shared_ptr<Texture2D> LoadKeptLivery(const std::string& keptPath) {
    const std::string path = FindKeptFile(keptPath, Application::persistentDataPath(), "liveries").string();
    if (path.empty()) {
        Log::Error("File not found");
        return nullptr;
    }
    LiveryPicture picture = ReadLiveryPicture(path, /*pickRules=*/false);
    if (!picture.texture) {
        Log::Error("Failed to load texture from file.");
        return nullptr;
    }
    picture.texture->Apply();
    return picture.texture;
}

LiveryPicture ReadLiveryPicture(const std::string& path, bool pickRules) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return Refused("The picture could not be read.");
    if (size > kMaxLiveryFileBytes)
        return Refused("The picture is too big (" + std::to_string(size / (1024 * 1024)) + " MB); at most " +
                             std::to_string(kMaxLiveryFileBytes / (1024 * 1024)) + " MB.");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves failbit set without eofbit, which this test catches.
    if (!in.good() && !in.eof()) return Refused("The picture could not be read.");
    if (pickRules) {
        uint32_t w = 0, h = 0;
        if (std::string why = ImageCodec::WhyNoPicture(bytes); !why.empty())
            return Refused("The picture cannot be used: " + why + ".");
        if (!PngSize(bytes, w, h)) return Refused("The picture must be a PNG image.");
        if (w != h) return Refused("The picture must be square (" + std::to_string(w) + " x " + std::to_string(h) + ").");
        // Compared as unsigned, since a declared width above 2147483647 cast to int would turn
        // negative and pass.
        if (w > static_cast<uint32_t>(kMaxLiverySide))
            return Refused("The picture is too large (" + std::to_string(w) + " pixels); at most " +
                                 std::to_string(kMaxLiverySide) + " pixels wide.");
    }
    auto texture = std::make_shared<Texture2D>(2, 2);
    if (!texture->LoadImage(bytes)) return Refused("The picture is damaged and cannot be shown.");
    // The header only declares a size, so the decoded one is tested too.
    if (pickRules && texture->width() != texture->height()) return Refused("The picture must be square.");
    texture->name = fs::path(path).filename().string();
    return {texture, {}, std::move(bytes)};
}

std::string CopyLiveryToData(const std::vector<uint8_t>& bytes, int vehicleId, std::string& error) {
    const std::string& data = Application::persistentDataPath();
    if (data.empty()) {
        error = "no data folder";
        return {};
    }
    fs::path folder = fs::path(data) / "liveries";
    // One name per vehicle: vehicle 3 keeps a single Livery3.png, which the rename below replaces.
    fs::path destination = folder / ("Livery" + std::to_string(vehicleId) + ".png");
    fs::path temporary = folder / ("Livery" + std::to_string(vehicleId) + ".png.part");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a late write error such as a full disk shows in the
        // stream state before the rename.
        out.close();
        if (!out) {
            error = "could not write " + temporary.string();
            fs::remove(temporary, ec);
            return {};
        }
    }
    fs::rename(temporary, destination, ec);
    if (ec) {
        // Read before the clean-up, which overwrites ec.
        error = ec.message();
        fs::remove(temporary, ec);
        return {};
    }
    return destination.string();
}

}  // namespace kv
