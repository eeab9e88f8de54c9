#include "content/ads/HouseAds.h"
#include "content/generated/PictureCanvas.h"
#include "platform/ads.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

/// The leftmost and rightmost columns where the white text left ink on a black canvas.
std::pair<int, int> InkedColumns(const PictureCanvas& c) {
    int first = c.width(), last = -1;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.At(x, y).r > 0.25f) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// A line too long for its room is set smaller, never cut; broken or unknown characters draw
// something in their place instead of stopping the line.
TEST(PictureText, ALineFitsItsRoomWhateverItSays) {
    const PictureFont font(/*bold=*/true);
    if (!font.loaded()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    const char* lines[] = {"Paint it your way", "Box van, tanker, tipper and flatbed: each one yours to drive",
                           "Kestrovan \xC3\xBC\xC3\xA9", "broken \xC3", "\xE2\x9C\x93 ok", "W"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        PictureCanvas canvas(400, 100);
        const float size = font.Fit(line, 62, 300);
        EXPECT_LE(font.Measure(line, size), 300.5f);
        font.Draw(canvas, line, 200, 70, size, Color::white, TextAlign::Center);
        auto [first, last] = InkedColumns(canvas);
        ASSERT_LE(first, last) << "nothing drawn";
        EXPECT_GE(first, 48);
        EXPECT_LE(last, 352);
    }
}

// On the painted pictures each byte of a broken sequence is a '?', and the line goes on.
TEST(PictureText, EachBrokenByteIsAQuestionMark) {
    const PictureFont font(/*bold=*/false);
    if (!font.loaded()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    const struct {
        const char* text;
        const char* drawnAs;
    } cases[] = {
        {"a\xE2\x82" "b", "a??b"},
        {"\x80x", "?x"},
        {"\xC0\xAF", "??"},
        {"ok \xC3", "ok ?"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(font.Measure(c.text, 40), font.Measure(c.drawnAs, 40)) << c.drawnAs;
    EXPECT_NE(font.Measure("a?b", 40), font.Measure("ab", 40));
}

class HouseAdPictures : public SceneFixture {};

// Each advert is screen-shaped and carries its title: bright letters on the dark band at its foot.
TEST_F(HouseAdPictures, EveryAdvertIsSixteenByNineWithItsTitleOnIt) {
    if (!PictureFont(true).loaded()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    RegisterHouseAds();
    for (const std::string& name : MobileAds::settings().pictures) {
        SCOPED_TRACE(name);
        auto sprite = Resources::Load<Sprite>("Ads/" + name);
        ASSERT_NE(sprite, nullptr);
        const auto& texture = sprite->texture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width() * 9, texture->height() * 16);
        // The title's row: texture rows run bottom to top, the band lies in the lowest quarter.
        int bright = 0;
        const int row = texture->height() * 14 / 100;
        for (int x = 0; x < texture->width(); ++x) bright += texture->GetPixel(x, row).r > 0.9f ? 1 : 0;
        EXPECT_GT(bright, 20) << "the title's letters cross its row";
    }
}

}  // namespace
}  // namespace kv::test
