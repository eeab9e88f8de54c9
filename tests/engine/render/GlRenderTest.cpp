// The OpenGL backend drawing real frames under Xvfb with Mesa's software rasteriser. The suite
// starts its own Xvfb on a free display; without one these tests skip and the rest runs headless.
#include "tests/support/GameFixture.h"
#include "testing/VirtualDisplay.h"

#include "content/ui/UiFactory.h"
#include "game/cameras/CameraController.h"
#include "engine/input/sdl/SdlInput.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/window/SdlWindow.h"
#include "platform/input.h"
#include "platform/rendering.h"

#include <fstream>
#include <sstream>

#include <unistd.h>


#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace kv {
namespace {

// The window is opened at this size, and the tests use the same numbers to turn projected points
// into pixels and to check the size of a saved picture, so they have to change together.
constexpr int kWidth = 640, kHeight = 360;

// Each test gets its own window and renderer, joined to the fixture's engine as systems. A test
// arranges the scene, calls Frame() to draw and read back one picture, and judges pixels of it.
// Colours are compared with tolerances or thresholds.
class GlFrames : public test::GameFixture {
protected:
    // Mesa and the X libraries keep allocations past their unloading, where no suppression can name
    // them: the leak checker looks away while the driver is in use. Our own code's leaks are
    // checked by every headless test.
    GlFrames() { IgnoreLeaks(true); }
    // The sanitizer counts these calls, so each disable needs its matching enable. Pairing them in
    // constructor and destructor also covers SetUp, TearDown and tests that skip.
    ~GlFrames() override { IgnoreLeaks(false); }
    static void IgnoreLeaks(bool ignore) {
#ifdef __SANITIZE_ADDRESS__
        if (ignore) __lsan_disable();
        else __lsan_enable();
#else
        (void)ignore;
#endif
    }

    // A missing display or window skips the test, since that is the machine's condition, while a
    // renderer that fails on an open window is a failure. The window has to open first because the
    // renderer is built on it.
    void SetUp() override {
        if (!test::VirtualDisplay::Get().ok()) GTEST_SKIP() << "Xvfb could not start";
        if (!window.Open({"Kestrovan test", kWidth, kHeight, false})) GTEST_SKIP() << "no window on Xvfb";
        renderer = std::make_unique<GlRenderBackend>(window);
        ASSERT_TRUE(renderer->ok());
        engine->AddSystem(&window);
        engine->AddSystem(renderer.get());
    }
    void TearDown() override {
        // A skipped SetUp returns before the renderer is made, but googletest still calls
        // TearDown; there is then nothing to take out of the engine.
        if (!renderer) return;
        // The engine was given plain pointers, so both systems leave it before the renderer is
        // destroyed. The renderer goes while the window it was built on still exists.
        engine->RemoveSystem(renderer.get());
        engine->RemoveSystem(&window);
        renderer.reset();
    }

    // Draws one frame and returns its pixels. The capture is requested before the tick so that the
    // frame drawn in that tick is the one kept. Each call therefore also moves the game on by one
    // tick, and two calls give two different frames.
    std::shared_ptr<Texture2D> Frame() {
        std::string error;
        EXPECT_TRUE(renderer->RequestCapture(error)) << error;
        engine->Tick();
        auto shot = renderer->TakeCapture();
        EXPECT_TRUE(shot);
        return shot;
    }
    /// The play scene's main camera with its rig stopped, so that what a test places in front of
    /// it stays in front of it.
    Camera* StillPlayCamera() {
        OpenPlay("Offline");
        if (auto* rig = FindObjectOfType<CameraController>()) rig->SetEnabled(false);
        return Camera::main();
    }
    /// Mean brightness (0..1) of a square of pixels around a point.
    static float Brightness(const Texture2D& t, Vector2 at, int half = 3) {
        // The default half of 3 averages a 7 by 7 square, 49 pixels, so that a single odd pixel
        // hardly moves the result. The three channels weigh the same.
        float sum = 0;
        int n = 0;
        for (int y = -half; y <= half; ++y)
            for (int x = -half; x <= half; ++x) {
                Color c = t.GetPixel(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y);
                sum += (c.r + c.g + c.b) / 3.0f;
                ++n;
            }
        return sum / n;
    }
    /// Pixels inside a screen rectangle that pass the test.
    template <class F>
    static int Count(const Texture2D& t, Rect r, F&& test) {
        // Edges are cut to whole pixels and the upper ones are left out, so a rectangle of 20 by
        // 20 at whole coordinates covers exactly 400 pixels, and two that share an edge count no
        // pixel twice.
        int n = 0;
        for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x)
                if (test(t.GetPixel(x, y))) ++n;
        return n;
    }
    /// A black canvas over the scene with one element of `size` (canvas units) in the middle.
    GameObject* OnBlack(Vector2 size) {
        // The black image fills the canvas and hides the scene, so whatever a test then counts as
        // lit comes from the probe element. It is added first and the probe is drawn over it.
        auto* canvas = ui::MakeCanvas("TestCanvas", 1000);  // above the loading screen
        ui::AddImage(ui::MakeStretch("Black", canvas->transform()), Color::black);
        return ui::MakeBox("Probe", canvas->transform(), {0.5f, 0.5f}, {0, 0}, size);
    }

