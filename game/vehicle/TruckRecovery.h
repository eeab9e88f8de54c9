#pragma once
// A way back from every mishap. One placement sets a truck down at rest on the ground: on the
// surface under a point, at the height its springs hold it, with the given heading, pitched and
// rolled as the ground lies, not moving. The teleport, the "Reset truck" button and the
// automatic recovery all use it. The component on the player's truck also watches the truck and
// its walking driver: below the ground, beyond the map's edge or falling out of the world, they
// are put back on the nearest lane by themselves, with a line in the log; so is a truck that lies
// still on its side or its roof, which no pedal can get back on its wheels.
#include "platform/engine.h"

#include <optional>
#include <string>

namespace kv {

class NetworkView;
class Rigidbody;
class VehicleController;

/// A spot on a lane: where and which way the lane runs there.
struct LanePose {
    Vector3 position;
    float yaw = 0.0f;  ///< degrees, along the lane's driving direction
};

class TruckRecovery : public Component {
public:
    float checkInterval = 0.5f;  ///< s between two looks at the truck and the driver
    float edgeMargin = 30.0f;    ///< m beyond the ground's edge that still counts as on the map
    float fallDepth = 25.0f;     ///< m below the lowest ground: out of the world
    float probeHeight = 40.0f;   ///< m above a point from which the ground under it is sought
    float overturnedSeconds = 5.0f;  ///< s a truck lies still on its side or roof before it is righted
    Ref<GameObject> Driver;      ///< the truck's driver, watched while it walks
    int recoveries = 0;          ///< how often the truck or the driver was brought back

    /// Sets `object` down at rest on the ground under `position`, facing `yaw` (degrees). A truck
    /// stands on its wheels at their resting compression, its pitch and roll those of the ground
    /// under them; anything else stands with its origin on the ground. False (and the object
    /// untouched) when there is no ground under the point.
    static bool PlaceAtRest(GameObject* object, const Vector3& position, float yaw);
    /// The point of the nearest lane, its heading along the lane; none without lanes.
    static std::optional<LanePose> NearestLane(const Vector3& from);
    /// The ground's height under `position` (from `above` metres over it), or none.
    static std::optional<float> GroundHeight(const Vector3& position, float above, const Rigidbody* ignore = nullptr);

    /// The "Reset truck" button: the truck back on the nearest lane, at rest. Only the owner's
    /// copy moves; false when it cannot (no lane, no ground, another player's truck).
    bool ResetToRoad();
    /// The same, for the button (the result is logged).
    void TombolReset();
    /// Why `position` is out of the world ("below the ground", ...), or none while it is fine.
    std::optional<std::string> OutOfWorld(const Vector3& position, const Rigidbody* ignore = nullptr);

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    bool Owned() const;
    void Look();
    bool BringBack(GameObject* object, const char* what, const std::string& why);
    bool LiesOverturned(const Rigidbody* body) const;
    void LearnWorld();

    Ref<NetworkView> networkView_;
    float sinceLook_ = 0.0f;
    float overturnedFor_ = 0.0f;  // s the truck has lain still on its side or roof
    bool worldKnown_ = false;
    Bounds ground_;  // what the roads and the terrain cover
};

}  // namespace kv
