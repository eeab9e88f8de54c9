#include "game/vehicle/TruckRecovery.h"

#include "game/cameras/CameraController.h"
#include "game/traffic/TrafficPath.h"
#include "platform/multiplayer.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"

#include <array>
#include <cmath>
#include <vector>

namespace kv {

namespace {

int Layer(std::string_view name) {
    const int layer = LayerMask::NameToLayer(name);
    return layer >= 0 ? 1 << layer : 0;
}
// What a truck can stand on: the roads, the terrain and the solid things on them.
int StandMask() { return Layer("Default") | Layer("Road") | Layer("Terrain"); }
// What the world's ground is made of: above a truck it means the truck went through it.
int GroundMask() { return Layer("Road") | Layer("Terrain"); }

// The first solid surface straight down from `from` within `length`, skipping markers that
// queries see but nothing stands on (mud slabs, stop lines).
std::optional<RaycastHit> CastDown(Vector3 from, float length, int mask, const Rigidbody* ignore) {
    for (int tries = 0; tries < 8 && length > 0.0f; ++tries) {
        RaycastHit hit;
        if (!Physics::Raycast(from, Vector3::down, hit, length, mask, QueryTriggerInteraction::Ignore, ignore))
            return std::nullopt;
        if (hit.collider && hit.collider->solid()) return hit;
        const float step = hit.distance + 0.01f;
        from.y -= step;
        length -= step;
    }
    return std::nullopt;
}

// Where one wheel stands: its top in the truck's own frame, and how far above the ground that top
// sits when the spring carries its share of the weight (the spring's rest point).
struct Foot {
    Vector3 top;
    float rest = 0.0f;
    float ground = 0.0f;
};

// y = c0 + c1 * x + c2 * z through the feet, x to the truck's right and z ahead, by least squares.
std::optional<std::array<float, 3>> FitPlane(const std::vector<Foot>& feet) {
    double s1 = 0, sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0, sy = 0, sxy = 0, szy = 0;
    for (const Foot& f : feet) {
        const double x = f.top.x, z = f.top.z, y = f.ground;
        s1 += 1, sx += x, sz += z, sxx += x * x, szz += z * z, sxz += x * z, sy += y, sxy += x * y, szy += z * y;
    }
    const double a[3][3] = {{s1, sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
    const double b[3] = {sy, sxy, szy};
    auto det3 = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det3(a);
    if (std::fabs(d) < 1e-6) return std::nullopt;
    std::array<float, 3> c{};
    for (int k = 0; k < 3; ++k) {
        double m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = j == k ? b[i] : a[i][j];
        c[static_cast<std::size_t>(k)] = static_cast<float>(det3(m) / d);
    }
    return c;
}

void StopMoving(GameObject* object, Rigidbody* body, const Vector3& position, const Quaternion& rotation) {
    if (body) {
        body->SetRotation(rotation);
        body->SetPosition(position);
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
        body->WakeUp();
    } else {
        object->transform()->SetPositionAndRotation(position, rotation);
    }
    for (auto* wheel : object->GetComponentsInChildren<WheelCollider>()) wheel->ResetMotion();
}

std::string Where(const Vector3& p) { return fmt::format("({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z); }

}  // namespace

std::optional<float> TruckRecovery::GroundHeight(const Vector3& position, float above, const Rigidbody* ignore) {
    // From well above, so that a point under the surface still finds the surface over it.
    auto hit = CastDown(position + Vector3::up * above, above + 200.0f, StandMask(), ignore);
    if (!hit) return std::nullopt;
    return hit->point.y;
}

bool TruckRecovery::PlaceAtRest(GameObject* object, const Vector3& position, float yaw) {
    if (!object) return false;
    constexpr float kAbove = 40.0f;
    auto* body = object->GetComponent<Rigidbody>();
    const Quaternion heading = Quaternion::Euler(0, yaw, 0);
    const Vector3 ahead = heading * Vector3::forward, right = heading * Vector3::right;

    std::vector<Foot> feet;
    if (auto* vehicle = object->GetComponent<VehicleController>()) {
        for (const Ref<WheelCollider>& wheel : vehicle->wheels) {
            if (!wheel) continue;
            Foot foot;
            foot.top = object->transform()->InverseTransformPoint(wheel->transform()->position()) + wheel->center;
            foot.rest = std::max(wheel->suspensionDistance, 0.0f) * (1.0f - wheel->suspensionSpring.targetPosition) +
                        std::max(wheel->radius, 0.01f);
            auto ground = GroundHeight(position + right * foot.top.x + ahead * foot.top.z, kAbove, body);
            if (!ground) continue;
            foot.ground = *ground;
            feet.push_back(foot);
        }
    }
    auto plane = feet.size() >= 3 ? FitPlane(feet) : std::nullopt;
    if (!plane) {
        // No wheels to stand on: the origin on the ground, level.
        auto ground = GroundHeight(position, kAbove, body);
        if (!ground) return false;
        StopMoving(object, body, Vector3(position.x, *ground, position.z), heading);
        return true;
    }
    const auto [c0, c1, c2] = *plane;
    const Vector3 up = (Vector3::up - right * c1 - ahead * c2).normalized();
    const Vector3 forward = (ahead + Vector3::up * c2).normalized();
    const Quaternion rotation = Quaternion::LookRotation(forward, up);
    // Every wheel's top sits its rest height above the ground plane, measured along the truck's up.
    float lift = 0.0f;
    for (const Foot& f : feet) lift += f.rest - Vector3::Dot(up, rotation * f.top);
    lift /= static_cast<float>(feet.size());
    const Vector3 onPlane{position.x, c0, position.z};
    StopMoving(object, body, onPlane + up * lift, rotation);
    return true;
}

std::optional<LanePose> TruckRecovery::NearestLane(const Vector3& from) {
    // Kept this far from a lane's ends, along it, so that a whole truck stands on the road there.
    constexpr float kEndClearance = 7.0f;
    std::optional<LanePose> best;
    float bestSqr = Mathf::Infinity;
    std::vector<Vector3> points;
    std::vector<float> at;  // distance along the lane to each point
    for (TrafficPath* lane : FindObjectsOfType<TrafficPath>()) {
        points.clear();
        at.clear();
        for (const Ref<Transform>& w : lane->waypoints) {
            if (!w) continue;
            const Vector3 p = w->position();
            if (!points.empty() && (p - points.back()).sqrMagnitude() < 1e-6f) continue;
            at.push_back(points.empty() ? 0.0f : at.back() + Vector3::Distance(points.back(), p));
            points.push_back(p);
        }
        if (points.size() < 2) continue;
        const float clear = std::min(kEndClearance, at.back() * 0.5f);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Vector3 a = points[i - 1], ab = points[i] - a;
            const float len = at[i] - at[i - 1];
            float t = Mathf::Clamp01(Vector3::Dot(from - a, ab) / (len * len));
            t = Mathf::Clamp((Mathf::Clamp(at[i - 1] + t * len, clear, at.back() - clear) - at[i - 1]) / len, 0.0f, 1.0f);
            const Vector3 p = a + ab * t;
            const float d = (p - from).sqrMagnitude();
            if (d >= bestSqr) continue;
            bestSqr = d;
            best = LanePose{p, Mathf::Atan2(ab.x, ab.z) * Mathf::Rad2Deg};
        }
    }
    return best;
}

bool TruckRecovery::Owned() const {
    // Online only the owner moves its truck; the others follow its stream.
    return !networkView_ || networkView_->isMine;
}

bool TruckRecovery::BringBack(GameObject* object, const char* what, const std::string& why) {
    if (!object) return false;
    auto lane = NearestLane(object->transform()->position());
    if (!lane) {
        Log::Warning("[TruckRecovery] No lane to bring the {} back to ({})", what, why);
        return false;
    }
    if (!PlaceAtRest(object, lane->position, lane->yaw)) {
        Log::Warning("[TruckRecovery] No ground under the lane at {} for the {} ({})", Where(lane->position), what, why);
        return false;
    }
    ++recoveries;
    // The chase view would glide after the truck from where it was.
    if (object == gameObject())
        if (auto* rig = FindObjectOfType<CameraController>()) rig->ResetCamera();
    Log::Info("[TruckRecovery] The {} was {}: back on the road at {}", what, why, Where(object->transform()->position()));
    return true;
}

bool TruckRecovery::ResetToRoad() {
    if (!Owned()) return false;
    return BringBack(gameObject(), "truck", "reset by the player");
}

void TruckRecovery::TombolReset() { ResetToRoad(); }

void TruckRecovery::LearnWorld() {
    worldKnown_ = true;
    bool any = false;
    const int ground = GroundMask();
    for (Collider* c : FindObjectsOfType<Collider>()) {
        if (c->isTrigger() || !((1 << c->gameObject()->layer()) & ground)) continue;
        if (!any) ground_ = c->bounds();
        else ground_.Encapsulate(c->bounds());
        any = true;
    }
    if (!any) worldKnown_ = false;
}

std::optional<std::string> TruckRecovery::OutOfWorld(const Vector3& p, const Rigidbody* ignore) {
    if (!worldKnown_) LearnWorld();
    if (!worldKnown_) return std::nullopt;  // no ground at all: nothing to come back to
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return "lost (no position)";
    if (p.y < ground_.min().y - fallDepth) return "falling out of the world";
    if (p.x < ground_.min().x - edgeMargin || p.x > ground_.max().x + edgeMargin || p.z < ground_.min().z - edgeMargin ||
        p.z > ground_.max().z + edgeMargin)
        return "beyond the edge of the map";
    // Under the road or the terrain with nothing to stand on below: it went through the ground.
    const Vector3 from = p + Vector3::up * 0.3f;
    if (Physics::Raycast(from, Vector3::up, probeHeight, GroundMask()) && !CastDown(from, 3.0f, StandMask(), ignore))
        return "below the ground";
    return std::nullopt;
}

void TruckRecovery::Start() {
    networkView_ = GetComponent<NetworkView>();
    if (!Driver)
        if (auto* audio = GetComponent<VehicleAudio>()) Driver = audio->Driver;
}

void TruckRecovery::Update() {
    sinceLook_ += Time::deltaTime();
    if (sinceLook_ < checkInterval) return;
    sinceLook_ = 0.0f;
    if (Owned()) Look();
}

// Tilted past 60 degrees and all but still: it will not come back onto its wheels by itself.
bool TruckRecovery::LiesOverturned(const Rigidbody* body) const {
    if (Vector3::Dot(transform()->up(), Vector3::up) > 0.5f) return false;
    return !body || body->velocity().magnitude() < 1.0f;
}

void TruckRecovery::Look() {
    auto* body = GetComponent<Rigidbody>();
    if (auto why = OutOfWorld(transform()->position(), body)) BringBack(gameObject(), "truck", *why);
    overturnedFor_ = LiesOverturned(body) ? overturnedFor_ + checkInterval : 0.0f;
    if (overturnedFor_ >= overturnedSeconds) {
        overturnedFor_ = 0.0f;
        BringBack(gameObject(), "truck", "lying on its side or roof");
    }
    // The walking driver is a root object of its own; seated, it rides inside the truck.
    if (Driver && Driver->activeInHierarchy() && !Driver->transform()->IsChildOf(transform()))
        if (auto why = OutOfWorld(Driver->transform()->position(), Driver->GetComponent<Rigidbody>()))
            BringBack(Driver, "driver", *why);
}

void TruckRecovery::Inspect(Inspector& in) {
    in.Field("recoveries", recoveries);
    in.Field("overturnedSeconds", overturnedSeconds);
    in.Field("Driver", Driver);
    in.Bind("TombolReset", this, &TruckRecovery::TombolReset);
}

}  // namespace kv