    // Declared before the renderer, so that it is destroyed after it: members go in reverse order.
    SdlWindow window;
    std::unique_ptr<GlRenderBackend> renderer;
};

TEST_F(GlFrames, AnEmissiveLampIsBrighterThanTheSameLampOff) {
    Camera* cam = StillPlayCamera();
    ASSERT_NE(cam, nullptr);
    // Four metres straight ahead of the stilled camera, so the lamp is in view wherever the play
    // scene starts.
    Vector3 place = cam->transform()->position() + cam->transform()->forward() * 4.0f;
    auto* lamp = GameObject::Create("HeadLamp");
    lamp->transform()->SetPosition(place);
    lamp->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox({0.6f, 0.6f, 0.6f}));
    auto glass = std::make_shared<Material>(ShaderKind::Standard, "LampGlass");
    glass->SetColor({0.25f, 0.22f, 0.18f, 1.0f});
    glass->SetColor("_EmissionColor", {1.0f, 0.85f, 0.5f, 1.0f});
    auto* lampRenderer = lamp->AddComponent<MeshRenderer>();
    lampRenderer->SetSharedMaterial(glass);

    // Projection gives coordinates from -1 to 1, which are scaled to 0..1 and then to pixels: 0
    // across becomes 320, the middle of the 640 wide frame. Rows count upward from the bottom, as
    // GetPixel reads them.
    Vector3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).MultiplyPoint(place);
    Vector2 pixel{(ndc.x * 0.5f + 0.5f) * kWidth, (ndc.y * 0.5f + 0.5f) * kHeight};

    // The keyword is switched on the renderer's own material, not on the shared one. Both frames
    // show the same lamp in the same place, so the difference in brightness comes from the
    // emission.
    lampRenderer->material()->DisableKeyword("_EMISSION");
    float off = Brightness(*Frame(), pixel);
    lampRenderer->material()->EnableKeyword("_EMISSION");
    float on = Brightness(*Frame(), pixel);
    // The emission colour averages about 0.78 over its channels, so a rise of 0.3 leaves room for
    // how the lamp is lit otherwise.
    EXPECT_GT(on, off + 0.3f) << "off " << off << ", on " << on;
    EXPECT_FALSE(glass->IsKeywordEnabled("_EMISSION")) << "the lamp lit its own copy";
}

/// A box of one material in front of the main camera; returns its renderer.
MeshRenderer* BoxBefore(Camera* cam, float metres, std::shared_ptr<Material> material, Vector3 size = {1, 1, 1}) {
    auto* box = GameObject::Create("Box");
    box->transform()->SetPosition(cam->transform()->position() + cam->transform()->forward() * metres);
    // Turned with the camera, so that the box shows its face squarely and the z of its size is its
    // thickness along the view.
    box->transform()->SetRotation(cam->transform()->rotation());
    box->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox(size));
    auto* r = box->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(material));
    return r;
}

TEST_F(GlFrames, MudBlendsOverThePaintAndCullingMasksHideLayers) {
    Camera* cam = StillPlayCamera();
    cam->clearFlags = CameraClearFlags::SolidColor;  // not the sky's colour but
    cam->backgroundColor = Color::black;              // nothing blue behind the test pieces
    // Unlit, so the pixel read back can be held against the colour set here without working out
    // the scene's light.
    auto paint = std::make_shared<Material>(ShaderKind::Unlit, "Paint");
    paint->SetColor({0.1f, 0.2f, 0.9f, 1});
    auto* box = BoxBefore(cam, 3.0f, paint);
    Vector2 centre{kWidth / 2.0f, kHeight / 2.0f};
    // Each call draws a new frame, so changes made to the material or camera between two calls
    // show in the second.
    auto at = [&] { return Frame()->GetPixel(static_cast<int>(centre.x), static_cast<int>(centre.y)); };

    Color clean = at();
    EXPECT_NEAR(clean.b, 0.9f, 0.02f);
    box->material()->SetColor("_MudColor", {0.5f, 0.3f, 0.1f, 1});
    box->material()->SetFloat("_MudAmount", 1.0f);
    Color muddy = at();
    EXPECT_NEAR(muddy.r, 0.5f, 0.02f);
    EXPECT_NEAR(muddy.b, 0.1f, 0.02f);
    // At 0.5 the blue should be halfway between the paint's 0.9 and the mud's 0.1, which is 0.5.
    box->material()->SetFloat("_MudAmount", 0.5f);
    EXPECT_NEAR(at().b, 0.5f, 0.02f) << "half the mud, half the paint";

    box->gameObject()->SetLayer(8);
    // Clears bit 8 alone, so every other layer is still drawn. The background is black, so the
    // blue falls away from the 0.5 it had with the box in view.
    cam->cullingMask = ~(1 << 8);
    Color hidden = at();
    EXPECT_GT(Mathf::Abs(hidden.b - 0.5f), 0.05f) << "the layer is left out";
    // All bits set: every layer is drawn again for the card below.
    cam->cullingMask = -1;
    // Destroyed at once, because the card is placed at the same 3 metres and the box would
    // otherwise still stand there.
    Object::DestroyImmediate(box->gameObject());

    // A one-sided card facing the camera: seen normally, culled when the faces swap (a mirror).
    auto* card = BoxBefore(cam, 3.0f, paint);
    card->GetComponent<MeshFilter>()->SetSharedMesh(Mesh::CreatePlane(1.0f));
    // The plane mesh faces up, so it is pitched by -90 degrees about the camera's x axis to face
    // back toward the camera. With the opposite sign its culled side would be shown from the
    // start.
    card->transform()->SetRotation(cam->transform()->rotation() * Quaternion::Euler(-90, 0, 0));
    EXPECT_NEAR(at().b, 0.9f, 0.02f);
    cam->invertCulling = true;
    EXPECT_GT(Mathf::Abs(at().b - 0.9f), 0.05f);
}

