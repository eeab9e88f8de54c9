// Paths kept by an earlier run still find their files once the data folder has moved.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(KeptFiles, AMissingKeptPathIsLookedForByNameInTheDataFolder) {
    // The process id keeps two runs at once in separate folders, and the removal clears a folder
    // left under a reused id.
    const fs::path root = fs::temp_directory_path() / ("kv-kept-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path data = root / "moved";
    fs::create_directories(data / "liveries");
    std::ofstream(data / "liveries" / "Livery0.png") << "png";
    std::ofstream(data / "TeloletViral1.mp3") << "mp3";
    fs::create_directories(data / "liveries" / "Livery9.png");  // a folder is no kept file
    // A kept path that still exists comes back as it is. Otherwise its last part is looked for:
    // "w/liv_R/liveries/Livery0.png" becomes Livery0.png in the data folder's "liveries". An empty
    // result means nothing was found: Livery1.png was not written, Livery9.png is a folder, and an
    // empty path has no name to look for.
    const struct {
        fs::path kept;
        fs::path subfolder;
        fs::path found;
    } cases[] = {
        {data / "liveries" / "Livery0.png", "liveries", data / "liveries" / "Livery0.png"},
        {"w/liv_R/liveries/Livery0.png", "liveries", data / "liveries" / "Livery0.png"},
        {"/gone/data/TeloletViral1.mp3", "", data / "TeloletViral1.mp3"},
        {"/gone/data/liveries/Livery1.png", "liveries", ""},
        {"/gone/data/liveries/Livery9.png", "liveries", ""},
        {"", "liveries", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FindKeptFile(c.kept, data, c.subfolder), c.found) << c.kept;
    fs::remove_all(root);
}

}  // namespace
}  // namespace kv
