#include "content/scenes/PlayHud.h"

#include "content/generated/HudPictures.h"
#include "content/ui/UiFactory.h"
#include "game/vehicle/SpeedoMeter.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

namespace kv {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

Image* Picture(GameObject* go, std::string_view sprite, Color color = Color::white) {
    auto* image = go->GetComponent<Image>();
    if (!image) image = ui::AddImage(go, color, false);
    image->SetColor(color);
    image->SetSprite(HudSprite(sprite));
    return image;
}

Text* Label(GameObject* button) {
    Transform* t = button->transform()->Find("Text");
    return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}

/// "20", "0.5": as short as the figure allows.
std::string Figure(float value) {
    std::ostringstream out;
    out << std::round(value * 100.0f) / 100.0f;
    return out.str();
}

struct Dial {
    const char* name;
    const char* picture;
    const char* prefix;  ///< of the numbers' object names
    const char* unit;        ///< below the hub
    const char* multiplier;  ///< above the hub; empty: none
    const DialScale& scale;
    Vector2 centre;   ///< in the housing, from its centre
    float diameter;
    int fontSize;
};

// A dial face with its numbers round it and its unit below the hub; the numbers go under
// `numbers`, so that all the texts draw in one run after both faces.
void BuildDial(Transform* housing, Transform* numbers, const Dial& d) {
    auto* face = ui::MakeBox(d.name, housing, {0.5f, 0.5f}, d.centre, {d.diameter, d.diameter});
    Picture(face, d.picture);
    const float radius = d.diameter / 2;
    for (float value = 0; value <= d.scale.maxValue + 0.001f; value += d.scale.majorStep) {
        const float a = d.scale.AngleOf(value) * kDegrees;
        // An upright needle turned by a about z points along (-sin a, cos a) on the screen.
        const Vector2 at = d.centre + Vector2{-std::sin(a), std::cos(a)} * (radius * 0.55f);
        auto* label = ui::MakeBox(std::string(d.prefix) + Figure(value), numbers, {0.5f, 0.5f}, at,
                                  {radius * 0.5f, radius * 0.3f});
        ui::AddText(label, Figure(value), d.fontSize, ui::palette::text);
    }
    // Between the first and the last number, and above the hub between the upper ones.
    const std::pair<const char*, float> captions[] = {{d.unit, -0.42f}, {d.multiplier, 0.27f}};
    for (auto [caption, height] : captions) {
        if (!*caption) continue;
        auto* box = ui::MakeBox(std::string(d.prefix) + (height < 0 ? "Unit" : "Multiplier"), numbers, {0.5f, 0.5f},
                                d.centre + Vector2{0, radius * height}, {radius * 0.6f, radius * 0.22f});
        ui::AddText(box, caption, 18, {0.8f, 0.8f, 0.8f, 1});
    }
}

GameObject* BuildNeedle(const char* name, Transform* housing, const Dial& d) {
    // As tall as the dial, centred on it: the default pivot turns it about the dial's centre.
    auto* needle = ui::MakeBox(name, housing, {0.5f, 0.5f}, d.centre, {d.diameter / 8, d.diameter});
    Picture(needle, "Needle");
    // At the dial's zero until the meter has a truck to read.
    needle->transform()->SetLocalEulerAngles({0, 0, d.scale.startAngle});
    return needle;
}

// Keeps the hide button's eye and word on what a press does next.
class HideButtonLook final : public Component {
public:
    std::function<bool()> hidden;
    Ref<Text> label;
    Ref<Image> icon;

    void Update() override {
        const bool now = hidden && hidden();
        if (shown_ && *shown_ == now) return;
        shown_ = now;
        if (label) label->SetText(now ? "Show" : "Hide");
        if (icon) icon->SetSprite(HudSprite(now ? "EyeShut" : "EyeOpen"));
    }
    void Inspect(Inspector& inspector) override { inspector.Field("hidden", hidden && hidden()); }

private:
    std::optional<bool> shown_;
};

}  // namespace

