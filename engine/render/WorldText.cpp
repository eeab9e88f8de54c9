/*
 * Keeps a list of the enabled world texts for each engine and works out how one of them faces a
 * camera and fades with distance. OnEnable adds to the list, OnDisable removes from it, and
 * AllEnabled hands it out in the order of enabling. The last two also drop entries whose text has
 * been destroyed.
 */
#include "engine/core/Engine.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include <algorithm>

namespace kv {

namespace {
// Per engine, as the canvases' list: a Ref reads as missing once its text is destroyed.
struct WorldTextRegistry final : EngineService {
    std::vector<Ref<WorldText>> enabled;
};
std::vector<Ref<WorldText>>& Registered() { return Engine::Current().Service<WorldTextRegistry>().enabled; }
}  // namespace

// Returns raw pointers without null entries. They do not keep the texts alive, so use them at once
// and do not store them.
std::vector<WorldText*> WorldText::AllEnabled() {
    auto& list = Registered();
    std::erase_if(list, [](const Ref<WorldText>& t) { return t == nullptr; });
    std::vector<WorldText*> out;
    out.reserve(list.size());
    for (const Ref<WorldText>& t : list) out.push_back(t.get());
    return out;
}

void WorldText::OnEnable() {
    auto& list = Registered();
    // Guards against a second entry, which would list the text twice.
    if (std::none_of(list.begin(), list.end(), [this](const Ref<WorldText>& t) { return t.get() == this; }))
        list.emplace_back(this);
}

void WorldText::OnDisable() {
    std::erase_if(Registered(), [this](const Ref<WorldText>& t) { return t == nullptr || t.get() == this; });
}

Text* WorldText::text() const { return GetComponent<Text>(); }

float WorldText::AlphaAt(float distance) const {
    // An end of zero or less turns fading off.
    if (fadeEnd <= 0.0f) return 1.0f;
    if (distance >= fadeEnd) return 0.0f;
    // With a start at or past the end, the text stays opaque right up to fadeEnd, and the division
    // below never sees a zero or negative span. With 10 and 20, a distance of 18 gives 0.2.
    if (distance <= fadeStart || fadeStart >= fadeEnd) return 1.0f;
    return 1.0f - (distance - fadeStart) / (fadeEnd - fadeStart);
}

Quaternion WorldText::RotationFor(const Camera& camera) const {
    // Copies the camera's rotation rather than aiming at its position, so the text stays parallel
    // to the view plane.
    return facing == Facing::Camera ? camera.transform()->rotation() : transform()->rotation();
}

Matrix4x4 WorldText::BoxToWorldFor(const Camera& camera) const {
    if (facing == Facing::Object) return transform()->localToWorldMatrix();
    // Replaces only the rotation; position and world scale still come from the object.
    return Matrix4x4::TRS(transform()->position(), RotationFor(camera), transform()->lossyScale());
}

void WorldText::Inspect(Inspector& inspector) {
    inspector.Field("facing", facing == Facing::Camera ? "Camera" : "Object");
    inspector.Field("size", size);
    inspector.Field("metresPerUnit", metresPerUnit);
    inspector.Field("shrinkToFit", shrinkToFit);
    inspector.Field("fadeStart", fadeStart);
    inspector.Field("fadeEnd", fadeEnd);
    Text* t = text();
    inspector.Field("text", t ? t->text() : std::string());
    if (Camera* main = Camera::main()) {
        float distance = Vector3::Distance(main->transform()->position(), transform()->position());
        inspector.Field("cameraDistance", distance);
        inspector.Field("alpha", AlphaAt(distance));
        inspector.Field("rotation", RotationFor(*main));
    }
}

}  // namespace kv