TEST_F(GlFrames, GlassShowsWhatIsBehindAndParticlesGlow) {
    Camera* cam = StillPlayCamera();
    auto at = [&] { return Frame()->GetPixel(kWidth / 2, kHeight / 2); };
    auto back = std::make_shared<Material>(ShaderKind::Unlit, "Back");
    back->SetColor(Color::blue);
    // Twice as far away as the glass and three times as wide, so it fills the view behind the
    // glass at the middle pixel.
    BoxBefore(cam, 6.0f, back, {3, 3, 0.1f});
    auto glassMaterial = std::make_shared<Material>(ShaderKind::Transparent, "Glass");
    glassMaterial->SetColor({1, 0, 0, 0.5f});
    auto* glass = BoxBefore(cam, 3.0f, glassMaterial, {1, 1, 0.05f});
    // An even mix of the red glass and the blue behind it would give about 0.5 in both channels.
    // The limits are set lower so that the exact shading does not matter.
    Color through = at();
    EXPECT_GT(through.b, 0.3f) << "the blue behind shows through";
    EXPECT_GT(through.r, 0.2f) << "tinted by the glass";
    Object::DestroyImmediate(glass->gameObject());

    // Taken after the glass is gone, so the particles are compared with the bare blue backing.
    Color before = at();
    auto* smoke = GameObject::Create("Sparks");
    smoke->transform()->SetPosition(cam->transform()->position() + cam->transform()->forward() * 3.0f);
    auto* sparks = smoke->AddComponent<ParticleSystem>();
    // Without speed the particles stay where they are born, in front of the middle pixel that is
    // read.
    sparks->startSpeed = 0.0f;
    sparks->startSize = 1.0f;
    sparks->startColor = {1, 0.8f, 0.2f, 1};
    sparks->emissionRate = 60.0f;
    // Particles come out over time, so several ticks pass before the picture is taken.
    engine->TickFrames(10);
    Color glowing = at();
    // The backing is pure blue already, so the glow is looked for in red and green, where it has
    // room to rise.
    EXPECT_GT(glowing.r + glowing.g, before.r + before.g + 0.5f);
}

TEST_F(GlFrames, ParticlesOfATransparentMaterialDarkenWhatIsBehindThem) {
    Camera* cam = StillPlayCamera();
    auto at = [&] { return Frame()->GetPixel(kWidth / 2, kHeight / 2); };
    auto back = std::make_shared<Material>(ShaderKind::Unlit, "Back");
    back->SetColor({0.9f, 0.9f, 0.9f, 1});
    BoxBefore(cam, 6.0f, back, {3, 3, 0.1f});
    Color before = at();
    auto* go = GameObject::Create("Spray");
    go->transform()->SetPosition(cam->transform()->position() + cam->transform()->forward() * 3.0f);
    auto* spray = go->AddComponent<ParticleSystem>();
    spray->startSpeed = 0.0f;
    spray->startSize = 1.0f;
    spray->startColor = {0.2f, 0.14f, 0.07f, 0.95f};
    spray->emissionRate = 60.0f;
    // This material is what sets the spray apart from the sparks of the test above, which were
    // given none and brighten what is behind them.
    spray->material = std::make_shared<Material>(ShaderKind::Transparent, "MudSpray");
    engine->TickFrames(10);
    Color covered = at();
    // The backing sums to 2.7 over its channels. One layer of the spray at 0.95 alpha would bring
    // that to about 0.5, while light added on top could not lower it at all, so a drop of 0.6
    // tells the two apart.
    EXPECT_LT(covered.r + covered.g + covered.b, before.r + before.g + before.b - 0.6f) << "mud, not a glow";
}

