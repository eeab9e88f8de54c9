#pragma once
// Bilinear rescaling of a readable texture, for previews and the livery stream.
#include "platform/rendering.h"

#include <memory>

namespace kv::TextureHelper {

/// A new readable texture of `width` x `height` sampled bilinearly from `source` (null when
/// `source` is not readable or a size is below 1).
std::shared_ptr<Texture2D> ScaleTexture(const Texture2D& source, int width, int height,
                                        TextureFormat format = TextureFormat::RGBA32);

}  // namespace kv::TextureHelper
