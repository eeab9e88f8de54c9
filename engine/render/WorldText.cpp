#include "platform/rendering.h"
#include "platform/ui.h"

namespace kv {

Text* WorldText::text() const { return GetComponent<Text>(); }

float WorldText::AlphaAt(float distance) const {
    if (fadeEnd <= 0.0f) return 1.0f;
    if (distance >= fadeEnd) return 0.0f;
    if (distance <= fadeStart || fadeStart >= fadeEnd) return 1.0f;
    return 1.0f - (distance - fadeStart) / (fadeEnd - fadeStart);
}

Quaternion WorldText::RotationFor(const Camera& camera) const {
    return facing == Facing::Camera ? camera.transform()->rotation() : transform()->rotation();
}

Matrix4x4 WorldText::BoxToWorldFor(const Camera& camera) const {
    if (facing == Facing::Object) return transform()->localToWorldMatrix();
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