TEST_F(GlFrames, EveryWindowEventReachesTheListenersAndKeysTheKeyboard) {
    Boot();
    window.AddEventListener([](const SDL_Event& e) { FeedSdlEvent(e); });  // as the game hooks its input
    std::vector<Uint32> seen;
    // The token is kept because this listener holds a reference to a local vector and has to be
    // removed before the test returns.
    int token = window.AddEventListener([&](const SDL_Event& e) { seen.push_back(e.type); });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_h;
    SDL_PushEvent(&key);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    SDL_PushEvent(&finger);
    // The pushed events wait in SDL's queue until the window takes them out during a tick.
    engine->Tick();
    EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32{SDL_KEYDOWN}), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32{SDL_FINGERDOWN}), seen.end());
    // No key-up was pushed, so H must still count as held a tick later.
    engine->Tick();
    EXPECT_TRUE(Input::GetKey(KeyCode::H));
    window.RemoveEventListener(token);
    // Emptied before the next event is pushed, so anything found in it afterwards would have come
    // from a listener that was still attached.
    seen.clear();
    SDL_PushEvent(&finger);
    engine->Tick();
    EXPECT_TRUE(seen.empty());
}

TEST_F(GlFrames, ACameraDrawsIntoItsTextureForAMirror) {
    Camera* cam = StillPlayCamera();
    // Far off to one side: a red box that only the mirror camera sees.
    auto red = std::make_shared<Material>(ShaderKind::Unlit, "Red");
    red->SetColor(Color::red);
    auto* target = GameObject::Create("Target");
    target->transform()->SetPosition({500, 0, 500});
    target->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox({20, 20, 20}));
    target->AddComponent<MeshRenderer>()->SetSharedMaterial(red);
    auto* mirrorObject = GameObject::Create("MirrorCamera");
    // The box is 20 wide, so its near face is at z = 490, 20 in front of this camera, which keeps
    // its default direction along +z.
    mirrorObject->transform()->SetPosition({500, 0, 470});
    auto* mirror = mirrorObject->AddComponent<Camera>();
    mirror->targetTexture = std::make_shared<RenderTexture>(64, 64);
    // One frame is drawn before the pixel is read, so the mirror's picture has to be finished
    // before the main camera draws the glass. The lower depth puts this camera earlier in the
    // order.
    mirror->depth = -1;

    // Unlit, so the texture's red arrives on the screen unchanged by the scene's light.
    auto glass = std::make_shared<Material>(ShaderKind::Unlit, "MirrorGlass");
    glass->SetMainTexture(mirror->targetTexture);
    BoxBefore(cam, 3.0f, glass, {1, 1, 0.1f});
    Color seen = Frame()->GetPixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(seen.r, 0.9f);
    EXPECT_LT(seen.g, 0.1f);
}

// Adds one line each frame, as an overlay does: across the view, `metres` ahead of the camera.
class LineAcrossTheView final : public Component {
public:
    Ref<Camera> cam;
    float metres = 6.0f;
    // Runs after the frame's ordinary updates, so the line follows the camera's final place. It
    // reaches 20 metres to either side, far past the edges of the view.
    void LateUpdate() override {
        if (!cam) return;
        const Transform* t = cam->transform();
        const Vector3 mid = t->position() + t->forward() * metres;
        DebugLines::Add(mid - t->right() * 20.0f, mid + t->right() * 20.0f, Color::green);
    }
};

TEST_F(GlFrames, DebugLinesShowOverWhatStandsBeforeThemForTheFrameTheyWereAddedIn) {
    Camera* cam = StillPlayCamera();
    auto red = std::make_shared<Material>(ShaderKind::Unlit, "Red");
    red->SetColor(Color::red);
    BoxBefore(cam, 3.0f, red, {2, 2, 0.1f});  // nearer than the line
    // At its default of 6 metres the line lies behind the box at 3, so it would be hidden if it
    // were drawn with the usual depth test.
    auto* drawer = GameObject::Create("Lines")->AddComponent<LineAcrossTheView>();
    drawer->cam = cam;
    // A square of 400 pixels around the centre, all of it covered by the box. A line one pixel
    // thick would put about 20 green pixels in it, hence the limit of 10.
    const Rect middle{kWidth / 2.0f - 10, kHeight / 2.0f - 10, 20, 20};
    auto green = [](Color c) { return c.g > 0.8f && c.r < 0.3f; };
    auto redPixel = [](Color c) { return c.r > 0.8f && c.g < 0.3f; };

    auto shot = Frame();
    EXPECT_GT(Count(*shot, middle, green), 10) << "the line crosses the box in front of it";
    EXPECT_GT(Count(*shot, middle, redPixel), 100) << "and leaves the box around it";

    // A disabled component gets no LateUpdate, so no line is added for the next frame, and one
    // left over from the last frame would show up as green.
    drawer->SetEnabled(false);
    shot = Frame();
    EXPECT_EQ(Count(*shot, middle, green), 0) << "a frame without lines draws none";
}

