#pragma once
// Runs every vehicle's drivetrain and then its wheels from Bullet's pre-tick callback, once per
// physics step: suspension casts, spring and damper, wheel spin, slip, and the tyre friction
// solved over each body's wheels together on the velocity the step is about to produce.
#include "engine/physics/PhysicsWorld.h"
#include "platform/vehicle_physics.h"

#include <vector>

namespace kv {

class WheelSolver final : public EngineService {
public:
    WheelSolver();
    ~WheelSolver() override;
    static WheelSolver& Current() { return Engine::Current().Service<WheelSolver>(); }

    void Add(WheelCollider* wheel);
    void Remove(WheelCollider* wheel);
    void Add(VehicleController* vehicle);
    void Remove(VehicleController* vehicle);

    void Step(float dt);

    /// Casts and solves one body's wheels (exposed for the benchmark).
    void SolveBody(Rigidbody& body, WheelCollider* const* wheels, int count, float dt);

private:
    struct Row;
    struct Body;
    struct Contact;
    Body StartBody(Rigidbody& body, float dt);
    void ShareLoad(const Body& b, WheelCollider* const* wheels, int count);
    static btVector3 WheelTop(const Body& b, const WheelCollider& wc);
    /// What the body's ray wheels may meet, into nearRays_.
    void GatherNearRays(const Body& b, WheelCollider* const* wheels, int count);
    Contact CastWheel(const Body& b, const WheelCollider& wc, const btVector3& top, float travel, float radius);
    void AddRow(Body& b, WheelCollider& wc, float dt);
    void SolveRow(Body& b, Row& row, float dt);
    void SolveTyreAndBrake(Body& b, Row& row, float vf, float radius);
    void ApplyForces(Body& b, float dt);

    int hook_ = 0;
    std::vector<WheelCollider*> wheels_;
    std::vector<VehicleController*> vehicles_;
    struct Group {
        Rigidbody* body = nullptr;
        std::vector<WheelCollider*> wheels;
    };
    std::vector<Group> groups_;
    std::vector<Row> rows_;
    std::vector<btBroadphaseProxy*> nearRays_;
};

}  // namespace kv
