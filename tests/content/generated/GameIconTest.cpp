#include "content/generated/GameIcon.h"

#include <gtest/gtest.h>

#include <array>

namespace kv::test {
namespace {

std::array<int, 4> IconPixel(const std::vector<uint8_t>& rgba, int size, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Every size the icon theme gets is a whole picture: clear outside the rounded corners, opaque
// inside, the red cab on the right half and the road's dark band across the lower part.
TEST(GameIcon, EverySizeIsTheSamePictureOnARoundedSquare) {
    for (int size : {48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const auto icon = PaintGameIcon(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size * 4);
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(IconPixel(icon, size, x, y)[3], 0) << x << "," << y;
        for (auto [x, y] : {std::pair{size / 2, 0}, {0, size / 2}, {size / 2, size / 2}, {size / 2, size - 1}})
            EXPECT_EQ(IconPixel(icon, size, x, y)[3], 255) << x << "," << y;
        // The cab: 208/256 across, 130/256 down (below its window).
        const auto cab = IconPixel(icon, size, size * 208 / 256, size * 140 / 256);
        EXPECT_GT(cab[0], 150);
        EXPECT_LT(cab[1], 80);
        // The road between the wheels: 150/256 across, 185/256 down.
        const auto road = IconPixel(icon, size, size * 150 / 256, size * 185 / 256);
        EXPECT_LT(road[0] + road[1] + road[2], 3 * 90);
    }
}

}  // namespace
}  // namespace kv::test