TEST_F(GlFrames, TheConsoleWritesTheNextFrameAsAPng) {
    OpenPlay("Offline");
    // The console finds the renderer through this host. It is detached again right after the
    // command, before TearDown destroys the renderer.
    RenderHost::Of(*engine).Attach(renderer.get());
    // The process number keeps test runs side by side from writing to the same file.
    auto path = std::filesystem::temp_directory_path() / ("kestrovan-console-shot-" + std::to_string(::getpid()) + ".png");
    std::ostringstream out;
    // No tick follows before the file is read, so the picture has to be on disk by the time the
    // command returns.
    EXPECT_TRUE(Console(*engine, out).Execute("screenshot " + path.string(), 1));
    RenderHost::Of(*engine).Attach(nullptr);
    auto reply = nlohmann::json::parse(out.str());
    EXPECT_EQ(reply["width"], kWidth) << reply;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // Removed before the first assertion on its contents, so a picture that cannot be decoded
    // leaves no file behind.
    std::filesystem::remove(path);
    // Starts as a single pixel, so the size checked below must have come from the PNG.
    Texture2D shot(1, 1);
    ASSERT_TRUE(shot.LoadImage(bytes));
    EXPECT_EQ(shot.width(), kWidth);
    EXPECT_EQ(shot.height(), kHeight);
    Color sky = shot.GetPixel(kWidth / 2, kHeight - 40);
    EXPECT_GT(sky.b, sky.r) << "the top of the play scene is sky";
}

