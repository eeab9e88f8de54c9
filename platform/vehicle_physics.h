#pragma once
// Wheels and the vehicle-physics component of the player's truck: our own tyre model on the
// physics backend (suspension cast, slip curves, friction solved over the vehicle's wheels),
// an engine with a torque curve and an automatic gearbox, and the sound part that this game
// extends with the driver object and the speed figure.
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"

#include <vector>

namespace kv {

/// Friction against slip: rises to the extremum, falls to the asymptote, then stays flat.
/// Slip is a slip ratio along the wheel and an angle in radians across it; values are grip,
/// the friction force per newton of load.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;    ///< slip where the grip peaks
    float extremumValue = 1.0f;   ///< the peak grip, N per N of load
    float asymptoteSlip = 0.8f;   ///< slip from which the grip stays flat
    float asymptoteValue = 0.5f;  ///< the sliding grip, N per N of load
    float stiffness = 1.0f;       ///< factor on the whole curve
    /// The grip at `slip`, N per N of load, before the road's friction.
    float Evaluate(float slip) const;
};

struct JointSpring {
    float spring = 35000.0f;  ///< N/m
    float damper = 4500.0f;   ///< N·s/m
    float targetPosition = 0.5f;  ///< rest point along the travel, 0 extended, 1 compressed
};

struct WheelHit {
    Vector3 point;        ///< where the tyre meets the ground, world metres
    Vector3 normal;       ///< the ground's normal there, unit length
    Vector3 forwardDir;   ///< the rolling direction along the ground, unit length
    Vector3 sidewaysDir;  ///< across the tyre, to its right, unit length
    float force = 0.0f;         ///< suspension load, N
    float forwardSlip = 0.0f;   ///< slip ratio, positive when the tyre spins faster than the road
    float sidewaysSlip = 0.0f;  ///< slip angle in radians, positive sliding right
    /// What the wheel stands on; reads as missing once that collider is destroyed, as a hit
    /// kept from the last step can outlive it.
    Ref<Collider> collider;
};

/// A wheel on the nearest Rigidbody above it. Its position is the top of the suspension travel.
class WheelCollider : public Component {
public:
    enum class Cast { Ray, Sphere, Tyre };

    // Settings, as the truck's builder authors them.
    float radius = 0.5f;              ///< m
    float mass = 20.0f;               ///< kg, of the wheel and tyre: their spin inertia
    float wheelDampingRate = 0.25f;   ///< N·m of drag torque per rad/s of spin
    float suspensionDistance = 0.3f;  ///< travel of the suspension, m
    Vector3 center = Vector3::zero;   ///< offset of the wheel's top from its object, local metres
    JointSpring suspensionSpring;     ///< the spring and damper over the travel
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};   ///< along the wheel
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f}; ///< across it

    /// A ray is cheap (AI cars); a sphere never falls into gaps between thin triangles. The
    /// tyre is the sphere, but what the sphere meets outside the tread (`width` across) is looked
    /// for again under the tread: the sphere alone climbed a car beside the truck and rolled it.
    Cast cast = Cast::Ray;
    float width = 0.3f;  ///< m across the tread, for Cast::Tyre
    /// Layers the wheel stands on.
    int layerMask = Physics::DefaultRaycastLayers;

    // Inputs, written by the vehicle each physics step.
    float motorTorque = 0.0f;  ///< N·m, positive forward
    float brakeTorque = 0.0f;  ///< N·m
    float steerAngle = 0.0f;   ///< degrees, positive right

    /// Spin in revolutions per minute, positive rolling forward.
    float rpm() const { return rpm_; }
    bool isGrounded() const { return grounded_; }
    /// The contact of the last step; false (and the hit untouched) in the air.
    bool GetGroundHit(WheelHit& hit) const;
    /// Where the wheel's visual goes: on the suspension, steered and spun.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    /// The share of the body's mass this wheel carries, kg.
    float sprungMass() const { return sprungMass_; }
    /// 0 fully extended, 1 fully compressed.
    float compression() const { return compression_; }
    Rigidbody* attachedRigidbody() const;
    /// attachedRigidbody(), found once per enabling.
    Rigidbody* CachedBody();
    /// Stops the spin and forgets the last contact: for a truck set down by hand elsewhere,
    /// which must not roll off on the old spin or be pulled back to where its tyres last stood.
    void ResetMotion();

    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

