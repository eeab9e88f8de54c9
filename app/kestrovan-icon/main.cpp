// kestrovan-icon: writes the game's icon into an icon theme folder, one PNG a size:
// FOLDER/NxN/apps/kestrovan.png. The build runs it; the packages install what it writes.
#include "content/generated/GameIcon.h"

#include <stb/stb_image_write.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string_view>

// Sizes are handled in order and the first bad one ends the run, with the icons before it already
// written. Exit code 2 means bad arguments, 1 a file that could not be written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kestrovan-icon FOLDER SIZE...\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        int size = 0;
        auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
        // from_chars stops at the first character that does not fit, so 64x gives 64 but leaves
        // end short of the argument's end.
        if (ec != std::errc{} || end != arg.data() + arg.size() || size < 16 || size > 1024) {
            std::cerr << "kestrovan-icon: " << arg << " is not a size from 16 to 1024\n";
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path file = folder / name / "apps" / "kestrovan.png";
        // Not looked at, since a folder that could not be made shows up as a failed write below.
        std::error_code mk;
        std::filesystem::create_directories(file.parent_path(), mk);
        const auto pixels = kv::PaintGameIcon(size);
        // Four bytes a pixel and no gap between rows: at size 64 a row is 256 bytes.
        if (!stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4)) {
            std::cerr << "kestrovan-icon: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
