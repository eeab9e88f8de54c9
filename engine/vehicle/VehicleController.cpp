#include "engine/vehicle/WheelSolver.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
constexpr float kStandstill = 0.3f;      // m/s
constexpr float kReverseHold = 0.3f;     // seconds of brake at a standstill before reverse engages
constexpr float kEngineBrakeFade = 1.0f; // m/s: below this the engine's drag fades out with the speed
}  // namespace

void VehicleController::Awake() { body_ = GetComponent<Rigidbody>(); }

void VehicleController::OnEnable() { WheelSolver::Current().Add(this); }
void VehicleController::OnDisable() { WheelSolver::Current().Remove(this); }

Vector3 VehicleController::LineCastReach(const Vector3& from, const Vector3& to, int layerMask) const {
    Vector3 line = to - from;
    RaycastHit hit;
    if (!Physics::Raycast(from, line, hit, line.magnitude(), layerMask, QueryTriggerInteraction::Ignore, body_)) return to;
    return hit.point;
}

float VehicleController::SphereCastReach(const Vector3& origin, float radius, const Vector3& direction,
                                         float distance, int layerMask) const {
    RaycastHit hit;
    if (!Physics::SphereCast(origin, radius, direction, hit, distance, layerMask, QueryTriggerInteraction::Ignore, body_)) return distance;
    return hit.distance;
}

// Linear between curve points, which must be in ascending order of x. With points (1000, 400) and
// (2000, 600), 1500 rpm gives 500. Below the first point its torque holds; past the last one its
// torque holds too, but not below zero.
float VehicleController::EngineTorque(float rpm) const {
    if (torqueCurve.empty()) return 0.0f;
    if (rpm <= torqueCurve.front().x) return torqueCurve.front().y;
    for (std::size_t i = 1; i < torqueCurve.size(); ++i)
        if (rpm <= torqueCurve[i].x) {
            const Vector2 a = torqueCurve[i - 1], b = torqueCurve[i];
            return a.y + (b.y - a.y) * (rpm - a.x) / std::max(b.x - a.x, 1e-3f);
        }
    return std::max(0.0f, torqueCurve.back().y);
}

// From the front axle to the middle of the rear ones, m.
float VehicleController::Wheelbase() const {
    float front = 0.0f, rear = 0.0f;
    int nf = 0, nr = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        if (!wheels[i]) continue;
        float z = transform()->InverseTransformPoint(wheels[i]->transform()->position()).z;
        if (i < 2) front += z, ++nf;
        else rear += z, ++nr;
    }
    if (nf == 0 || nr == 0) return 0.0f;
    return std::fabs(front / static_cast<float>(nf) - rear / static_cast<float>(nr));
}

// Narrows with speed to the angle whose turn, v² tan(angle) / wheelbase, pulls
// steerLateralLimit sideways; the full lock is left as it is at walking pace.
float VehicleController::SteerLimitAt(float speed) const {
    float v2 = speed * speed;
    float wheelbase = Wheelbase();
    if (v2 < 1e-4f || wheelbase <= 0.0f || steerLateralLimit <= 0.0f) return maxSteerAngle;
    float angle = std::atan(steerLateralLimit * wheelbase / v2) * Mathf::Rad2Deg;
    return std::min(maxSteerAngle, angle);
}

// Gears count from 1, and a gear past the top one uses the top ratio. Reverse comes back negative,
// which is what turns the axle torque backwards in Step.
float VehicleController::Ratio(int gear) const {
    if (gear < 0) return -reverseRatio;
    if (gear == 0 || gearRatios.empty()) return 0.0f;
    return gearRatios[static_cast<std::size_t>(std::min(gear, static_cast<int>(gearRatios.size())) - 1)];
}

void VehicleController::ChooseGear(float dt, float wheelRPM) {
    sinceShift_ += dt;
    // Neutral and reverse are left alone here. The minimum time between shifts stops one shift
    // from setting off another at once.
    if (gear_ <= 0 || sinceShift_ < minTimeBetweenShifts) return;
    int top = static_cast<int>(gearRatios.size());
    float rpm = wheelRPM * Ratio(gear_) * finalDrive;
    float radius = 0.5f;
    if (!wheels.empty() && wheels.front()) radius = wheels.front()->radius;
    if (rpm > upshiftRPM && gear_ < top && throttleInput > 0.1f) {
        // Up only when the next gear still pulls harder than what holds the truck back now,
        // so a loaded truck on a grade stays in its gear instead of hunting.
        float nextRPM = wheelRPM * Ratio(gear_ + 1) * finalDrive;
        float nextForce = EngineTorque(nextRPM) * throttleInput * Ratio(gear_ + 1) * finalDrive * drivetrainEfficiency / radius;
        // This is a change of speed over one step; the division by dt follows on the next line.
        float accel = body_ ? speed_ - lastSpeed_ : 0.0f;
        // Drive force minus mass times acceleration is what holds the vehicle back. With 10000 N
        // of drive, 2000 kg and 0.02 m/s gained in 0.02 s, it is 8000 N, so the next gear must
        // offer more than 8800 N.
        float resistance = lastDriveForce_ - (body_ ? body_->mass() * accel / dt : 0.0f);
        // Close to maxRPM the shift happens regardless, since Step cuts the torque at maxRPM.
        if (nextForce > resistance * 1.1f || rpm >= maxRPM * 0.98f) {
            ++gear_;
            sinceShift_ = 0.0f;
            shiftTimer_ = shiftTime;
        }
    } else if (rpm < downshiftRPM && gear_ > 1) {
        --gear_;
        sinceShift_ = 0.0f;
        shiftTimer_ = shiftTime * 0.5f;
    }
}