private:
    friend class WheelSolver;
    float omega_ = 0.0f;      // spin, rad/s
    float rpm_ = 0.0f;
    float spinAngle_ = 0.0f;  // degrees, for the visual
    float compression_ = 0.0f;
    float lastCompression_ = -1.0f;
    float sprungMass_ = 0.0f;
    bool grounded_ = false;
    WheelHit hit_;
    bool static_ = false;     // braked and held still
    Vector3 anchor_;          // where the contact is held in static mode
    Ref<Rigidbody> body_;

    static constexpr auto inspected = InspectList(
        InspectField("radius", &WheelCollider::radius),
        InspectField("mass", &WheelCollider::mass),
        InspectField("suspensionDistance", &WheelCollider::suspensionDistance),
        InspectField("motorTorque", &WheelCollider::motorTorque),
        InspectField("brakeTorque", &WheelCollider::brakeTorque),
        InspectField("steerAngle", &WheelCollider::steerAngle),
        InspectField("rpm", &WheelCollider::rpm_),
        InspectField("isGrounded", &WheelCollider::grounded_),
        InspectField("sprungMass", &WheelCollider::sprungMass_),
        InspectField("compression", &WheelCollider::compression_),
        InspectField("wheelDampingRate", &WheelCollider::wheelDampingRate),
        InspectField("center", &WheelCollider::center),
        InspectField("layerMask", &WheelCollider::layerMask),
        InspectField("width", &WheelCollider::width));
};

/// The truck's drivetrain and steering on its wheels: inputs in, wheel torques and angles out.
class VehicleController : public Component {
public:
    // Inputs, written each physics step.
    float steerInput = 0.0f;      ///< -1..1, negative left
    float throttleInput = 0.0f;   ///< 0..1
    float brakeInput = 0.0f;      ///< 0..1; held at a standstill it engages reverse
    float handbrakeInput = 0.0f;  ///< 0..1

    // Settings, as the truck's builder authors them.
    /// The wheels, front axle first: FL, FR, RL, RR, then RL2, RR2 on a second rear axle.
    std::vector<Ref<WheelCollider>> wheels;
    int drivenAxlesFrom = 1;  ///< axles from this index on are driven (the rear ones)

    // Engine: torque in N·m at the rpm points, linear in between.
    std::vector<Vector2> torqueCurve = {{600, 1500}, {1100, 2300}, {1600, 2400}, {2100, 2000}, {2500, 0}};  ///< (rpm, N·m)
    float idleRPM = 600.0f;   ///< rpm
    float maxRPM = 2500.0f;   ///< rpm, where the torque ends
    std::vector<float> gearRatios = {8.0f, 5.2f, 3.4f, 2.2f, 1.45f, 1.0f};  ///< engine turns per gearbox output turn
    float reverseRatio = 7.0f;           ///< engine turns per gearbox output turn
    float finalDrive = 4.2f;             ///< gearbox output turns per wheel turn
    float drivetrainEfficiency = 0.85f;  ///< share of the engine's torque that reaches the wheels
    /// The engine's drag with the pedal up, N·m at the crankshaft: a truck in gear with no
    /// pedal pressed slows down through it and never drives itself.
    float engineBrakeTorque = 300.0f;
    float upshiftRPM = 2050.0f;          ///< rpm
    float downshiftRPM = 1150.0f;        ///< rpm
    float shiftTime = 0.4f;              ///< no drive while shifting, seconds
    float minTimeBetweenShifts = 2.0f;   ///< seconds

    float maxSteerAngle = 35.0f;        ///< at a standstill, degrees
    /// m/s²: at speed the front wheels reach only the angle that would turn the truck this
    /// hard, so that full lock on the keys at 90 km/h bends the road instead of leaving it.
    float steerLateralLimit = 4.0f;
    float brakeTorque = 4000.0f;        ///< per wheel at full brake, N·m
    float handbrakeTorque = 12000.0f;   ///< per rear wheel, N·m
    float antiRoll = 60000.0f;          ///< N per unit of compression difference (0..1) on an axle
    float dragCoefficient = 3.0f;       ///< air drag N per (m/s)^2
    float rollingResistance = 0.008f;   ///< times the weight