SpeedoMeter* BuildGauges(Transform* panel) {
    // A little left of the middle, so that a 4:3 screen keeps it clear of the pedals; at four
    // fifths and low on the screen, on a plate the road shows through, so that the chase view's
    // truck stands clear above it.
    constexpr float kScale = 0.8f;
    auto* housing = ui::MakeBox("Speedometer", panel, {0.5f, 0}, {-40, 8 + 290 * kScale / 2}, {480, 290});
    housing->transform()->SetLocalScale({kScale, kScale, 1});
    Picture(housing, "Plate", {1, 1, 1, 0.6f});
    auto* speedo = housing->AddComponent<SpeedoMeter>();
    // The needle's figure is m/s x 2.7; the dial reads km/h.
    speedo->maxSpeed = kSpeedDial.maxValue / 3.6f * 2.7f;
    speedo->startAngleSpeed = kSpeedDial.startAngle;
    speedo->endAngleSpeed = kSpeedDial.endAngle;
    speedo->maxRPM = kRevDial.maxValue * 1000.0f;
    speedo->startAngle = kRevDial.startAngle;
    speedo->endAngle = kRevDial.endAngle;

    const Dial speed{"DialSpeed", "SpeedDial", "Speed", "km/h", "", kSpeedDial, {-95, 0}, 270, 24};
    const Dial revs{"DialRPM", "RevDial", "Rpm", "rpm", "x1000", kRevDial, {135, -30}, 190, 26};
    auto* numbers = ui::MakeStretch("Numbers", housing->transform());
    BuildDial(housing->transform(), numbers->transform(), speed);
    BuildDial(housing->transform(), numbers->transform(), revs);
    numbers->transform()->SetAsLastSibling();
    speedo->needleSpeed = BuildNeedle("NeedleSpeed", housing->transform(), speed);
    speedo->needleRPM = BuildNeedle("NeedleRPM", housing->transform(), revs);
    for (const Dial* d : {&speed, &revs}) {
        auto* hub = ui::MakeBox(std::string("Hub") + d->prefix, housing->transform(), {0.5f, 0.5f}, d->centre,
                                {d->diameter * 0.14f, d->diameter * 0.14f});
        Picture(hub, "Hub");
    }
    return speedo;
}

void DressPedal(GameObject* pedal, std::string label) {
    Picture(pedal, "Pedal")->SetRaycastTarget(true);
    if (Text* text = Label(pedal)) {
        text->SetText(std::move(label));
        text->SetFontSize(30);
        // The plain band at the plate's foot.
        auto* rt = text->rectTransform();
        rt->SetAnchors({0, 0}, {1, 0.22f});
        rt->SetSizeDelta({0, 0});
    }
}

void DressKey(GameObject* button) {
    auto* image = button->GetComponent<Image>();
    if (image) image->SetSprite(HudSprite("Key"));
}

void DressHandbrake(GameObject* button, bool engaged) {
    Picture(button, "Handbrake", engaged ? Color{1.0f, 0.32f, 0.26f, 1} : Color{0.85f, 0.85f, 0.85f, 1})
        ->SetRaycastTarget(true);
    if (Text* text = Label(button)) {
        text->SetText("P");
        text->SetFontSize(50);
        text->SetColor(engaged ? Color{1.0f, 0.45f, 0.4f, 1} : Color{0.92f, 0.92f, 0.92f, 1});
    }
}

void DressWheel(GameObject* wheel) { Picture(wheel, "Wheel")->SetRaycastTarget(true); }

void DressArrow(GameObject* button, bool left) {
    DressKey(button);
    if (Text* text = Label(button)) text->SetText("");
    auto* icon = ui::MakeStretch("Icon", button->transform(), 40);
    Picture(icon, left ? "ArrowLeft" : "ArrowRight");
}

void DressHideButton(GameObject* button, std::function<bool()> hidden) {
    DressKey(button);
    auto* look = button->AddComponent<HideButtonLook>();
    look->hidden = std::move(hidden);
    look->label = Label(button);
    if (look->label) {
        // The word on the right, the eye on the left.
        auto* rt = look->label->rectTransform();
        rt->SetAnchors({0.4f, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
    }
    auto* icon = ui::MakeBox("Icon", button->transform(), {0.22f, 0.5f}, {0, 0}, {56, 56});
    look->icon = Picture(icon, "EyeOpen");
    look->Update();
}

}  // namespace kv
