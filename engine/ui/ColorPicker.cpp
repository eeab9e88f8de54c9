/*
 * Builds and runs a colour picker: a square for hue and saturation, a slider for the value and a
 * preview. The state is hue, saturation, value and alpha; pointer input goes through PickAt, the
 * slider through its listener and code through SetColor, and each stores its part and calls
 * Refresh to bring the view in line. Changes by pointer or slider then raise onColorChanged, while
 * SetColor stays silent. Create must add and wire the parts before its first Refresh.
 */
#include "platform/color_picker.h"

#include "engine/ui/UiInternal.h"
#include "platform/rendering.h"

#include <cmath>

namespace kv {

namespace {

constexpr int kSquarePixels = 64;

// Hue runs along x and saturation along y at full value. Dividing by 63 makes the last pixel
// exactly 1, and as hue 1 wraps to 0, the left and right columns are the same.
std::shared_ptr<const Sprite> SquareSprite() {
    auto texture = std::make_shared<Texture2D>(kSquarePixels, kSquarePixels, TextureFormat::RGB24);
    for (int y = 0; y < kSquarePixels; ++y)
        for (int x = 0; x < kSquarePixels; ++x)
            texture->SetPixel(x, y,
                              ColorPicker::FromHSV(static_cast<float>(x) / (kSquarePixels - 1),
                                                   static_cast<float>(y) / (kSquarePixels - 1), 1.0f));
    texture->Apply();
    texture->name = "ColorPickerSquare";
    return std::make_shared<Sprite>(Sprite{"ColorPickerSquare", texture, {}});
}

using uicore::MakeBox;

Image* Paint(GameObject* go, Color c, bool hits) {
    auto* image = go->AddComponent<Image>();
    image->SetColor(c);
    image->SetRaycastTarget(hits);
    return image;
}

}  // namespace

Color ColorPicker::FromHSV(float h, float s, float v, float alpha) {
    // Wraps the hue into one turn: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    h = h - std::floor(h);
    float sector = h * 6.0f;
    // A tiny negative hue can round to exactly 1 after the wrap, which gives sector 6; the
    // remainder brings it back to 0.
    int i = static_cast<int>(sector) % 6;
    float f = sector - std::floor(sector);
    // For hue 0.5 with s and v at 1, the sector is 3 and f is 0, so p = 0 and q = 1, and case 3
    // gives cyan (0, 1, 1).
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, alpha};
        case 1: return {q, v, p, alpha};
        case 2: return {p, v, t, alpha};
        case 3: return {p, q, v, alpha};
        case 4: return {t, p, v, alpha};
        default: return {v, p, q, alpha};
    }
}

void ColorPicker::ToHSV(Color c, float& h, float& s, float& v) {
    // Channels outside 0 to 1 are clamped, so brighter colours lose their excess.
    float r = Mathf::Clamp01(c.r), g = Mathf::Clamp01(c.g), b = Mathf::Clamp01(c.b);
    float max = std::fmax(r, std::fmax(g, b)), min = std::fmin(r, std::fmin(g, b));
    float d = max - min;
    v = max;
    // Black would divide by zero, so its saturation is set to 0.
    s = max > 0 ? d / max : 0;
    // Greys have no hue and get 0. Otherwise the largest channel picks the third of the circle:
    // (0, 1, 1) gives (1 + 2) / 6 = 0.5, and (1, 0, 1) gives (-1 + 6) / 6, where the added 6 keeps
    // the hue positive.
    if (d <= 0) h = 0;
    else if (max == r) h = std::fmod((g - b) / d + 6.0f, 6.0f) / 6.0f;
    else if (max == g) h = ((b - r) / d + 2.0f) / 6.0f;
    else h = ((r - g) / d + 4.0f) / 6.0f;
}

