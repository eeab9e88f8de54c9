/*
 * Checks the shapes of filled images and the parsing of rich text, without drawing either. Fill
 * polygons are tested by area and by one point inside and one outside, which together catch a
 * wrong amount, side or direction. Parsed text is flattened to a short string first, then single
 * glyphs are checked for colour, scale and code point.
 */
#include "tests/support/SceneFixture.h"

#include "engine/render/RichText.h"
#include "engine/render/UiGeometry.h"

namespace kv {
namespace {

class UiShapes : public test::SceneFixture {};

// Shoelace formula: sums the cross products of neighbouring corners, wrapping from the last to the
// first, and halves the result. The unit square sums to 2 and gives 1. The absolute value makes
// the winding irrelevant, and an empty polygon gives 0.
float Area(const std::vector<Vector2>& poly) {
    float a = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        Vector2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::abs(a) / 2;
}

TEST_F(UiShapes, FillPolygonsCoverTheirShareOfTheRectangle) {
    auto* image = GameObject::Create("Fill")->AddComponent<Image>();
    image->SetType(Image::Type::Filled);
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        Vector2 inside, outside;  // a point the fill covers and one it leaves
    };
    // Points are fractions of the rectangle with y upwards. In the first case a clockwise quarter
    // from the top covers the upper right, so (0.9, 0.9) is in and (0.1, 0.9) is out. Horizontal
    // from origin 1 fills the right 30 percent, from x = 0.7.
    const Case cases[] = {
        {Image::FillMethod::Radial360, 2, true, 0.25f, {0.9f, 0.9f}, {0.1f, 0.9f}},
        {Image::FillMethod::Radial360, 0, false, 0.5f, {0.9f, 0.5f}, {0.1f, 0.5f}},
        {Image::FillMethod::Radial180, 0, true, 0.5f, {0.1f, 0.9f}, {0.9f, 0.9f}},
        {Image::FillMethod::Radial90, 0, true, 0.5f, {0.2f, 0.9f}, {0.9f, 0.2f}},
        {Image::FillMethod::Horizontal, 1, true, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
        {Image::FillMethod::Vertical, 0, true, 0.3f, {0.5f, 0.1f}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillClockwise(c.clockwise);
        image->SetFillAmount(c.amount);
        auto poly = UiGeometry::FillPolygon(*image);
        // The whole rectangle has area 1 in these units, so the area equals the fill amount.
        EXPECT_NEAR(Area(poly), c.amount, 1e-3f) << static_cast<int>(c.method) << " origin " << c.origin;
        auto covers = [&](Vector2 p) {
            // A fan from the first point: p is inside if some triangle holds it.
            for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
                Vector2 a = poly[0], b = poly[i], d = poly[i + 1];
                auto side = [](Vector2 o, Vector2 e, Vector2 q) { return (e.x - o.x) * (q.y - o.y) - (e.y - o.y) * (q.x - o.x); };
                float s1 = side(a, b, p), s2 = side(b, d, p), s3 = side(d, a, p);
                // Equal signs on all three sides mean inside. Both signs are accepted because the
                // polygon may wind either way.
                if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
            }
            return false;
        };
        EXPECT_TRUE(covers(c.inside)) << static_cast<int>(c.method) << " origin " << c.origin;
        EXPECT_FALSE(covers(c.outside)) << static_cast<int>(c.method) << " origin " << c.origin;
    }
    image->SetFillAmount(0.0f);
    EXPECT_TRUE(UiGeometry::FillPolygon(*image).empty());
}

TEST_F(UiShapes, RichTextTagsColourAndSizeTheirRuns) {
    auto g = ParseRichText("a<color=#FF000080>b<size=50%>c</size></color>\n<sprite=3><b>d</b><bogus>", Color::white,
                           true, 40);
    std::string chars;
    // One character per glyph: sprites become # and the line break becomes |. The unknown tag
    // stays in the text as written.
    for (const auto& x : g)
        chars += x.kind == RichGlyph::Kind::Char ? static_cast<char>(x.codepoint)
                 : x.kind == RichGlyph::Kind::Sprite ? '#' : '|';
    EXPECT_EQ(chars, "abc|#d<bogus>");
    EXPECT_EQ(g[0].color, Color::white);
    // The last two hex digits are alpha: 80 is 128 of 255.
    EXPECT_EQ(g[1].color, (Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(g[2].scale, 0.5f);
    EXPECT_EQ(g[3].color, Color::white) << "closing tags restore the outer run";
    EXPECT_EQ(g[4].codepoint, 3u);
    auto plain = ParseRichText("<b>é</b>", Color::white, false, 14);
    // Three characters for the opening tag, one for the letter and four for the closing tag make
    // 8.
    EXPECT_EQ(plain.size(), 8u) << "without rich text the tags are text; é is one character";
}

}  // namespace
}  // namespace kv
