#include "platform/files.h"
#include "platform/web.h"

namespace kv {

namespace fs = std::filesystem;

// The data folder's file helpers (platform/files.h) do the work; these are the forms the
// download code reads best with.
bool Files::Exists(const fs::path& path) { return !path.empty() && ProbeRegularFile(path).ok(); }

bool Files::WriteAllBytes(const fs::path& path, std::span<const uint8_t> bytes, std::string& error) {
    FileResult written =
        WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written.ok()) error = path.string() + ": " + written.error;
    return written.ok();
}

std::vector<uint8_t> Files::ReadAllBytes(const fs::path& path) {
    FileResult read = ReadRegularFile(path, 64u << 20);
    if (!read.ok()) return {};
    return std::vector<uint8_t>(read.bytes.begin(), read.bytes.end());
}

}  // namespace kv
