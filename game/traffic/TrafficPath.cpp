/*
 * Puts pooled cars on the waypoints of one lane around the player. StartUp waits a frame, takes
 * the manager's key list and runs InitTraffic, which decides whether the lane spawns and, if so,
 * makes one pass over the waypoints. From then on Update's timer tries one spawn per interval
 * through SpawnCarFromPool. Both routes end in TrySpawnCar, which borrows an inactive car and
 * hands it to its driver.
 */
#include "game/traffic/TrafficPath.h"

#include "game/common/GameMode.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/TrafficManager.h"
#include "platform/physics.h"

#include <algorithm>
#include <limits>

namespace kv {

Transform* TrafficPath::At(int i) const {
    if (i < 0 || i >= static_cast<int>(waypoints.size())) return nullptr;
    return waypoints[static_cast<std::size_t>(i)].get();
}

void TrafficPath::Awake() { layerMask = 1 << 6; }

void TrafficPath::Start() { StartCoroutine(StartUp()); }

Sequence TrafficPath::StartUp() {
    co_await NextFrame();  // the manager has built its pools by then
    TrafficManager* manager = TrafficManager::Instance();
    // Without a manager the lane stays idle: reSpawn keeps its default of false and Update returns
    // at once.
    if (!manager) co_return;
    poolTags = manager->poolTagsCache;
    InitTraffic();
}

void TrafficPath::InitTraffic() {
    player = GameObject::FindWithTag("Player");
    if (!player) return;
    reSpawn = IsOfflineForTraffic();
    if (reSpawn && !poolTags->empty() && !waypoints.empty()) InitialSpawn();
}

void TrafficPath::InitialSpawn() {
    const Vector3 playerPos = player->transform()->position();
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        Transform* w = At(i);
        if (!w || !IsSpawnableIndex(i)) continue;
        // Not onto or just before the player's truck, standing in its way as the game starts:
        // the occupancy test sees traffic cars only.
        if ((w->position() - playerPos).sqrMagnitude() < kPlayerClearSqr) continue;
        // Together with the test above, a waypoint qualifies from 100 m up to and including 400 m:
        // 99 m gives 9801, below 10000, while 400 m gives exactly 160000.
        if (IsValidWaypoint(w->position(), playerPos, kInitialSpawnSqr, kInitialSpawnRadius)) TrySpawnCar(i);
    }
}

void TrafficPath::Update() {
    if (!reSpawn || waypoints.empty() || !player) return;
    timeDelta += Time::deltaTime();
    if (timeDelta < kSpawnInterval) return;
    // Reset before the attempt, so a failed one also waits a full interval, and a long frame leads
    // to one attempt rather than several.
    timeDelta = 0.0f;
    SpawnCarFromPool();
}

void TrafficPath::SpawnCarFromPool() {
    if (!player) return;
    const Vector3 playerPos = player->transform()->position();
    float best = std::numeric_limits<float>::max();
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        Transform* w = At(i);
        if (!w || !IsSpawnableIndex(i)) continue;
        const Vector3 pos = w->position();
        const float d2 = (pos - playerPos).sqrMagnitude();
        // Picks the nearest free waypoint strictly inside the ring; of those at 390, 350 and 310 m
        // it takes 310. The physics query comes last, so it runs only for a waypoint that would
        // beat the best so far.
        if (d2 > kRingInnerSqr && d2 < kRingOuterSqr && d2 < best &&
            !Physics::CheckSphere(pos, kSpawnClearRadius, layerMask, QueryTriggerInteraction::Collide)) {
            best = d2;
            chosen = i;
        }
    }
    if (chosen >= 0) TrySpawnCar(chosen);
}

bool TrafficPath::IsSpawnableIndex(int i) const {
    if (waypoints.empty()) return false;
    const int last = static_cast<int>(waypoints.size()) - 1;
    if (i < 0 || i > last) return false;
    if (!skipEndpoints) return true;
    // Clamping keeps negative or oversized settings within the lane. With 10 waypoints and 1
    // skipped at each end, indices 1 to 8 remain; with 2 waypoints none do.
    const int s = std::clamp(skipStartNodes, 0, last);
    const int e = std::clamp(skipEndNodes, 0, last);
    if (i < s) return false;
    return i <= last - e;
}

Quaternion TrafficPath::GetPathRotationAt(int index) const {
    Transform* w = At(index);
    if (!w) return Quaternion::identity;
    if (!alignToPathDirection) return w->rotation();
    const int last = static_cast<int>(waypoints.size()) - 1;
    // Adds the segments into and out of the waypoint, so a car on a bend faces between them: (10,
    // 0, 0) in and (0, 0, 10) out give a heading halfway between x and z. The longer segment
    // weighs more, and an end waypoint has just one.
    Vector3 sum = Vector3::zero;
    if (index < last)
        if (Transform* next = At(index + 1)) sum += next->position() - w->position();
    if (index > 0)
        if (Transform* prev = At(index - 1)) sum += w->position() - prev->position();
    // Coinciding neighbours or a lane that doubles back can sum to almost nothing, which gives no
    // direction to look along; the waypoint's own rotation serves then.
    if (sum.sqrMagnitude() > 0.0001f) return Quaternion::LookRotation(sum.normalized(), Vector3::up);
    return w->rotation();
}

bool TrafficPath::IsValidWaypoint(const Vector3& pos, const Vector3& playerPos, float maxSqr, float radius) const {
    if ((pos - playerPos).sqrMagnitude() > maxSqr) return false;
    return !Physics::CheckSphere(pos, radius, layerMask, QueryTriggerInteraction::Collide);
}

void TrafficPath::TrySpawnCar(int index) {
    if (poolTags->empty() || !IsSpawnableIndex(index)) return;
    Transform* w = At(index);
    if (!w) return;
    TrafficManager* manager = TrafficManager::Instance();
    if (!manager) return;
    const std::string& key = (*poolTags)[static_cast<std::size_t>(Random::Range(0, static_cast<int>(poolTags->size())))];
    GameObject* car = manager->GetPooledObject(key);
    // Every car of the drawn key is in use; the attempt ends without trying another key.
    if (!car) return;
    car->transform()->SetPositionAndRotation(w->position(), GetPathRotationAt(index));
    // The driver gets its lane and waypoint while the car is still inactive, so it has both when
    // the car starts to run.
    if (auto* driver = car->GetComponent<CarAIController>()) driver->InitTrafficPath(this, w);
    car->SetActive(true);
}

void TrafficPath::TrySpawnCar(const Transform* waypoint) {
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i)
        if (waypoint && At(i) == waypoint) {
            TrySpawnCar(i);
            return;
        }
}

void TrafficPath::Inspect(Inspector& inspector) {
    inspector.Field("waypoints", static_cast<int>(waypoints.size()));
    inspector.BeginList("nextPaths");
    for (const auto& p : nextPaths) inspector.Field("", p);
    inspector.EndList();
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
