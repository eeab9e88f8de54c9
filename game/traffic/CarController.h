#pragma once
// The physics layer of a traffic car: throttle to wheel torque, traction control, a hard top
// speed, downforce, a steering helper that keeps the velocity on the heading, wheel visuals.
#include "platform/vehicle_physics.h"

#include <array>
#include <string_view>

namespace kv {

enum class CarDriveType { FrontWheelDrive = 0, RearWheelDrive = 1, FourWheelDrive = 2 };

struct CarWheelsTransform {
    Ref<Transform> WheelFR, WheelFL, WheelRR, WheelRL;
};

class CarController : public Component {
public:
    CarDriveType m_CarDriveType = CarDriveType::RearWheelDrive;
    float m_FullTorqueOverAllWheels = 4000.0f;
    float m_Topspeed = 150.0f;  ///< km/h
    float m_BrakeTorque = 20000.0f;
    float m_ReverseTorque = 150.0f;
    float m_Downforce = 300.0f;
    float m_SlipLimit = 0.4f;
    CarWheelsTransform wheelsTransforms;
    bool useCustomCenterOfMass = true;
    Vector3 centerOfMassOffset = Vector3::zero;
    std::array<Ref<Transform>, 4> wheel;  ///< visuals: FR, FL, RR, RL
    std::array<Ref<WheelCollider>, 4> WheelColliders;
    Ref<Rigidbody> m_Rigidbody;
    float m_CurrentTorque = 0.0f;
    float m_OldRotation = 0.0f;

    float AccelInput() const { return accelInput_; }
    void SetAccelInput(float value) { accelInput_ = value; }
    /// Miles per hour; 0 without a rigid body.
    float CurrentSpeed() const;
    float MaxSpeed() const { return m_Topspeed; }

    /// One driving step; `handbrake` and `steering` are accepted and not used.
    void Move(float accel, float footbrake, float handbrake, float steering);
    void AdjustTorque(float forwardSlip);
    bool IsOnSlope() const;

    /// Set-up of a raw car model by the content author, before play: tag, layer, body, and one
    /// wheel collider per wheel model named "WheelFR", "WheelFL", "WheelRR", "WheelRL".
    /// A missing wheel model stops it with an error; the wheels before it are done.
    void Configure();
    /// The first object of the scene with this name whose parent belongs to this car; null if none.
    Transform* GetTransformWheel(std::string_view wheelName) const;
    /// Replaces the collider object "<wheel model's name>-WheelCollider" below the car with a new
    /// one sized from the wheel's mesh. Null, with an error, without a wheel model or mesh.
    WheelCollider* SetWheelComponent(int w);

    void Awake() override;
    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    void SteerHelper();
    void ApplyDrive(float accel, float footbrake);
    void CapSpeed();
    void AddDownForce();
    void TractionControl();
    float accelInput_ = 0.0f;

    static constexpr auto inspected = InspectList(
        InspectField("m_FullTorqueOverAllWheels", &CarController::m_FullTorqueOverAllWheels),
        InspectField("m_Topspeed", &CarController::m_Topspeed),
        InspectField("m_CurrentTorque", &CarController::m_CurrentTorque),
        InspectField("AccelInput", &CarController::accelInput_),
        InspectField("m_BrakeTorque", &CarController::m_BrakeTorque),
        InspectField("m_ReverseTorque", &CarController::m_ReverseTorque),
        InspectField("m_Downforce", &CarController::m_Downforce),
        InspectField("m_SlipLimit", &CarController::m_SlipLimit),
        InspectField("useCustomCenterOfMass", &CarController::useCustomCenterOfMass),
        InspectField("centerOfMassOffset", &CarController::centerOfMassOffset),
        InspectField("m_Rigidbody", &CarController::m_Rigidbody),
        InspectField("m_OldRotation", &CarController::m_OldRotation));
};

}  // namespace kv