void VehicleController::Step(float dt) {
    if (!body_) body_ = GetComponent<Rigidbody>();
    if (!body_) return;
    Transform* t = transform();
    Vector3 forward = body_->rotation() * Vector3::forward;
    Vector3 velocity = body_->velocity();
    float newSpeed = Vector3::Dot(velocity, forward);
    lastSpeed_ = speed_;
    speed_ = newSpeed;
    (void)t;

    float steer = std::clamp(steerInput, -1.0f, 1.0f);
    float throttle = std::clamp(throttleInput, 0.0f, 1.0f);
    float brake = std::clamp(brakeInput, 0.0f, 1.0f);
    float handbrake = std::clamp(handbrakeInput, 0.0f, 1.0f);

    steerAngle_ = steer * SteerLimitAt(speed_);

    // Reverse: braking (or the selector) at a standstill engages it; the throttle or the
    // selector at a standstill takes it out again.
    bool standing = std::fabs(speed_) < kStandstill;
    if (gear_ > 0 && standing && (wantReverse_ || (brake > 0.5f && throttle < 0.05f))) {
        reverseHold_ += dt;
        if (wantReverse_ || reverseHold_ >= kReverseHold) {
            gear_ = -1;
            reverseByBrake_ = !wantReverse_;
        }
    } else if (gear_ > 0) {
        reverseHold_ = 0.0f;
    }
    if (gear_ < 0 && standing && ((reverseByBrake_ && throttle > 0.1f) || (!reverseByBrake_ && !wantReverse_))) {
        gear_ = 1;
        reverseHold_ = 0.0f;
        wantReverse_ = false;
    }
    float drive = throttle, service = brake;
    if (gear_ < 0 && reverseByBrake_) {
        drive = brake;
        service = throttle;
    }

    // Driven wheels set the engine speed through the gearbox.
    int axles = static_cast<int>((wheels.size() + 1) / 2);
    float wheelRPM = 0.0f;
    int driven = 0;
    for (int i = 0; i < static_cast<int>(wheels.size()); ++i)
        if (wheels[static_cast<std::size_t>(i)] && i / 2 >= drivenAxlesFrom) {
            wheelRPM += wheels[static_cast<std::size_t>(i)]->rpm();
            ++driven;
        }
    if (driven > 0) wheelRPM /= static_cast<float>(driven);
    ChooseGear(dt, std::fabs(wheelRPM));
    float ratio = Ratio(gear_) * finalDrive;
    float rpm = std::fabs(wheelRPM * ratio);
    engineRPM_ = std::max(idleRPM, std::min(rpm, maxRPM));
    if (rpm < idleRPM) engineRPM_ = idleRPM + (maxRPM * 0.5f - idleRPM) * drive * (1.0f - rpm / idleRPM);  // the clutch slips

    shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
    float engineTorque = shiftTimer_ > 0.0f || rpm >= maxRPM ? 0.0f : EngineTorque(std::max(rpm, idleRPM)) * drive;
    float axleTorque = engineTorque * ratio * drivetrainEfficiency;
    lastDriveForce_ = std::fabs(axleTorque) / std::max(wheels.empty() || !wheels.front() ? 0.5f : wheels.front()->radius, 0.05f);

    // With the pedal up the engine drags the driven wheels through the gears, as a brake (it
    // slows the truck and never pushes it): without it a truck let go of at speed rolled on for
    // a minute, in reverse at the governed speed. It fades out toward a standstill, where the
    // clutch opens.
    float engineDrag = gear_ != 0 && shiftTimer_ <= 0.0f && driven > 0
                           ? engineBrakeTorque * (1.0f - drive) * std::fabs(ratio) * std::clamp(std::fabs(speed_) / kEngineBrakeFade, 0.0f, 1.0f)
                           : 0.0f;

    for (int i = 0; i < static_cast<int>(wheels.size()); ++i) {
        WheelCollider* w = wheels[static_cast<std::size_t>(i)];
        if (!w) continue;
        int axle = i / 2;
        w->steerAngle = axle == 0 ? steerAngle_ : 0.0f;
        bool drivenWheel = axle >= drivenAxlesFrom && driven > 0;
        w->motorTorque = drivenWheel ? axleTorque / static_cast<float>(driven) : 0.0f;
        float b = brakeTorque * service + (drivenWheel ? engineDrag / static_cast<float>(driven) : 0.0f);
        if (axle >= 1) b += handbrakeTorque * handbrake;
        w->brakeTorque = b;
    }

    // Anti-roll: each axle's two sides are tied by a bar.
    for (int axle = 0; axle < axles; ++axle) {
        std::size_t l = static_cast<std::size_t>(axle * 2), r = l + 1;
        if (r >= wheels.size() || !wheels[l] || !wheels[r]) continue;
        WheelCollider& left = *wheels[l];
        WheelCollider& right = *wheels[r];
        float force = (left.compression() - right.compression()) * antiRoll;
        Vector3 up = body_->rotation() * Vector3::up;
        if (left.isGrounded()) body_->AddForceAtPosition(up * force, left.transform()->position());
        if (right.isGrounded()) body_->AddForceAtPosition(up * -force, right.transform()->position());
    }

    // Air drag and rolling resistance.
    float v = velocity.magnitude();
    if (v > 1e-4f) body_->AddForce(velocity * (-dragCoefficient * v));
    float rolling = rollingResistance * body_->mass() * Physics::gravity().magnitude() * std::clamp(std::fabs(speed_) / 0.5f, 0.0f, 1.0f);
    if (std::fabs(speed_) > 1e-3f) body_->AddForce(forward * (-std::copysign(rolling, speed_)));
}

void VehicleController::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.BeginList("wheels");
    for (auto& w : wheels) in.Field("", w);
    in.EndList();
}

}  // namespace kv
