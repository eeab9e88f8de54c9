/*
 * Drives one traffic car along linked paths and hands it back to the pool when it is too far away,
 * stuck, in a player's way or out of road. Update runs the sensors, which set tempStop and Slow,
 * and passes the speed to CarController. FixedUpdate chooses the waypoint, moves curMoveSpeed
 * towards the target those flags call for and turns the front wheels. InitTrafficPath supplies the
 * path and the first point to aim at.
 */
#include "game/traffic/CarAIController.h"

#include "game/common/Tags.h"
#include "game/traffic/CarController.h"
#include "game/traffic/TrafficManager.h"
#include "game/traffic/TrafficPath.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"

#include <cmath>

namespace kv {

namespace {
// Empty lists with static lifetime, so the two accessors below can return a reference even when
// the car has no path.
const std::vector<Ref<Transform>> kNoWaypoints;
const std::vector<Ref<TrafficPath>> kNoPaths;

constexpr float kSensorAhead = 1.5f;   // m, the sensors' origin ahead of the car
constexpr float kSensorUp = 1.5f;      // m, and above it
constexpr float kSlowRay = 7.0f;       // m
constexpr float kSideRay = 4.0f;       // m
constexpr float kSlowAheadDot = 0.2f;  // a slowing car lies ahead when the dot product exceeds this
}  // namespace

// The reference belongs to the current path, so fetch it again after trafficPath changes.
const std::vector<Ref<Transform>>& CarAIController::pathPositions() const {
    return trafficPath ? trafficPath->waypoints : kNoWaypoints;
}

const std::vector<Ref<TrafficPath>>& CarAIController::nextPaths() const {
    return trafficPath ? trafficPath->nextPaths : kNoPaths;
}

void CarAIController::Awake() {
    rigbody = GetComponent<Rigidbody>();
    carController = GetComponent<CarController>();
    if (rigbody) {
        rigbody->interpolation = RigidbodyInterpolation::Interpolate;
        rigbody->SetDrag(0.1f);
        rigbody->SetAngularDrag(0.05f);
    }
    sensorMask = LayerMask::GetMask({"Player", "Traffic"});
    // Front wheels are found by position: a wheel at local z = 1.4 is kept, one at -1.3 is not.
    // Wheels beyond the size of frontWheels_ are ignored.
    if (carController)
        for (const auto& wheel : carController->WheelColliders)
            if (wheel && transform()->InverseTransformPoint(wheel->transform()->position()).z > 0.0f &&
                frontWheelCount_ < static_cast<int>(frontWheels_.size()))
                frontWheels_[static_cast<std::size_t>(frontWheelCount_++)] = wheel;
}

// Run both on enabling and on disabling, so a pooled car does not carry a stop or slow-down into
// its next use.
void CarAIController::ClearStates() {
    tempStop = false;
    Slow = false;
    slowFromTrigger = false;
    slowNoHitTimer = 0.0f;
}

void CarAIController::OnEnable() { ClearStates(); }
void CarAIController::OnDisable() { ClearStates(); }

void CarAIController::Start() {
    tempStop = false;
    Slow = false;
    slowFromTrigger = false;
    player = GameObject::FindWithTag("Player");
    // Spawn safety: a car put on the road is lifted clear of it, nose slightly down.
    if (Physics::Raycast(transform()->position() + Vector3::up * 0.1f, Vector3::down, 1.0f, Physics::AllLayers)) {
        // The ray starts 0.1 m up and is 1 m long, so a surface up to 0.9 m below the car's origin
        // triggers the lift. The heading is kept and any roll is removed.
        transform()->SetPosition(transform()->position() + Vector3::up * 0.5f);
        transform()->SetRotation(Quaternion::Euler(3.0f, transform()->eulerAngles().y, 0.0f));
    }
    // The delayed call only raises a flag; the impulse itself is given in the next FixedUpdate.
    Invoke("InitialBoost", 0.05f, [this] { applyInitialBoost = true; });
}

// Starts at the given waypoint, or at the first when it is null or not on this path. With no
// points, finishPos keeps its old value.
void CarAIController::InitTrafficPath(TrafficPath* path, const Transform* startWaypoint) {
    trafficPath = path;
    targetPoint = 0;
    const auto& points = pathPositions();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (startWaypoint && points[i] == startWaypoint) {
            targetPoint = static_cast<int>(i);
            break;
        }
    if (targetPoint < static_cast<int>(points.size()) && points[static_cast<std::size_t>(targetPoint)])
        finishPos = points[static_cast<std::size_t>(targetPoint)]->position();
}

// Angle in degrees from v1 to v2 around the unit axis n. With forward (0,0,1), direction (1,0,0)
// and up (0,1,0), the cross product is (0,1,0) and the result is +90, so positive means to the
// right.
float CarAIController::AngleSigned(const Vector3& v1, const Vector3& v2, const Vector3& n) {
    const Vector3 cross{v1.y * v2.z - v1.z * v2.y, v1.z * v2.x - v1.x * v2.z, v1.x * v2.y - v1.y * v2.x};
    return std::atan2(Vector3::Dot(n, cross), Vector3::Dot(v1, v2)) * Mathf::Rad2Deg;
}

// Without a traffic manager the car simply stays in the scene.
void CarAIController::Recycle() {
    if (TrafficManager* manager = TrafficManager::Instance()) manager->DespawnToPool(gameObject());
}

// ---------------------------------------------------------------------------------------------
// Per frame: recycling, sensors, throttle, the unstick nudge and the stuck test.

void CarAIController::Update() {
    // Distances are measured to the player, so without one nothing below runs.
    if (!player || !rigbody) return;
    const float dt = Time::deltaTime();
    // The limit is a squared distance: 100 m would be held as 10000.
    if ((transform()->position() - player->transform()->position()).sqrMagnitude() > maxDespawnSqr) {
        Recycle();
        return;
    }
    sensorTimer += dt;
    if (sensorTimer >= sensorStartDelay) {
        RunSensors();
    } else {
        // Until sensorStartDelay has passed, the car does not stop for others, and only a
        // crosswalk can slow it.
        tempStop = false;
        Slow = slowFromTrigger && !forceNoSlow;
    }
    // The throttle drops to zero at once on a stop, while curMoveSpeed falls gradually in Drive.
    if (carController) carController->Move(tempStop ? 0.0f : curMoveSpeed, 0.0f, 0.0f, 0.0f);

    const Vector3 velocity = rigbody->velocity();
    const float speed = velocity.magnitude();
    // True means the car has just been recycled, so the rest of the frame must not touch it.
    if (GivesWay(speed, dt)) return;
    // waktuStop counts seconds below 1 m/s with no stop ordered. After more than two, a car slower
    // than 0.5 m/s gets one push, and the count starts again so that pushes do not follow each
    // other every frame.
    if (!tempStop && waktuStop > 2.0f && speed < 0.5f) {
        rigbody->AddForce(transform()->forward() * 1000.0f, ForceMode::Impulse);
        waktuStop = 0.0f;
    }
    if (speed < 1.0f) {
        // Waiting behind something is not being stuck, so both timers restart.
        if (tempStop) {
            waktuStop = 0.0f;
            stuckTimer = 0.0f;
            return;
        }
        waktuStop += dt;
    } else {
        waktuStop = 0.0f;
    }
    // The limit is on squared speed: 0.1 is about 0.32 m/s. One faster frame restarts the count,
    // so only an unbroken kStuckSeconds recycles the car.
    if (tempStop || velocity.sqrMagnitude() >= 0.1f) {
        stuckTimer = 0.0f;
    } else {
        stuckTimer += dt;
        if (stuckTimer >= kStuckSeconds) {
            // Cleared before the car returns to the pool, because ClearStates does not reset this
            // timer.
            stuckTimer = 0.0f;
            Recycle();
        }
    }
}

// Looks for a player's collider within kWedgedReach on any side, where the forward sensors would
// not see it.
bool CarAIController::AgainstAPlayer() const {
    const int mask = LayerMask::GetMask({"Player"});
    for (Collider* c : Physics::OverlapSphere(transform()->position(), kWedgedReach, mask, QueryTriggerInteraction::Ignore)) {
        if (IsOwn(c)) continue;
        const std::string& tag = HitTag(c);
        if (tag == kPlayerTag || tag == kRemotePlayerTag) return true;
    }
    return false;
}

bool CarAIController::GivesWay(float speed, float dt) {
    // A car held against a player's truck (it waits for it for ever, or pushes into it) would wedge
    // the truck in: after a few seconds it leaves the road to it.
    const bool near = speed < 1.0f &&
                      (transform()->position() - player->transform()->position()).sqrMagnitude() < 900.0f;
    // 900 is 30 m squared. The cheap speed and distance tests come first, so the sphere query runs
    // only for slow cars near the player. A single frame without contact restarts the count.
    if (!near || !AgainstAPlayer()) {
        wedgedTimer = 0.0f;
        return false;
    }
    wedgedTimer += dt;
    if (wedgedTimer < kWedgedSeconds) return false;
    wedgedTimer = 0.0f;
    Log::Info("[CarAIController] {} gave way: held against a player's truck for {} s", gameObject()->name(),
              kWedgedSeconds);
    Recycle();
    return true;
}

const std::string& CarAIController::HitTag(const Collider* collider) {
    // The collider's own tag; an untagged part of a body speaks for the body (a truck tagged
    // "Player" at its root, its colliders below it untagged).
    const std::string& own = collider->gameObject()->tag();
    if (own != "Untagged") return own;
    const Rigidbody* body = collider->attachedRigidbody();
    return body ? body->gameObject()->tag() : own;
}

bool CarAIController::IsOwn(const Collider* collider) const {
    // The cars live under the pool manager, so "own" is anything at or below this car.
    return collider && collider->transform()->IsChildOf(transform());
}

// Sweeps a sphere ahead, farther at higher speed: a base of 5 m and a multiplier of 0.5 would
// reach 10 m at 10 m/s. A player's truck stops the car whatever its heading. Another car does so
// only if it points roughly the same way; with an allowedAngle of 60, oncoming traffic at 180
// degrees is ignored.
bool CarAIController::StopSensor(const Vector3& origin, const Vector3& forward, float speed) const {
    RaycastHit hit;
    const float reach = baseSensorLength + speed * brakingDistanceMultiplier;
    if (!Physics::SphereCast(origin, sensorRadius, forward, hit, reach, sensorMask, QueryTriggerInteraction::Ignore, rigbody))
        return false;
    if (IsOwn(hit.collider)) return false;
    const std::string& tag = HitTag(hit.collider);
    if (tag == kPlayerTag || tag == kRemotePlayerTag) return true;  // any player's truck
    if (tag != "Car") return false;
    const Vector3 theirs = hit.collider->transform()->forward();
    // A zero vector has no direction; it is counted as 0 degrees, the same heading.
    const float angle = (theirs.sqrMagnitude() == 0.0f || forward.sqrMagnitude() == 0.0f)
                            ? 0.0f : Vector3::Angle(theirs, forward);
    return angle < allowedAngle;
}

bool CarAIController::SlowSensor(const Vector3& origin, const Vector3& forward) const {
    RaycastHit hit;
    if (!Physics::Raycast(origin, forward, hit, kSlowRay, sensorMask, QueryTriggerInteraction::Ignore, rigbody)) return false;
    if (IsOwn(hit.collider) || HitTag(hit.collider) != "Car") return false;
    // Measured between the two cars' positions, not to the point hit. A dot product above 0.2
    // means within about 78 degrees of straight ahead.
    const Vector3 toOther = (hit.collider->transform()->position() - transform()->position()).normalized();
    return Vector3::Dot(forward, toOther) > kSlowAheadDot;
}

// Looks for another car to the left only, up to 4 m away.
bool CarAIController::SideSensor(const Vector3& origin) const {
    RaycastHit hit;
    if (!Physics::Raycast(origin, -transform()->right(), hit, kSideRay, sensorMask, QueryTriggerInteraction::Ignore, rigbody))
        return false;
    return !IsOwn(hit.collider) && HitTag(hit.collider) == "Car";
}

void CarAIController::RunSensors() {
    const float dt = Time::deltaTime();
    const Vector3 forward = transform()->forward();
    const Vector3 origin = transform()->position() + forward * kSensorAhead + Vector3::up * kSensorUp;
    const bool stop = StopSensor(origin, forward, rigbody->velocity().magnitude());
    // A stop makes the slow sensor unnecessary, and forceNoSlow turns it off altogether.
    const bool slowHit = !stop && !forceNoSlow && SlowSensor(origin, forward);
    const bool sideHit = SideSensor(origin);
    tempStop = stop;
    if (slowHit) {
        slowNoHitTimer = 0.0f;
        Slow = true;
    } else if (slowFromTrigger) {
        slowNoHitTimer = 0.0f;
        Slow = !forceNoSlow;
    } else {
        slowNoHitTimer += dt;
        // Slow is held until slowClearDelay has passed without a hit, so a ray that misses for a
        // moment does not make the car surge and brake.
        if (slowNoHitTimer >= slowClearDelay) Slow = false;
    }
    if (sideHit && !tempStop && !Slow) curMoveSpeed = Mathf::MoveTowards(curMoveSpeed, startSpeed + 10.0f, 5.0f * dt);
}

// ---------------------------------------------------------------------------------------------
// Per physics step: the start impulse, waypoints, speed, steering, and braking when stopped.

void CarAIController::FixedUpdate() {
    if (!rigbody) return;
    const float dt = Time::fixedDeltaTime();
    // The flag is consumed here, so the impulse is given once; a car on a slope gets 1200 instead
    // of 500 to get going.
    if (applyInitialBoost) {
        rigbody->AddForce(transform()->forward() * (IsOnSlope() ? 1200.0f : 500.0f), ForceMode::Impulse);
        applyInitialBoost = false;
    }
    // Must come before the distance test, so that finishPos is already moved on from points the
    // car has driven past.
    SkipPassedWaypoints();
    const float reach = isBigVehicle ? 3.0f : 1.0f;
    if (!tempStop && (transform()->position() - finishPos).magnitude() < reach) {
        NextWaypoint();
        if (!gameObject()->activeInHierarchy()) return;  // out of road: back in the pool
    }
    Drive();
    if (tempStop) {
        // With a 0.02 s step, t is 0.04: each step takes 4 percent off the motion and spin that
        // remain after Drive.
        const float t = Mathf::Clamp01(2.0f * dt);
        rigbody->SetVelocity(Vector3::Lerp(rigbody->velocity(), Vector3::zero, t));
        rigbody->SetAngularVelocity(Vector3::Lerp(rigbody->angularVelocity(), Vector3::zero, t));
    }
}

// Looks from 0.5 m above the origin to 1.5 m below it. No ground in reach counts as level.
bool CarAIController::IsOnSlope() const {
    RaycastHit hit;
    if (!Physics::Raycast(transform()->position() + Vector3::up * 0.5f, Vector3::down, hit, 2.0f, Physics::AllLayers))
        return false;
    return Vector3::Angle(hit.normal, Vector3::up) > 8.0f;
}

void CarAIController::SkipPassedWaypoints() {
    const auto& points = pathPositions();
    const int count = static_cast<int>(points.size());
    if (count < 2) return;
    const Vector3 forward = transform()->forward();
    while (targetPoint >= 0 && targetPoint < count) {
        Transform* target = points[static_cast<std::size_t>(targetPoint)].get();
        if (!target) return;
        const Vector3 offset = target->position() - transform()->position();
        const Vector3 d = offset.magnitude() <= 0.00001f ? Vector3::zero : offset.normalized();
        // A negative dot product puts the waypoint behind the car, and the loop goes on to the
        // next. It ends at the first point that is level or ahead, or exactly where the car
        // stands.
        if (Vector3::Dot(d, forward) >= 0.0f) return;
        ++targetPoint;
        // targetPoint may now equal the count; Steer then aims at finishPos alone, and
        // NextWaypoint goes on to a following path.
        if (targetPoint >= count) return;
        if (Transform* next = points[static_cast<std::size_t>(targetPoint)].get()) finishPos = next->position();
    }
}

// Moves to the next point, or at the end of the path to a randomly chosen following one. With no
// following path, or one without a usable first point, the car is recycled, so the caller must
// check that it is still active.
void CarAIController::NextWaypoint() {
    ++targetPoint;
    const auto& points = pathPositions();
    if (targetPoint < static_cast<int>(points.size())) {
        if (Transform* next = points[static_cast<std::size_t>(targetPoint)].get()) finishPos = next->position();
        return;
    }
    const auto& next = nextPaths();
    if (next.empty()) {
        Recycle();
        return;
    }
    TrafficPath* chosen = next[static_cast<std::size_t>(Random::Range(0, static_cast<int>(next.size())))].get();
    if (!chosen || chosen->waypoints.empty() || !chosen->waypoints.front()) {
        Recycle();
        return;
    }
    trafficPath = chosen;
    targetPoint = 0;
    finishPos = chosen->waypoints.front()->position();
    // A slow-down picked up on the old path is not carried onto the new one.
    Slow = false;
    slowFromTrigger = false;
    slowNoHitTimer = 0.0f;
}

void CarAIController::Drive() {
    const float dt = Time::fixedDeltaTime();
    float target = startSpeed, rate = 8.0f;
    // A stop takes precedence over slowing. Rates are per second: from 10 m/s, a rate of 5 brings
    // curMoveSpeed to zero in two seconds.
    if (tempStop) {
        target = 0.0f;
        rate = 5.0f;
    } else if (Slow) {
        target = kSlowSpeed;
        rate = 4.0f;
    }
    curMoveSpeed = Mathf::MoveTowards(curMoveSpeed, target, rate * dt);
    const Vector3 velocity = rigbody->velocity();
    const float speed = velocity.magnitude();
    Steer(speed);
    // Only caps the speed, keeping the direction; the push forward comes from CarController::Move
    // in Update.
    if (speed > curMoveSpeed) rigbody->SetVelocity(velocity.normalized() * curMoveSpeed);
}

void CarAIController::Steer(float speed) {
    const float dt = Time::fixedDeltaTime();
    if (speed < 0.5f || tempStop) {
        // A stopped or nearly stopped car straightens its wheels at 50 degrees per second, or 1
        // degree in a 0.02 s step.
        for (int i = 0; i < frontWheelCount_; ++i)
            if (auto& w = frontWheels_[static_cast<std::size_t>(i)])
                w->steerAngle = Mathf::MoveTowardsAngle(w->steerAngle, 0.0f, 50.0f * dt);
        return;
    }
    const auto& points = pathPositions();
    Vector3 aim = finishPos;
    const std::size_t after = static_cast<std::size_t>(targetPoint) + 1;
    if (targetPoint >= 0 && after < points.size() && points[after]) {
        // Aims past the waypoint towards the one after it, so the turn begins early. The lead is
        // half the speed, held to 3 to 6 m: 4 m/s gives 3 m, 10 gives 5 and 20 gives 6.
        const float lead = Mathf::Clamp(speed * 0.5f, 3.0f, 6.0f);
        aim = finishPos + (points[after]->position() - finishPos).normalized() * lead;
    }
    const Vector3 dir = (aim - transform()->position()).normalized();
    const float angle = Mathf::Clamp(AngleSigned(transform()->forward(), dir, transform()->up()), -kMaxSteer, kMaxSteer);
    // Closes a tenth of the remaining angle per 0.02 s step, which keeps the wheels from snapping
    // to a new aim.
    const float t = Mathf::Clamp01(5.0f * dt);
    for (int i = 0; i < frontWheelCount_; ++i)
        if (auto& w = frontWheels_[static_cast<std::size_t>(i)]) w->steerAngle = Mathf::LerpAngle(w->steerAngle, angle, t);
}

// ---------------------------------------------------------------------------------------------
// Crossings

void CarAIController::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Crosswalk")) return;
    // Remembered even under forceNoSlow, which is checked wherever this flag is turned into Slow.
    slowFromTrigger = true;
    if (!forceNoSlow) Slow = true;
}

void CarAIController::OnTriggerExit(Collider& other) {
    // Slow itself is left set; RunSensors clears it once slowClearDelay has passed without a hit.
    if (other.CompareTag("Crosswalk")) slowFromTrigger = false;
}

void CarAIController::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
