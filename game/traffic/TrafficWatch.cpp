/*
 * Measures the pooled cars every frame while it is enabled. Begin lists the cars of every pool and
 * resets the totals; Update then compares each car's active state with the one it remembered, so a
 * change from inactive to active counts as a spawn. FootprintOf and Overlap judge whether a fresh
 * car stands on another, and Clearance gives its height over the road.
 */
#include "game/traffic/TrafficWatch.h"

#include "game/traffic/CarAIController.h"
#include "game/traffic/TrafficManager.h"
#include "platform/physics.h"

#include <cmath>

namespace kv {

namespace {

struct Footprint {
    Vector2 centre, axisX, axisZ;  // world xz; unit axes
    Vector2 half;                  // m along each axis
};

// Takes the first box collider that is not a trigger and drops its height, leaving a rectangle on
// the ground. Returns false when there is none, and such a car never counts as overlapping.
bool FootprintOf(const GameObject* car, Footprint& out) {
    for (auto* box : car->GetComponentsInChildren<BoxCollider>()) {
        if (box->isTrigger()) continue;
        const Transform* t = box->transform();
        const Vector3 c = t->TransformPoint(box->center()), x = t->right(), z = t->forward();
        const Vector3 s = Vector3::Scale(box->size(), t->lossyScale());
        out = {{c.x, c.z}, Vector2{x.x, x.z}.normalized(), Vector2{z.x, z.z}.normalized(), {s.x * 0.5f, s.z * 0.5f}};
        return true;
    }
    return false;
}

// Separating axes of two rectangles on the ground.
bool Overlap(const Footprint& a, const Footprint& b) {
    const Vector2 d = b.centre - a.centre;
    for (Vector2 axis : {a.axisX, a.axisZ, b.axisX, b.axisZ}) {
        auto reach = [&](const Footprint& f) {
            // Half the length of the rectangle's shadow on the axis. For two aligned cars with
            // half sizes 1 and 2.5, side by side 3 m apart, the sum across is 1 + 1 = 2, less than
            // 3, so they are separate.
            return f.half.x * std::fabs(Vector2::Dot(f.axisX, axis)) + f.half.y * std::fabs(Vector2::Dot(f.axisZ, axis));
        };
        // One axis with a gap proves them apart; rectangles that just touch count as overlapping.
        if (std::fabs(Vector2::Dot(d, axis)) > reach(a) + reach(b)) return false;
    }
    return true;
}

}  // namespace

void TrafficWatch::Begin() {
    activeCars = maxActiveCars = pooledCars = spawns = spawnOverlaps = belowRoadFrames = 0;
    // Starts high so that the first lower measurement replaces it.
    lowestClearance = 1000.0f;
    maxStuckSeconds = maxStandSeconds = watchedSeconds = 0.0f;
    cars_.clear();
    if (TrafficManager* manager = TrafficManager::Instance())
        for (const auto& [key, queue] : manager->poolDictionary)
            for (int i = 0; i < queue.Count(); ++i) {
                GameObject* car = queue.Peek(i);
                // Cars already driving are recorded as active, so they do not count as spawns in
                // the first Update.
                cars_.push_back({car, car && car->activeInHierarchy(), 0.0f});
            }
    pooledCars = static_cast<int>(cars_.size());
    SetEnabled(true);
}

void TrafficWatch::Update() {
    const float dt = Time::deltaTime();
    watchedSeconds += dt;
    activeCars = 0;
    for (Seen& seen : cars_) {
        GameObject* car = seen.car.get();
        const bool active = car && car->activeInHierarchy();
        if (active && !seen.active) {
            ++spawns;
            seen.standing = 0.0f;
            if (OverlapsAnother(car)) {
                ++spawnOverlaps;
                const Vector3 p = car->transform()->position();
                Log::Warning("[TrafficWatch] {} spawned onto another car at ({:.1f}, {:.1f})", car->name(), p.x, p.z);
            }
        }
        // Stored before the early exit below, so a car that goes back to its pool is noted and its
        // next activation counts again.
        seen.active = active;
        if (!active) continue;
        ++activeCars;
        const float clearance = Clearance(car);
        lowestClearance = std::min(lowestClearance, clearance);
        if (clearance < -kBelowRoad) ++belowRoadFrames;
        if (auto* driver = car->GetComponent<CarAIController>()) {
            maxStuckSeconds = std::max(maxStuckSeconds, driver->stuckTimer);
            const bool standing = driver->rigbody && driver->rigbody->velocity().sqrMagnitude() < 0.1f;
            // Time adds up only over consecutive standing frames; one moving frame, or a driver
            // without a body, sets it back to zero.
            seen.standing = standing ? seen.standing + dt : 0.0f;
            maxStandSeconds = std::max(maxStandSeconds, seen.standing);
        }
    }
    maxActiveCars = std::max(maxActiveCars, activeCars);
}

bool TrafficWatch::OverlapsAnother(const GameObject* car) const {
    Footprint mine;
    if (!FootprintOf(car, mine)) return false;
    for (const Seen& other : cars_) {
        const GameObject* o = other.car.get();
        if (!o || o == car || !o->activeInHierarchy()) continue;
        Footprint theirs;
        if (FootprintOf(o, theirs) && Overlap(mine, theirs)) return true;
    }
    return false;
}

float TrafficWatch::Clearance(const GameObject* car) const {
    // The road under the car, looked for from well above it; cars and trucks are not road.
    const int ground = ~(LayerMask::GetMask({"Traffic", "Player", "UI", "GPS"}) | (1 << 2));
    const Vector3 p = car->transform()->position();
    RaycastHit hit;
    // The ray starts 50 m above the car and is 200 m long, so it reaches 150 m below it. Finding
    // no road returns -1000, which Update counts as below the road and keeps as the lowest
    // clearance.
    if (!Physics::Raycast(p + Vector3::up * 50.0f, Vector3::down, hit, 200.0f, ground)) return -1000.0f;
    return p.y - hit.point.y;
}

void TrafficWatch::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("Begin", this, &TrafficWatch::Begin);
}

}  // namespace kv