    /// Forward speed in m/s, negative backwards.
    float speed() const { return speed_; }
    /// The front wheels' angle now, degrees, positive right.
    float steerAngle() const { return steerAngle_; }
    /// maxSteerAngle, degrees: the lock at a standstill, whatever the speed.
    float maxSteeringAngle() const { return maxSteerAngle; }
    /// The most the front wheels turn at `speed` m/s, degrees.
    float SteerLimitAt(float speed) const;
    /// rpm, idleRPM at the least.
    float engineRPM() const { return engineRPM_; }
    /// 1.. forward gears, -1 reverse, 0 neutral.
    int gear() const { return gear_; }
    Rigidbody* rigidbody() const { return body_; }
    /// Reverse engaged by the selector (takes effect from a standstill).
    void SetReverse(bool reverse) { wantReverse_ = reverse; }
    bool reverseSelected() const { return wantReverse_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

    /// From `from` toward `to`: the point reached before the first collider of `layerMask`,
    /// passing through this truck's own; `to` when nothing is in the way.
    Vector3 LineCastReach(const Vector3& from, const Vector3& to, int layerMask) const;
    /// A sphere of `radius` swept from `origin` along `direction` for `distance` metres, through
    /// this truck's own colliders: the distance it travels before the first hit, else `distance`.
    float SphereCastReach(const Vector3& origin, float radius, const Vector3& direction, float distance,
                          int layerMask) const;

    /// One physics step of the drivetrain; run by the wheel solver before the wheels.
    void Step(float dt);

private:
    float EngineTorque(float rpm) const;
    float Wheelbase() const;
    float Ratio(int gear) const;
    void ChooseGear(float dt, float wheelRPM);

    Ref<Rigidbody> body_;
    float speed_ = 0.0f, steerAngle_ = 0.0f, engineRPM_ = 0.0f;
    int gear_ = 1;
    bool wantReverse_ = false, reverseByBrake_ = false;
    float reverseHold_ = 0.0f;
    float shiftTimer_ = 0.0f, sinceShift_ = 100.0f;
    float lastSpeed_ = 0.0f, lastDriveForce_ = 0.0f;

    static constexpr auto inspected = InspectList(
        InspectField("steerInput", &VehicleController::steerInput),
        InspectField("throttleInput", &VehicleController::throttleInput),
        InspectField("brakeInput", &VehicleController::brakeInput),
        InspectField("handbrakeInput", &VehicleController::handbrakeInput),
        InspectField("maxSteerAngle", &VehicleController::maxSteerAngle),
        InspectField("speed", &VehicleController::speed_),
        InspectField("steerAngle", &VehicleController::steerAngle_),
        InspectField("engineRPM", &VehicleController::engineRPM_),
        InspectField("gear", &VehicleController::gear_),
        InspectField("drivenAxlesFrom", &VehicleController::drivenAxlesFrom),
        InspectField("idleRPM", &VehicleController::idleRPM),
        InspectField("maxRPM", &VehicleController::maxRPM),
        InspectField("reverseRatio", &VehicleController::reverseRatio),
        InspectField("finalDrive", &VehicleController::finalDrive),
        InspectField("drivetrainEfficiency", &VehicleController::drivetrainEfficiency),
        InspectField("upshiftRPM", &VehicleController::upshiftRPM),
        InspectField("downshiftRPM", &VehicleController::downshiftRPM),
        InspectField("shiftTime", &VehicleController::shiftTime),
        InspectField("minTimeBetweenShifts", &VehicleController::minTimeBetweenShifts),
        InspectField("brakeTorque", &VehicleController::brakeTorque),
        InspectField("handbrakeTorque", &VehicleController::handbrakeTorque),
        InspectField("antiRoll", &VehicleController::antiRoll),
        InspectField("dragCoefficient", &VehicleController::dragCoefficient),
        InspectField("rollingResistance", &VehicleController::rollingResistance),
        InspectField("engineBrakeTorque", &VehicleController::engineBrakeTorque),
        InspectField("steerLateralLimit", &VehicleController::steerLateralLimit));
};

/// The sound part of the truck's vehicle physics: engine loop pitch and volume from rpm and
/// throttle, the driver object and the speed figure.
class VehicleAudio : public Component {
public:
    Ref<GameObject> Driver;  ///< the truck's driver character object
    float Speed = 0.0f;      ///< the speed figure: body speed in m/s x 3.2, each physics step
    float minPitch = 0.6f, maxPitch = 1.8f;  ///< the engine loop's pitch at idle and at maxRPM, x normal
    float enginePitch = 0.6f;   ///< x normal, now
    float engineVolume = 0.3f;  ///< 0..1, now
    Ref<AudioSource> engineSource;  ///< the engine loop: its pitch and volume follow the engine

    void Awake() override;
    void FixedUpdate() override;
    void Inspect(Inspector& inspector) override;

private:
    Ref<Rigidbody> body_;
    Ref<VehicleController> vehicle_;

    static constexpr auto inspected = InspectList(
        InspectField("Driver", &VehicleAudio::Driver),
        InspectField("Speed", &VehicleAudio::Speed),
        InspectField("enginePitch", &VehicleAudio::enginePitch),
        InspectField("engineVolume", &VehicleAudio::engineVolume),
        InspectField("engineSource", &VehicleAudio::engineSource),
        InspectField("minPitch", &VehicleAudio::minPitch),
        InspectField("maxPitch", &VehicleAudio::maxPitch));
};

}  // namespace kv