TEST_F(GlFrames, ARadialFillOfAQuarterCoversAQuarterOfItsRing) {
    Boot();
    // A white ring on a transparent square, as the loading circle is drawn.
    constexpr int kSide = 128;
    auto ringTexture = std::make_shared<Texture2D>(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Measured from the pixel's centre and divided by half the side, so 1 is the circle
            // that just touches the square's edges. The ring from 0.7 to 0.95 is then about 45 to
            // 61 texels from the middle and clear of the border.
            float r = Vector2::Distance({x + 0.5f, y + 0.5f}, {kSide / 2.0f, kSide / 2.0f}) / (kSide / 2.0f);
            ringTexture->SetPixel(x, y, r > 0.7f && r < 0.95f ? Color::white : Color::clear);
        }
    ringTexture->Apply();
    auto* probe = OnBlack({600, 600});
    auto* ring = ui::AddImage(probe, Color::white, false);
    ring->SetSprite(std::make_shared<Sprite>(Sprite{"Ring", ringTexture, {}}));
    ring->SetType(Image::Type::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    ring->SetFillOrigin(2);  // from the top, clockwise

    auto lit = [](Color c) { return c.r > 0.5f; };
    // A tick lays out the canvas, so that the screen rectangle read next is the final one.
    engine->Tick();
    Rect box = probe->GetComponent<RectTransform>()->ScreenRect();
    // The full ring is counted first as the measure for the quarter, which makes the test
    // independent of how canvas units scale to pixels.
    int whole = Count(*Frame(), box, lit);
    ring->SetFillAmount(0.25f);
    auto quarter = Frame();
    int part = Count(*quarter, box, lit);
    // Guards the division below and makes sure the ring is large enough for a 2 percent tolerance
    // to mean something.
    ASSERT_GT(whole, 1000);
    EXPECT_NEAR(static_cast<double>(part) / whole, 0.25, 0.02);
    // Clockwise from the top: the upper-right quarter, not the upper-left.
    Rect upperRight{box.center().x, box.center().y, box.width / 2, box.height / 2};
    Rect upperLeft{box.xMin(), box.center().y, box.width / 2, box.height / 2};
    // The upper half starts at the centre's y because rows count upward. The 2 percent allows for
    // pixels on the cut edges.
    EXPECT_NEAR(Count(*quarter, upperRight, lit), part, part * 0.02);
    EXPECT_EQ(Count(*quarter, upperLeft, lit), 0);
}

TEST_F(GlFrames, TextRendersWithItsRichTextColours) {
    Boot();
    auto* probe = OnBlack({1200, 300});
    auto* text = ui::AddText(probe, "", 120, Color::white);
    engine->Tick();
    Rect box = probe->GetComponent<RectTransform>()->ScreenRect();
    auto white = [](Color c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f; };
    auto red = [](Color c) { return c.r > 0.6f && c.g < 0.2f && c.b < 0.2f; };
    // With an empty text nothing white may show, which proves that the black image covers the
    // scene and that the counts below come from letters.
    EXPECT_EQ(Count(*Frame(), box, white), 0);

    text->SetText("Kestrovan <color=#FF0000>red</color>");
    auto shot = Frame();
    EXPECT_GT(Count(*shot, box, white), 300) << "the white word is drawn";
    EXPECT_GT(Count(*shot, box, red), 100) << "the coloured word is drawn in its colour";
    // Nine letters stand before the tag and three after it, so the red word lies wholly in the
    // right half.
    Rect leftHalf{box.xMin(), box.yMin(), box.width / 2, box.height};
    EXPECT_EQ(Count(*shot, leftHalf, red), 0) << "the colour starts at its tag";
}

TEST_F(GlFrames, AWorldTextDrawsInTheSceneAndWhatStandsInFrontHidesIt) {
    Camera* cam = StillPlayCamera();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black;
    const Rect middle{kWidth / 2.0f - 100, kHeight / 2.0f - 35, 200, 70};
    auto white = [](Color c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.7f; };
    // The play scene's interface is drawn over the world and may have white of its own here, so
    // the later counts are judged against this one and not against zero.
    const int before = Count(*Frame(), middle, white);  // the interface's own white, over the scene

    auto* go = GameObject::Create("Sign");
    go->transform()->SetPosition(cam->transform()->position() + cam->transform()->forward() * 5.0f);
    auto* text = go->AddComponent<Text>();
    text->SetText("HHHH");
    // With 0.001 metres to a unit, a font size of 1000 makes letters on the scale of a metre,
    // large enough to count from 5 metres away.
    text->SetFontSize(1000);
    text->SetAlignment(TextAnchor::MiddleCenter);
    auto* world = go->AddComponent<WorldText>();
    world->facing = WorldText::Facing::Camera;
    world->metresPerUnit = 0.001f;
    world->size = {4, 1.5f};
    EXPECT_GT(Count(*Frame(), middle, white), before + 300) << "the letters are drawn where the camera looks";

    auto wall = std::make_shared<Material>(ShaderKind::Unlit, "Wall");
    wall->SetColor(Color::blue);
    // Seen from the camera, a wall 3.5 by 1.5 at 3 metres covers about 5.8 by 2.5 at the sign's 5
    // metres, more than the sign's 4 by 1.5, so no letter can show past its edges.
    BoxBefore(cam, 3.0f, wall, {3.5f, 1.5f, 0.1f});
    EXPECT_LE(Count(*Frame(), middle, white), before) << "a wall nearer the camera hides them (the interface stays over it)";
}

TEST_F(GlFrames, ASpotLightKeepsToItsConeAndAPointLightDoesNot) {
    // A dark floor seen from above, lit only by one light 5 m over its middle, pointing down.
    SceneManager::Register("SpotTest", [](Scene&) {
        auto* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        auto* camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black;
        cam->transform()->SetPositionAndRotation({0, 14, 0}, Quaternion::Euler(90, 0, 0));
        auto* floor = GameObject::Create("Floor");
        floor->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreatePlane(40.0f));
        floor->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>(ShaderKind::Standard, "Floor"));
        auto* lamp = GameObject::Create("Lamp");
        lamp->transform()->SetPositionAndRotation({0, 5, 0}, Quaternion::Euler(90, 0, 0));
        auto* light = lamp->AddComponent<Light>();
        light->type = LightType::Spot;
        // The full angle of the cone, 20 degrees to each side. From 5 metres up it lights a circle
        // of about 1.8 metres radius, so the point 4 metres aside lies well outside it.
        light->spotAngle = 40.0f;
        light->range = 20.0f;
        light->intensity = 2.0f;
    });
    ASSERT_TRUE(engine->LoadSceneNow("SpotTest"));
    // With no ambient light, what brightness the floor has comes from the lamp, and the dark limit
    // of 0.02 can hold.
    RenderSettings::SetAmbientLight(Color::black);
    Camera* cam = Camera::main();
    auto pixelOf = [&](Vector3 world) {
        Vector3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).MultiplyPoint(world);
        return Vector2{(ndc.x * 0.5f + 0.5f) * kWidth, (ndc.y * 0.5f + 0.5f) * kHeight};
    };
    const Vector2 below = pixelOf({0, 0, 0}), aside = pixelOf({4, 0, 0});  // 39 degrees off the axis

    auto spot = Frame();
    EXPECT_GT(Brightness(*spot, below), 0.3f);
    EXPECT_LT(Brightness(*spot, aside), 0.02f) << "outside the 20 degree half angle";
    // The same lamp is changed in place. The point aside is about 6.4 metres from it, inside its
    // range of 20, so it lights up once there is no cone to keep to.
    GameObject::Find("Lamp")->GetComponent<Light>()->type = LightType::Point;
    auto point = Frame();
    EXPECT_GT(Brightness(*point, aside), 0.1f);
}

