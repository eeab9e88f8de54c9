#pragma once
// The AI driver of a traffic car: follows its lane's waypoints and then a next lane picked at
// random, keeps one of three states (cruise, slow, stop) from a swept stop sensor, a slow ray
// ahead and a side ray, steers the front wheels, caps the body's speed, and gives the car back
// to its pool when it is over 400 m from the player, stuck for 10 s, or out of road.
#include "platform/engine.h"

#include <array>
#include <string>
#include <vector>

namespace kv {

class CarController;
class Collider;
class Rigidbody;
class TrafficPath;
class WheelCollider;

class CarAIController : public Component {
public:
    static constexpr float maxDespawnSqr = 160000.0f;  ///< m², recycled beyond 400 m of the player
    static constexpr float kStuckSeconds = 10.0f;      ///< s nearly motionless before recycling
    static constexpr float kWedgedSeconds = 5.0f;      ///< s held against the player's truck before giving way
    static constexpr float kWedgedReach = 3.0f;        ///< m from the car's centre that counts as against it
    static constexpr float kMaxSteer = 25.0f;          ///< degrees
    static constexpr float kSlowSpeed = 5.0f;          ///< m/s in the slow state

    float startSpeed = 15.0f;                ///< m/s, cruise speed
    float sensorRadius = 1.2f;               ///< m, the stop sensor's swept sphere
    float baseSensorLength = 10.0f;          ///< m, stop-sensor reach at standstill
    float brakingDistanceMultiplier = 1.5f;  ///< s, reach added per m/s of speed
    float allowedAngle = 60.0f;              ///< degrees: a car ahead blocks only when heading our way
    float sensorStartDelay = 0.2f;           ///< s after the first activation before the sensors run
    float slowClearDelay = 0.25f;            ///< s the slow state outlasts its last reason
    bool isBigVehicle = false;               ///< waypoints are reached at 3 m instead of 1 m
    bool forceNoSlow = false;                ///< never slow (the stop sensor still stops it)
    int sensorMask = 0;                      ///< layers "Player" and "Traffic", set on creation

    Ref<TrafficPath> trafficPath;  ///< the lane being driven
    int targetPoint = 0;           ///< index of the waypoint driven to
    Vector3 finishPos;             ///< world position of that waypoint
    float curMoveSpeed = 0.0f;     ///< m/s aimed at; also the cap on the body's speed
    bool tempStop = false;         ///< stop state
    bool Slow = false;             ///< slow state
    bool slowFromTrigger = false;  ///< inside a "Crosswalk" trigger
    float slowNoHitTimer = 0.0f;   ///< s since the slow sensor last saw a car
    float sensorTimer = 0.0f;      ///< s active near the player since creation; never reset
    float waktuStop = 0.0f;        ///< s below 1 m/s while not stopped
    float stuckTimer = 0.0f;       ///< s nearly motionless while not stopped
    float wedgedTimer = 0.0f;      ///< s slow and pressed against a player's truck
    bool applyInitialBoost = false;///< a start impulse is due at the next physics step
    Ref<GameObject> player;        ///< the object tagged "Player"
    Ref<Rigidbody> rigbody;
    Ref<CarController> carController;

    /// The lane's waypoints and next lanes (the lane's own lists; empty without a lane).
    const std::vector<Ref<Transform>>& pathPositions() const;
    const std::vector<Ref<TrafficPath>>& nextPaths() const;

    /// Called by the spawner before the car is activated on `startWaypoint`.
    void InitTrafficPath(TrafficPath* path, const Transform* startWaypoint);
    /// The angle from v1 to v2 about n, degrees: positive to the right about up.
    static float AngleSigned(const Vector3& v1, const Vector3& v2, const Vector3& n);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void Inspect(Inspector& inspector) override;

private:
    void RunSensors();
    bool StopSensor(const Vector3& origin, const Vector3& forward, float speed) const;
    bool SlowSensor(const Vector3& origin, const Vector3& forward) const;
    bool SideSensor(const Vector3& origin) const;
    bool IsOwn(const Collider* collider) const;
    static const std::string& HitTag(const Collider* collider);
    /// A player's truck within kWedgedReach of the car.
    bool AgainstAPlayer() const;
    /// Counts the time held against a player's truck; past kWedgedSeconds recycles the car (true).
    bool GivesWay(float speed, float dt);
    bool IsOnSlope() const;
    void SkipPassedWaypoints();
    void NextWaypoint();
    void Drive();
    void Steer(float speed);
    void Recycle();
    void ClearStates();

    std::array<Ref<WheelCollider>, 4> frontWheels_;  ///< the wheels ahead of the car's origin
    int frontWheelCount_ = 0;

    static constexpr auto inspected = InspectList(
        InspectField("startSpeed", &CarAIController::startSpeed),
        InspectField("isBigVehicle", &CarAIController::isBigVehicle),
        InspectField("forceNoSlow", &CarAIController::forceNoSlow),
        InspectField("trafficPath", &CarAIController::trafficPath),
        InspectField("targetPoint", &CarAIController::targetPoint),
        InspectField("finishPos", &CarAIController::finishPos),
        InspectField("curMoveSpeed", &CarAIController::curMoveSpeed),
        InspectField("tempStop", &CarAIController::tempStop),
        InspectField("Slow", &CarAIController::Slow),
        InspectField("slowFromTrigger", &CarAIController::slowFromTrigger),
        InspectField("sensorTimer", &CarAIController::sensorTimer),
        InspectField("waktuStop", &CarAIController::waktuStop),
        InspectField("stuckTimer", &CarAIController::stuckTimer),
        InspectField("wedgedTimer", &CarAIController::wedgedTimer),
        InspectField("player", &CarAIController::player),
        InspectField("sensorRadius", &CarAIController::sensorRadius),
        InspectField("baseSensorLength", &CarAIController::baseSensorLength),
        InspectField("brakingDistanceMultiplier", &CarAIController::brakingDistanceMultiplier),
        InspectField("allowedAngle", &CarAIController::allowedAngle),
        InspectField("sensorStartDelay", &CarAIController::sensorStartDelay),
        InspectField("slowClearDelay", &CarAIController::slowClearDelay),
        InspectField("sensorMask", &CarAIController::sensorMask),
        InspectField("slowNoHitTimer", &CarAIController::slowNoHitTimer),
        InspectField("applyInitialBoost", &CarAIController::applyInitialBoost));
};

}  // namespace kv
