#pragma once
// The content set a fresh server ships, made by code when the server starts: three horn
// tunes encoded as MP3, a banner picture as PNG, and the livery page ("liveries.html") with the
// livery pictures it offers. Files already in the folder are kept, so an operator replaces one
// by putting their own file there.
#include "server/common/ServerLog.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv::server {

/// The file names of the default set, in the content folder.
const std::vector<std::string>& DefaultContentFiles();
/// The livery pictures the livery page offers, in its order.
std::vector<std::string> DefaultLiveryFiles();
/// Writes every missing file of the default set; false when one could not be written.
[[nodiscard]] bool EnsureDefaultContent(const std::filesystem::path& dir, const ServerLogSink& log);

/// The generators, for tests: the bytes of a default file (empty for an unknown name).
std::vector<uint8_t> MakeDefaultContent(const std::string& fileName);

}  // namespace kv::server
