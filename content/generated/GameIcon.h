#pragma once
// The game's icon: the haulage poster's red box truck on its road under the sky, on a rounded
// square. Painted by code at any size, for the desktop's icon theme and the window.
#include <cstdint>
#include <vector>

namespace kv {

/// `size` x `size` pixels, RGBA, rows from the top; the corners outside the square are clear.
std::vector<uint8_t> PaintGameIcon(int size);

}  // namespace kv
