#pragma once
// Custom livery pictures: read and checked before anything is shown or stored, and kept as a
// copy in the data folder under a name the game chooses.
#include "platform/rendering.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

/// Bigger files are refused before they are read whole.
inline constexpr std::uintmax_t kMaxLiveryFileBytes = 16u * 1024u * 1024u;
/// The widest picture a livery may be, pixels; it must also be square.
inline constexpr int kMaxLiverySide = 3264;

struct LiveryPicture {
    std::shared_ptr<Texture2D> texture;  ///< null when refused
    std::string problem;                 ///< what the player is told when refused
    std::vector<uint8_t> bytes;          ///< the file as checked
};

/// Reads the file and decodes it. With `pickRules` it must also be a PNG, square and at most
/// kMaxLiverySide wide (checked from its header before decoding).
LiveryPicture ReadLiveryPicture(const std::string& path, bool pickRules);

/// The kept livery at `path` as a texture ready to paint with; null, with its log line, when the
/// file is gone or cannot be read.
std::shared_ptr<Texture2D> LoadKeptLivery(const std::string& path);

/// Writes the bytes of a checked picture to "<data folder>/liveries/Livery<vehicle>.png" through
/// a temporary file and a rename, so a failed copy never leaves half a file. Returns the
/// destination, or empty with `error` set.
std::string CopyLiveryToData(const std::vector<uint8_t>& bytes, int vehicleId, std::string& error);

}  // namespace kv
