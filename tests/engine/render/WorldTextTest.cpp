/*
 * Checks text that stands in the 3D world: its fade with distance, the way it faces, its fit to a
 * box, and which texts a camera draws in what order. The fixture makes a camera and texts with
 * known sizes and fade distances; WorldTextGeometry turns them into glyph corners, and the tests
 * measure those corners instead of rendered pixels. Glyphs handles one text, while Build gathers
 * the scene's texts for a camera and has to be called again after a change. The last test covers
 * the fonts and atlases that the glyphs come from.
 */
#include "tests/support/SceneFixture.h"

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/render/WorldTextGeometry.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kv {
namespace {

class WorldTexts : public test::SceneFixture {
protected:
    // A camera at the origin looking along +z, as the main camera.
    Camera* MakeCamera() {
        auto* go = GameObject::Create("Eye");
        go->SetTag("MainCamera");
        return go->AddComponent<Camera>();
    }
    // The tests' expected numbers rest on these settings: a box 4 wide and 1 high, full strength
    // up to 150 and nothing from 160. An empty font name leaves the choice of face to the text.
    WorldText* MakeText(const char* s, Vector3 at, WorldText::Facing facing, std::string font = {}) {
        auto* go = GameObject::Create(s);
        go->transform()->SetPosition(at);
        auto* text = go->AddComponent<Text>();
        text->SetText(s);
        text->SetFontSize(50);
        text->SetAlignment(TextAnchor::MiddleCenter);
        text->SetFont(std::move(font));
        auto* world = go->AddComponent<WorldText>();
        world->facing = facing;
        world->size = {4.0f, 1.0f};
        world->fadeStart = 150.0f;
        world->fadeEnd = 160.0f;
        return world;
    }
    // Corner 0 to 1 runs up the letter and 0 to 3 runs right. For unturned text, up (0,1,0)
    // crossed with right (1,0,0) gives (0,0,-1), back toward a camera that looks along +z.
    static Vector3 Normal(const WorldGlyph& g) {
        Vector3 up = g.corners[1].position - g.corners[0].position, right = g.corners[3].position - g.corners[0].position;
        return Vector3::Cross(up, right).normalized();  // left-handed: toward the reader
    }
    // Projects each corner on the given direction and returns the spread, which is in metres only
    // if that direction has unit length. With no glyphs the start values remain and the result is
    // about -2e9, so the callers' lower bounds also catch text that was not drawn.
    static float Width(const std::vector<WorldGlyph>& glyphs, Vector3 along) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& g : glyphs)
            for (const auto& c : g.corners) {
                lo = std::min(lo, Vector3::Dot(c.position, along));
                hi = std::max(hi, Vector3::Dot(c.position, along));
            }
        return hi - lo;
    }
};

TEST_F(WorldTexts, ANameTagFadesOutBetween150And160Metres) {
    Camera* camera = MakeCamera();
    WorldText* tag = MakeText("Budi", {0, 0, 100}, WorldText::Facing::Camera);
    struct Case {
        float distance;
        float alpha;
    };
    // Between the two distances alpha is (160 - distance) / 10: 155 gives 0.5 and 159 gives 0.1.
    for (Case c : {Case{20, 1}, Case{150, 1}, Case{155, 0.5f}, Case{159, 0.1f}, Case{160, 0}, Case{400, 0}}) {
        SCOPED_TRACE(c.distance);
        tag->transform()->SetPosition({0, 0, c.distance});
        EXPECT_NEAR(tag->AlphaAt(c.distance), c.alpha, 1e-4f);
        auto glyphs = WorldTextGeometry::Glyphs(*tag, *camera);
        EXPECT_EQ(glyphs.empty(), c.alpha == 0.0f) << "a faded tag is not drawn at all";
        for (const auto& g : glyphs) EXPECT_NEAR(g.corners[0].color.a, c.alpha, 1e-4f);
    }
}

TEST_F(WorldTexts, ANameTagFacesTheCameraFromEverySideAndAPlateLiesInItsObjectsPlane) {
    Camera* camera = MakeCamera();
    WorldText* tag = MakeText("Sari", {0, 2, 30}, WorldText::Facing::Camera);
    WorldText* plate = MakeText("B 1234", {0, 1, 10}, WorldText::Facing::Object);
    plate->transform()->SetEulerAngles({0, 90, 0});  // its reading side toward -x
    for (float yaw : {0.0f, 90.0f, 180.0f, -135.0f}) {
        SCOPED_TRACE(yaw);
        camera->transform()->SetEulerAngles({10, yaw, 0});
        // Backing off 30 along the camera's own forward keeps the tag in the centre of the view at
        // every yaw, so only the direction of view changes.
        camera->transform()->SetPosition(tag->transform()->position() - camera->transform()->forward() * 30.0f);
        auto glyphs = WorldTextGeometry::Glyphs(*tag, *camera);
        ASSERT_FALSE(glyphs.empty());
        for (const auto& g : glyphs)
            EXPECT_GT(Vector3::Dot(Normal(g), -camera->transform()->forward()), 0.999f) << "square to the view";
        EXPECT_EQ(tag->RotationFor(*camera), camera->transform()->rotation());
        for (const auto& g : WorldTextGeometry::Glyphs(*plate, *camera))
            EXPECT_GT(Vector3::Dot(Normal(g), Vector3::left), 0.999f) << "the plate's text keeps to its plate";
    }
}