TEST_F(GlFrames, ALampLightsTheCornerOfAWideFloorThoughTheFloorsMiddleIsOutOfItsReach) {
    // A dark 40 m floor seen from above; a small lamp over one corner, 18 m from the floor's middle.
    SceneManager::Register("ReachTest", [](Scene&) {
        auto* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        auto* camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black;
        cam->transform()->SetPositionAndRotation({12, 10, 12}, Quaternion::Euler(90, 0, 0));
        auto* floor = GameObject::Create("Floor");
        floor->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreatePlane(40.0f));
        floor->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>(ShaderKind::Standard, "Floor"));
        auto* lamp = GameObject::Create("Lamp");
        lamp->transform()->SetPosition({13, 1, 13});
        auto* light = lamp->AddComponent<Light>();
        light->type = LightType::Point;
        // The floor's middle is over 18 metres away, so a renderer that chose lights by the
        // distance to an object's centre would drop this lamp. The floor under it is 1 metre away
        // and has to be lit.
        light->range = 4.0f;
        light->intensity = 2.0f;
    });
    ASSERT_TRUE(engine->LoadSceneNow("ReachTest"));
    RenderSettings::SetAmbientLight(Color::black);
    Camera* cam = Camera::main();
    Vector3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).MultiplyPoint({13, 0, 13});
    const Vector2 below{(ndc.x * 0.5f + 0.5f) * kWidth, (ndc.y * 0.5f + 0.5f) * kHeight};
    EXPECT_GT(Brightness(*Frame(), below), 0.2f);
    // The control: with the lamp at zero the same spot must go dark, or the light measured above
    // came from elsewhere.
    GameObject::Find("Lamp")->GetComponent<Light>()->intensity = 0.0f;
    EXPECT_LT(Brightness(*Frame(), below), 0.02f) << "only the lamp lights it";
}

TEST_F(GlFrames, PicturesOfOneAtlasTextAndPlainColourDrawInOneCallEachWithItsOwnLook) {
    Boot();
    // An atlas as the interface's: red on its left half, blue on its right, a sprite of each.
    auto atlas = std::make_shared<Texture2D>(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) atlas->SetPixel(x, y, x < 4 ? Color::red : Color::blue);
    atlas->Apply();
    // The rectangle is x, y, width and height in the atlas's pixels, so the two sprites share one
    // texture and differ in the part they show.
    auto red = std::make_shared<Sprite>(Sprite{"Red", atlas, {0, 0, 4, 4}});
    auto blue = std::make_shared<Sprite>(Sprite{"Blue", atlas, {4, 0, 4, 4}});
    auto* canvas = ui::MakeCanvas("TestCanvas", 1000);
    ui::AddImage(ui::MakeStretch("Black", canvas->transform()), Color::black);
    engine->Tick();
    (void)Frame();
    // The calls spent on the scene and the black image, taken before the cells exist, so that the
    // difference later is the cost of the cells alone.
    const int before = renderer->lastDrawCalls();
    // Across the screen, in drawing order: the red sprite, plain green, a word, the blue sprite, twice over.
    struct Cell {
        std::shared_ptr<Sprite> sprite;
        Color color;
        const char* word;
    };
    // The order alternates between sprite, plain colour and text on purpose: if each change of
    // kind broke the batch, the eight cells would take eight calls.
    const Cell cells[] = {{red, Color::white, nullptr},
                          {nullptr, Color::green, nullptr},
                          {nullptr, Color::white, "Kestrovan"},
                          {blue, Color::white, nullptr}};
    std::vector<std::pair<RectTransform*, Color>> expected;
    for (int i = 0; i < 8; ++i) {
        const Cell& c = cells[i % 4];
        // Centres are 160 units apart and boxes 140 wide, so the cells do not overlap and each
        // centre pixel belongs to one cell.
        auto* box = ui::MakeBox("Cell" + std::to_string(i), canvas->transform(), {0, 0.5f}, {120.0f + i * 160.0f, 0}, {140, 300});
        if (c.word) {
            ui::AddText(box, c.word, 40, Color::white);
            // Words are left out of the expected list, since the pixel at a box's centre may fall
            // between letters. Their white pixels are counted at the end.
            continue;
        }
        auto* image = ui::AddImage(box, c.color, false);
        if (c.sprite) image->SetSprite(c.sprite);
        // A sprite's colour is read from the atlas at the left edge of its rectangle: x = 0 gives
        // red, x = 4 gives blue. Sampling the wrong part of the atlas would show as the other
        // colour.
        expected.emplace_back(box->GetComponent<RectTransform>(),
                              c.sprite ? c.sprite->texture->GetPixel(static_cast<int>(c.sprite->rect.x), 0) : c.color);
    }
    engine->Tick();
    auto shot = Frame();
    // One call more is allowed for all eight cells, and none is fine too, should they join a batch
    // that was already there.
    EXPECT_LE(renderer->lastDrawCalls() - before, 1) << "eight elements of an atlas, a font and plain colour";
    for (auto& [rect, colour] : expected) {
        const Color seen = shot->GetPixel(static_cast<int>(rect->ScreenRect().center().x), static_cast<int>(rect->ScreenRect().center().y));
        EXPECT_NEAR(seen.r, colour.r, 0.02f) << rect->gameObject()->name();
        EXPECT_NEAR(seen.g, colour.g, 0.02f) << rect->gameObject()->name();
        EXPECT_NEAR(seen.b, colour.b, 0.02f) << rect->gameObject()->name();
    }
    int whiteText = 0;
    // The cells repeat every four, so the word at index 2 comes again at 6.
    for (int i : {2, 6}) {
        Rect r = GameObject::Find("Cell" + std::to_string(i))->GetComponent<RectTransform>()->ScreenRect();
        whiteText += Count(*shot, r, [](Color c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f; });
    }
    EXPECT_GT(whiteText, 100) << "the words are drawn from the font";
}

