#pragma once
// Bilinear rescaling of pictures, for previews and the livery stream, and the copies the
// livery stream encodes from. ScalePixels works on plain memory, so it may run off the main
// thread; the texture forms wrap it.
#include "platform/image_codec.h"
#include "platform/rendering.h"

#include <memory>

namespace kv::TextureHelper {

/// `source` resampled bilinearly to `width` x `height` with `channels` (3 or 4) bytes a pixel;
/// a source without alpha reads as opaque. Empty pixels when a size is below 1 or the source
/// does not hold width × height × channels bytes.
ImageCodec::Pixels ScalePixels(const ImageCodec::Pixels& source, int width, int height, int channels);

/// A new readable texture of `width` x `height` sampled bilinearly from `source` (null when
/// `source` is not readable or a size is below 1).
std::shared_ptr<Texture2D> ScaleTexture(const Texture2D& source, int width, int height,
                                        TextureFormat format = TextureFormat::RGBA32);

/// The texture's pixels as plain memory (empty when it is not readable).
ImageCodec::Pixels RawPixels(const Texture2D& texture);
/// A readable texture holding `pixels` (3 bytes a pixel: RGB24, 4: RGBA32); null when they do
/// not fill their size.
std::shared_ptr<Texture2D> FromPixels(ImageCodec::Pixels pixels, std::string name);

}  // namespace kv::TextureHelper