TEST_F(WorldTexts, ALongNameShrinksToItsBoxAndAShortOneKeepsItsSize) {
    Camera* camera = MakeCamera();
    WorldText* tag = MakeText("Ab", {0, 0, 20}, WorldText::Facing::Camera);
    const float shortWidth = Width(WorldTextGeometry::Glyphs(*tag, *camera), Vector3::right);
    EXPECT_GT(shortWidth, 0.3f);
    EXPECT_LT(shortWidth, 1.0f) << "two letters half a metre high";
    tag->text()->SetText("Raden Ayu Kusumawardhani Putri");
    // The same object gets the longer text, so the box and font size are unchanged and only the
    // fitting can account for the width.
    const float longWidth = Width(WorldTextGeometry::Glyphs(*tag, *camera), Vector3::right);
    EXPECT_LE(longWidth, 4.0f + 1e-3f);
    // The lower bound is 90% of the box width of 4; without it, text shrunk far too small would
    // pass.
    EXPECT_GT(longWidth, 3.6f) << "shrunk to the box, not below it";
}

TEST_F(WorldTexts, TheGeometryHoldsWhatTheCameraSeesFarToNear) {
    Camera* camera = MakeCamera();
    WorldText* near = MakeText("Near", {0, 0, 10}, WorldText::Facing::Camera);
    WorldText* far = MakeText("Far", {0, 0, 60}, WorldText::Facing::Camera);
    WorldText* faded = MakeText("Faded", {0, 0, 170}, WorldText::Facing::Camera);
    WorldText* hidden = MakeText("Layer", {0, 0, 20}, WorldText::Facing::Camera);
    // Layer 5 is then cleared from the camera's mask, so this text is left out although it stands
    // in view at 20.
    hidden->gameObject()->SetLayer(5);
    camera->cullingMask &= ~(1 << 5);
    WorldText* empty = MakeText("", {0, 0, 30}, WorldText::Facing::Camera);
    (void)faded;
    (void)empty;
    WorldTextGeometry geometry;
    geometry.Build(*camera);
    // The text at 60 comes before the one at 10, so that nearer letters blend over farther ones.
    // The faded, masked and empty texts are absent.
    EXPECT_EQ(geometry.drawn(), (std::vector<const WorldText*>{far, near}));
    std::size_t vertices = 0;
    for (const auto& b : geometry.batches()) vertices += b.count;
    EXPECT_EQ(vertices, geometry.vertices().size());
    // "Far" has 3 letters and "Near" 4, so 7 letters of 6 vertices make 42.
    EXPECT_EQ(vertices, std::size_t{6} * (3 + 4)) << "two triangles a letter";

    near->gameObject()->SetActive(false);
    // This switches off the Text component, while the later step switches off WorldText itself;
    // either is enough to hide the letters.
    far->text()->SetEnabled(false);
    geometry.Build(*camera);
    EXPECT_TRUE(geometry.drawn().empty());

    // Back on, switched off itself, gone: the camera draws what is there now.
    near->gameObject()->SetActive(true);
    far->text()->SetEnabled(true);
    far->SetEnabled(false);
    geometry.Build(*camera);
    EXPECT_EQ(geometry.drawn(), (std::vector<const WorldText*>{near}));
    far->SetEnabled(true);
    // The last Build listed this text by raw pointer, so drawn() must not be followed again until
    // the next Build has replaced the list.
    Object::DestroyImmediate(near->gameObject());
    geometry.Build(*camera);
    EXPECT_EQ(geometry.drawn(), (std::vector<const WorldText*>{far}));
}

TEST_F(WorldTexts, EachFaceHasItsOwnAtlasAndAnUnknownFaceDrawsTheRegularOne) {
    Font& regular = Font::Of(*engine);
    ASSERT_TRUE(regular.loaded()) << "DejaVu Sans is installed (fonts-dejavu-core)";
    Font& bold = Font::Of(*engine, Font::kBold);
    Font& condensed = Font::Of(*engine, Font::kCondensedBold);
    ASSERT_TRUE(bold.loaded());
    ASSERT_TRUE(condensed.loaded()) << "fonts-dejavu-extra";
    EXPECT_NE(regular.atlas(), bold.atlas());
    EXPECT_NE(bold.atlas(), condensed.atlas());
    EXPECT_EQ(condensed.name(), Font::kCondensedBold);
    EXPECT_LT(condensed.glyph('M').advance, bold.glyph('M').advance) << "condensed is narrower";
    // Compares addresses: asking again for the same face on the same engine must return the same
    // Font object.
    EXPECT_EQ(&Font::Of(*engine, Font::kBold), &bold) << "baked once";

    // An unknown name falls back to the regular face, and asking for it a second time must not log
    // again.
    Font& unknown = Font::Of(*engine, "Comic Sans");
    EXPECT_EQ(unknown.name(), Font::kRegular);
    (void)Font::Of(*engine, "Comic Sans");
    EXPECT_EQ(CountLogged("There is no face 'Comic Sans'"), 1) << "said once";

    TextSetting setting;
    setting.text = "A";
    setting.pixelSize = 20;
    setting.font = Font::kBold;
    auto lines = LayOutText(setting, {0, 0, 100, 30});
    ASSERT_EQ(lines.quads.size(), 1u);
    // The single letter makes one quad, and its texture shows that the layout took the face from
    // the setting.
    EXPECT_EQ(lines.quads[0].texture, bold.atlas());
}

}  // namespace
}  // namespace kv