TEST_F(GlFrames, SmallPartsOfOneLookDrawInOneCallInTheirOwnColoursAndPlacesAndCastShadows) {
    // Three small boxes of three colours over a grey floor under a sun, seen from above; the
    // middle one turned and stretched.
    SceneManager::Register("PartsTest", [](Scene&) {
        auto* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        auto* camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black;
        cam->transform()->SetPositionAndRotation({0, 12, 0}, Quaternion::Euler(90, 0, 0));
        auto* sun = GameObject::Create("Sun");
        // Pitched 60 degrees down, the light moves about 0.58 metres toward +z for each metre it
        // falls, which is where the shadows checked below come from.
        sun->transform()->SetRotation(Quaternion::Euler(60, 0, 0));  // from the south, high
        auto* light = sun->AddComponent<Light>();
        light->type = LightType::Directional;
        light->shadows = LightShadows::Hard;
        RenderSettings::SetSun(light);
        auto* floor = GameObject::Create("Floor");
        floor->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreatePlane(40.0f));
        floor->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>(ShaderKind::Standard, "Floor"));
        const Color colours[] = {Color::red, Color::green, Color::blue};
        for (int i = 0; i < 3; ++i) {
            auto* part = GameObject::Create("Part" + std::to_string(i));
            part->transform()->SetPosition({-3.0f + 3.0f * i, 1.5f, 0});
            if (i == 1) {
                part->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
                part->transform()->SetLocalScale({1, 1, 2.5f});  // 2.5 m along x once turned
            }
            part->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox({1, 1, 1}));
            // Each part has a material of its own that differs in colour alone, so drawing them in
            // one call requires the colour to travel with each part. Unlit paint keeps that colour
            // exact under the sun.
            auto paint = std::make_shared<Material>(ShaderKind::Unlit, "Paint" + std::to_string(i));
            paint->SetColor(colours[i]);
            part->AddComponent<MeshRenderer>()->SetSharedMaterial(paint);
        }
    });
    ASSERT_TRUE(engine->LoadSceneNow("PartsTest"));
    RenderSettings::SetAmbientLight(Color::black);
    Camera* cam = Camera::main();
    auto at = [&](const Texture2D& shot, Vector3 world) {
        Vector3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).MultiplyPoint(world);
        return shot.GetPixel(static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth), static_cast<int>((ndc.y * 0.5f + 0.5f) * kHeight));
    };
    auto shot = Frame();
    const int calls = renderer->lastDrawCalls();
    // Three parts drawn one by one, in the picture and again in the shadow, would go past this
    // limit.
    EXPECT_LE(calls, 4) << "the floor, its shadow, the three parts together";
    struct Case {
        Vector3 world;
        Color colour;
    };
    // The points lie on the boxes' tops at y = 2. The one at x = 1.1 is green only if the middle
    // box was both stretched and turned: it then reaches 1.25 along x, while a plain box would end
    // at 0.5.
    const Case cases[] = {{{-3, 2, 0}, Color::red}, {{0, 2, 0}, Color::green}, {{1.1f, 2, 0}, Color::green},
                          {{3, 2, 0}, Color::blue}};
    for (const Case& c : cases) {
        const Color seen = at(*shot, c.world);
        EXPECT_NEAR(seen.r, c.colour.r, 0.05f) << c.world;
        EXPECT_NEAR(seen.g, c.colour.g, 0.05f) << c.world;
        EXPECT_NEAR(seen.b, c.colour.b, 0.05f) << c.world;
    }
    // The sun shines toward +z: the parts' shadows fall on the lit floor beyond them.
    const Color shaded = at(*shot, {3, 0, 1.0f}), open = at(*shot, {4.5f, 0, -5.0f});
    EXPECT_GT(open.r, 0.3f);
    EXPECT_LT(shaded.r, open.r * 0.5f) << "the blue part's shadow";
}

}  // namespace
}  // namespace kv
