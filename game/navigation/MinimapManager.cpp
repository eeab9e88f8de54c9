/*
 * Turns the radar panel with the player's heading and converts world positions into places on its
 * disc. Awake finds the parts by child name and measures the disc; after that each marker calls
 * checkIn, which pushes a position back into the marker.
 */
#include "game/navigation/MinimapManager.h"

#include "game/navigation/MinimapMarker.h"

namespace kv {

namespace {
RectTransform* Child(Transform* parent, std::string_view name) {
    Transform* t = parent->Find(name);
    return t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
}
}  // namespace

MinimapManager* MinimapManager::Instance() {
    // Only a single match is cached, so with none or several the scene is searched again on every
    // call.
    if (instance_) return instance_.get();
    std::vector<MinimapManager*> all = FindObjectsOfType<MinimapManager>();
    if (all.size() > 1) Log::Error("You have more than one MinimapManager in the scene.");
    else if (all.size() == 1) instance_ = all.front();
    return instance_.get();
}

void MinimapManager::Awake() {
    mapRect = GetComponent<RectTransform>();
    innerMap = Child(transform(), "InnerMap");
    mapArrow = Child(transform(), "MapArrow");
    markerGroup = Child(transform(), "MarkerGroup");
    if (innerMap) {
        Rect r = innerMap->rect();
        // The distance from pivot to edge serves as radius, which presumes a centred pivot: a 200
        // by 180 rectangle has xMin -100 and yMin -90, giving 90.
        innerMapRadius = Mathf::Min(Mathf::Abs(r.xMin()), Mathf::Abs(r.yMin()));
    }
}

void MinimapManager::Update() {
    if (!Player) return;
    if (mapRect) mapRect->transform()->SetLocalRotation(Quaternion::Euler(0, 0, Player->transform()->eulerAngles().y));
    // Sets the world rotation, and after the panel has turned; done earlier, the arrow would be
    // carried round with its parent.
    if (mapArrow) mapArrow->transform()->SetRotation(Quaternion::identity);
}

float MinimapManager::distanceToPlayer(const Vector3& other) const {
    if (!Player) return 0.0f;
    Vector3 p = Player->transform()->position();
    return Vector2(other.x - p.x, other.z - p.z).magnitude();
}

void MinimapManager::checkIn(MinimapMarker& marker) {
    if (!Player) return;
    const float radius = radarDistance * scale;
    const Vector3 at = marker.worldPosition();
    const float d = distanceToPlayer(at);
    marker.Show(true);
    Vector3 p = Player->transform()->position();
    Vector2 direction(at.x - p.x, at.z - p.z);
    direction = direction.magnitude() < 0.00001f ? Vector2::zero : direction.normalized();
    // Half the marker's size is taken off so that it stays whole inside the rim. With radius 10,
    // disc 90 and marker 24, a distance of 5 gives 0.5 * 78 = 39, and 10 or more gives 78.
    float r = radius > 0.0f ? Mathf::Min(d, radius) / radius * (innerMapRadius - marker.markerSize * 0.5f) : 0.0f;
    marker.SetLocalPosition({direction.x * r, direction.y * r, 0.0f});
}

void MinimapManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