ColorPicker* ColorPicker::Create(std::string name, Transform* parent, Vector2 anchor, Vector2 position, float size) {
    auto* root = MakeBox(std::move(name), parent, anchor, position, {size, size});
    auto* square = Paint(root, Color::white, true);
    square->SetSprite(SquareSprite());
    auto* picker = root->AddComponent<ColorPicker>();
    picker->square = square;

    // Anchored at the square's lower left corner, so Refresh can use hue and saturation times the
    // size as its position.
    auto* marker = MakeBox("Marker", root->transform(), {0, 0}, {0, 0}, {24, 24});
    // Takes no hits, so a press on the marker still reaches the square beneath it.
    picker->marker = Paint(marker, Color::white, false);
    auto* dot = MakeBox("Dot", marker->transform(), {0.5f, 0.5f}, {0, 0}, {12, 12});
    Paint(dot, Color::black, false);

    auto* bar = MakeBox("ValueSlider", root->transform(), {0.5f, 0}, {-size * 0.1f, -60}, {size * 0.8f, 50});
    Paint(bar, {0.25f, 0.27f, 0.3f, 1}, true);
    auto* slider = bar->AddComponent<Slider>();
    auto* fill = MakeBox("Fill", bar->transform(), {0, 0}, {0, 0}, {0, 0});
    fill->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    Paint(fill, {0.8f, 0.8f, 0.8f, 1}, false);
    auto* handle = MakeBox("Handle", bar->transform(), {0, 0.5f}, {0, 0}, {36, 20});
    Paint(handle, Color::white, false);
    slider->SetFillRect(fill->GetComponent<RectTransform>());
    slider->SetHandleRect(handle->GetComponent<RectTransform>());
    slider->SetValueWithoutNotify(1.0f);
    picker->valueSlider = slider;

    auto* swatch = MakeBox("Preview", root->transform(), {1, 0}, {-size * 0.08f, -60}, {size * 0.14f, 50});
    picker->preview = Paint(swatch, Color::white, false);

    // The listener holds a Ref and tests it, so a slider event after the picker is destroyed does
    // nothing.
    Ref<ColorPicker> self = picker;
    slider->onValueChanged.AddListener([self](float v) {
        if (!self) return;
        self->value_ = v;
        // The view is brought up to date before listeners hear of the change.
        self->Refresh();
        self->onColorChanged.Invoke(self->color());
    });
    picker->Refresh();
    return picker;
}

Color ColorPicker::color() const { return FromHSV(hue_, saturation_, value_, alpha_); }

void ColorPicker::SetColor(Color c) {
    // The colour is stored as HSV, so setting a grey resets the hue to 0. Alpha is kept apart and
    // is not clamped.
    ToHSV(c, hue_, saturation_, value_);
    alpha_ = c.a;
    // With a notification the slider would call the listener above and raise onColorChanged.
    if (valueSlider) valueSlider->SetValueWithoutNotify(value_);
    Refresh();
}

void ColorPicker::Refresh() {
    // The texture is painted at full value, so a grey tint is enough to show a lower one without
    // repainting it.
    if (square) square->SetColor({value_, value_, value_, 1});  // the square darkens with the value
    if (marker)
        if (auto* rect = marker->rectTransform())
            if (auto* own = GetComponent<RectTransform>()) {
                Rect r = own->rect();
                // On a picker 200 wide and high, hue 0.25 and saturation 0.5 put the marker at
                // (50, 100).
                rect->SetAnchoredPosition({hue_ * r.width, saturation_ * r.height});
            }
    if (preview) preview->SetColor(color());
}

void ColorPicker::PickAt(Vector2 screenPosition) {
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    Rect r = rect->ScreenRect();
    // A square with no area would lead to a division by zero.
    if (r.width <= 0 || r.height <= 0) return;
    // With the square at x 100 and 200 wide, a press at 150 gives hue 0.25. A drag to 400 is
    // clamped to 1, so the marker stops at the edge.
    hue_ = Mathf::Clamp01((screenPosition.x - r.x) / r.width);
    saturation_ = Mathf::Clamp01((screenPosition.y - r.y) / r.height);
    Refresh();
    onColorChanged.Invoke(color());
}

void ColorPicker::OnPointerDown(PointerEventData& e) { PickAt(e.position); }
void ColorPicker::OnDrag(PointerEventData& e) { PickAt(e.position); }
// Lets the drag begin without first covering the threshold distance, so small movements count too.
void ColorPicker::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void ColorPicker::Inspect(Inspector& in) {
    in.Field("color", color());
    InspectFields(in, *this, inspected);
    in.Op("SetColor", [this](std::span<const std::string> args, std::string& error) {
        // With three arguments alpha becomes 1; the current alpha is not kept.
        float c[4] = {0, 0, 0, 1};
        if (args.size() != 3 && args.size() != 4) {
            error = "expected R G B [A], 0 to 1";
            return false;
        }
        for (std::size_t i = 0; i < args.size(); ++i)
            if (!ParseArg(args[i], c[i])) {
                error = "bad argument";
                return false;
            }
        SetColor({c[0], c[1], c[2], c[3]});
        return true;
    });
    in.Op("Pick", [this](std::span<const std::string> args, std::string& error) {
        // As a finger would: a change raised with the colour at hue, saturation (0 to 1).
        float h = 0, s = 0;
        if (args.size() != 2 || !ParseArg(args[0], h) || !ParseArg(args[1], s)) {
            error = "expected HUE SATURATION, 0 to 1";
            return false;
        }
        // Numbers out of range are clamped here, not refused.
        hue_ = Mathf::Clamp01(h);
        saturation_ = Mathf::Clamp01(s);
        Refresh();
        onColorChanged.Invoke(color());
        return true;
    });
}

}  // namespace kv
