#include "content/characters/NameTag.h"

#include "engine/render/Font.h"

namespace kv {

namespace {
constexpr float kMetresPerUnit = 0.001f;  // font sizes in millimetres
constexpr float kOffSurface = 0.002f;    // m in front of the plate's face: clear of it at every distance
}  // namespace

Text* AddNameTag(std::string name, Transform* parent, Vector3 at, float lineHeight, float width) {
    auto* go = GameObject::Create(std::move(name), parent);
    go->transform()->SetLocalPosition(at);
    auto* text = go->AddComponent<Text>();
    text->SetFontSize(static_cast<int>(lineHeight / kMetresPerUnit));
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetFont(Font::kBold);
    text->SetRichText(false);  // a player's name is shown as typed
    text->SetColor({1.0f, 0.93f, 0.45f, 1.0f});
    text->SetRaycastTarget(false);
    auto* world = go->AddComponent<WorldText>();
    world->facing = WorldText::Facing::Camera;
    world->size = {width, lineHeight * 1.4f};
    world->metresPerUnit = kMetresPerUnit;
    world->fadeStart = kNameTagFadeFrom;
    world->fadeEnd = kNameTagGoneAt;
    return text;
}

Text* AddPlateText(Transform* plate, Vector2 plateSize, float depth, bool front) {
    auto* go = GameObject::Create("Text", plate);
    // Read from outside the face: a text is seen from the side its -z points to.
    go->transform()->SetLocalPosition({0, 0, (depth * 0.5f + kOffSurface) * (front ? 1.0f : -1.0f)});
    go->transform()->SetLocalEulerAngles({0, front ? 180.0f : 0.0f, 0});
    auto* text = go->AddComponent<Text>();
    const float margin = plateSize.y * 0.15f;
    text->SetFontSize(static_cast<int>((plateSize.y - 2 * margin) / kMetresPerUnit));
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetFont(Font::kCondensedBold);
    text->SetRichText(false);
    text->SetColor({0.96f, 0.96f, 0.94f, 1.0f});  // white on the black plate
    text->SetRaycastTarget(false);
    auto* world = go->AddComponent<WorldText>();
    world->facing = WorldText::Facing::Object;
    world->size = {plateSize.x - 2 * margin, plateSize.y - 2 * margin};
    world->metresPerUnit = kMetresPerUnit;
    return text;
}

}  // namespace kv
