/*
 * Draws the two on-foot sticks with pictures computed at run time. BuildJoysticks makes one ring
 * and one knob sprite, shares them between both sticks and returns the panel hidden. Each stick's
 * ring box carries the OnScreenStick, which gets its two axis names and the knob's rectangle.
 */
#include "content/scenes/PlayJoysticks.h"

#include "content/ui/UiFactory.h"
#include "platform/joystick.h"
#include "platform/rendering.h"

#include <cmath>

namespace kv {

namespace {

constexpr int kPixels = 128;  // a side of the drawn ring and knob

// A disc, with a brighter rim when `rim` is above 0 (a fraction of the radius).
std::shared_ptr<const Sprite> Disc(std::string name, float rim) {
    auto texture = std::make_shared<Texture2D>(kPixels, kPixels);
    for (int y = 0; y < kPixels; ++y)
        for (int x = 0; x < kPixels; ++x) {
            // Samples at the pixel's centre, scaled to -1..1: column 0 gives 0.5 / 128 * 2 - 1 =
            // -0.992 and column 127 gives 0.992, so the disc is symmetric.
            const float u = (static_cast<float>(x) + 0.5f) / kPixels * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / kPixels * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            // With a rim of 0.08 the ring is bright beyond r = 0.92 and faint inside. With 0 the
            // middle case cannot occur, and the knob gets an even 0.85.
            Color c = r > 1.0f ? Color{1, 1, 1, 0} : r > 1.0f - rim ? Color{1, 1, 1, 0.9f} : Color{1, 1, 1, rim > 0 ? 0.25f : 0.85f};
            texture->SetPixel(x, y, c);
        }
    texture->Apply();
    // Copied here, because the next line moves the name into the sprite.
    texture->name = name;
    return std::make_shared<const Sprite>(Sprite{std::move(name), texture, {0, 0, kPixels, kPixels}});
}

void MakeStick(Transform* panel, const char* name, Vector2 anchor, Vector2 position, const char* horizontal,
               const char* vertical, const std::shared_ptr<const Sprite>& ring, const std::shared_ptr<const Sprite>& knob) {
    auto* box = ui::MakeBox(name, panel, anchor, position, {320, 320});
    ui::AddImage(box, {1, 1, 1, 0.8f})->SetSprite(ring);
    auto* handle = ui::MakeBox("Knob", box->transform(), {0.5f, 0.5f}, {0, 0}, {140, 140});
    // The knob takes no hits, so a press on it reaches the ring box, where the stick component
    // sits.
    ui::AddImage(handle, ui::palette::ring, /*takesHits=*/false)->SetSprite(knob);
    auto* stick = box->AddComponent<OnScreenStick>();
    stick->horizontalAxis = horizontal;
    stick->verticalAxis = vertical;
    stick->knob = handle->GetComponent<RectTransform>();
}

}  // namespace

GameObject* BuildJoysticks(GameObject* canvas) {
    auto* panel = ui::MakeStretch(kJoystickPanel, canvas->transform());
    auto ring = Disc("StickRing", 0.08f);
    auto knob = Disc("StickKnob", 0.0f);
    // Low in the corners: the camera stick stays under the interface billboard.
    MakeStick(panel->transform(), "JoystickWalk", {0, 0}, {250, 220}, "HorizontalJoystick", "VerticalJoystick", ring, knob);
    MakeStick(panel->transform(), "JoystickCamera", {1, 0}, {-250, 220}, "Camera X", "Camera Y", ring, knob);
    panel->SetActive(false);
    return panel;
}

}  // namespace kv
