/*
 * Sends small textures through PNG and JPEG encoding and back, then checks that bad input is
 * refused. Each round trip loads into a separate 1x1 texture, so the size and pixels read
 * afterwards come from the encoded bytes. PNG is compared exactly, while JPEG is lossy and gets a
 * tolerance.
 */
#include "tests/support/SceneFixture.h"

#include "platform/rendering.h"

namespace kv {
namespace {

class Textures : public test::SceneFixture {};

TEST_F(Textures, PngRoundTripKeepsEveryPixelAndTheRowOrder) {
    for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        Texture2D tex(3, 2, format);
        // Six different pixels for 3 x 2, so a swapped row or column shows up. Alphas below 255
        // show whether colour survives transparency, even at alpha 0.
        std::vector<Color32> pixels{{255, 0, 0, 255},   {0, 255, 0, 128}, {0, 0, 255, 0},
                                    {10, 20, 30, 255}, {40, 50, 60, 70}, {255, 255, 255, 255}};
        ASSERT_TRUE(tex.SetPixels32(pixels));
        auto png = tex.EncodeToPNG();
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');

        Texture2D back(1, 1);
        ASSERT_TRUE(back.LoadImage(png));
        EXPECT_EQ(back.width(), 3);
        EXPECT_EQ(back.height(), 2);
        EXPECT_EQ(back.format(), format);
        auto got = back.GetPixels32();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            Color32 want = pixels[i];
            // RGB24 stores no alpha, so pixels come back opaque.
            if (format == TextureFormat::RGB24) want.a = 255;
            EXPECT_EQ(got[i], want) << "pixel " << i;
        }
    }
}

TEST_F(Textures, JpegDecodesNearTheOriginal) {
    Texture2D tex(16, 16, TextureFormat::RGB24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) tex.SetPixel(x, y, y < 8 ? Color{0.8f, 0.2f, 0.1f, 1} : Color{0.1f, 0.3f, 0.9f, 1});
    auto jpg = tex.EncodeToJPG(95);
    ASSERT_FALSE(jpg.empty());
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(jpg));
    // Row 2 lies in the red half (y below 8) and row 13 in the blue one. A flipped image would
    // give about 0.1 in both checks.
    EXPECT_NEAR(back.GetPixel(3, 2).r, 0.8f, 0.05f) << "bottom rows stay at the bottom";
    EXPECT_NEAR(back.GetPixel(3, 13).b, 0.9f, 0.05f);
}

TEST_F(Textures, BadBytesAndSizesAreRefused) {
    Texture2D tex(2, 2);
    tex.SetPixel(1, 1, Color::red);
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(tex.LoadImage(junk));
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(tex.GetPixel(1, 1), Color::red) << "a failed load leaves the texture as it was";
    // A 2 x 2 texture needs four pixels, so three are refused.
    std::vector<Color32> three(3);
    EXPECT_FALSE(tex.SetPixels32(three));
    tex.SetPixel(5, -1, Color::blue);  // ignored
    // Once the pixels are given up, encoding returns no bytes and logs the reason.
    tex.Apply(/*makeNoLongerReadable=*/true);
    EXPECT_FALSE(tex.isReadable());
    EXPECT_TRUE(tex.EncodeToPNG().empty());
    EXPECT_TRUE(Logged("is not readable"));
}

}  // namespace
}  // namespace kv
