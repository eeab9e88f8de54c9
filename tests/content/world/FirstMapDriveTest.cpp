// The first truck on the first map's road: the whole chain from the throttle to the tyres on the
// road mesh the map builder made.
#include "game/vehicle/GameInput.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "tests/support/GameFixture.h"

#include <algorithm>

namespace kv {
namespace {

class FirstMapDrive : public test::GameFixture {};

TEST_F(FirstMapDrive, TheFirstTruckDrivesFiveHundredMetresAlongTheRoadAndStaysOnIt) {
    OpenPlay("Offline");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    const Vector3 start = truck->transform()->position();
    // The throttle is set directly, without a key or pedal, and stays full for the whole drive.
    GameInput::accelAmount = 1.0f;

    // The road is driven along +x, so y shows falls and bounces and z shows sideways drift. These
    // are sampled once a second, after each run, not on every frame.
    float lowest = start.y, highest = start.y, widest = 0;
    bool leftTheRoad = false;
    for (int second = 0; second < 120; ++second) {
        engine->RunFor(1.0);
        Vector3 p = truck->transform()->position();
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        widest = std::max(widest, std::abs(p.z - start.z));
        // The ray starts 3 m above the truck's position and reaches 7 m below it. It looks at the
        // Road layer alone, so terrain counts as a miss. A miss or a hit without the Road tag sets
        // the flag for good, so one bad sample fails the test.
        RaycastHit hit;
        // Whatever is under the truck's middle must be the road, not terrain or nothing.
        if (!Physics::Raycast(p + Vector3{0, 3, 0}, Vector3::down, hit, 10.0f, LayerMask::GetMask({"Road"})) ||
            !hit.collider->gameObject()->CompareTag("Road"))
            leftTheRoad = true;
        // The loop stops as soon as the distance is covered and records the time. Since second
        // counts from zero, a finish in the first pass is recorded as 1. If the truck is too slow,
        // the loop runs out and the distance check below fails.
        if (p.x - start.x >= 500.0f) {
            RecordProperty("seconds", second + 1);
            break;
        }
    }
    const Vector3 end = truck->transform()->position();
    EXPECT_GE(end.x - start.x, 500.0f) << "the truck did not cover 500 m in two minutes";
    EXPECT_FALSE(leftTheRoad);
    // The lower limit is a fixed world height, while the upper one is measured from where the
    // truck started.
    EXPECT_GT(lowest, -0.5f) << "fell through the road mesh";
    EXPECT_LT(highest, start.y + 1.5f) << "bounced off a mesh joint";
    EXPECT_LT(widest, 3.0f) << "drifted across the road";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(FirstMapDrive, TheEngineLoopRisesWithTheRevsAndTheThrottle) {
    OpenPlay("Offline");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    auto* source = truck->transform()->Find("Audio")->gameObject()->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    // One second without throttle gives the idle pitch and volume that the later readings are
    // compared with. Only the rise is checked, so the idle sound can be retuned without breaking
    // the test.
    engine->RunFor(1.0);
    const float idlePitch = source->pitch(), idleVolume = source->volume();
    EXPECT_TRUE(source->isPlaying()) << "the engine runs from the start";
    GameInput::accelAmount = 1.0f;
    engine->RunFor(4.0);
    EXPECT_GT(source->pitch(), idlePitch + 0.1f);
    EXPECT_GT(source->volume(), idleVolume + 0.3f);
}

}  // namespace
}  // namespace kv

#include "platform/rendering.h"
#include "platform/vehicle_physics.h"

namespace kv {
namespace {

// Where a world point lands in the camera's clip cube: inside when x, y and z are all in -1..1.
Vector3 ToClip(const Camera& camera, Vector3 world) {
    // The point goes from world to camera space and then through the projection. Its w of 1 makes
    // the matrices' translation apply to it.
    Vector4 clip = camera.projectionMatrix() * (camera.worldToCameraMatrix() * Vector4(world.x, world.y, world.z, 1.0f));
    // A point behind the camera has a w of zero or less, and dividing by a negative w could make
    // it look inside: x = 1 with w = -2 gives -0.5. Its z is therefore set to 2, outside the cube
    // whatever x and y say.
    return {clip.x / clip.w, clip.y / clip.w, clip.w > 0 ? clip.z / clip.w : 2.0f};
}

TEST_F(FirstMapDrive, TheChaseViewKeepsTheWholeTruckInThePictureOnEveryFrameOfFiveHundredMetres) {
    OpenPlay("Offline");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    // The truck as the picture must hold it: its outline box, cab roof to bumpers, and the foot of
    // every tyre.
    auto* outline = truck->GetComponent<BoxCollider>();
    ASSERT_NE(outline, nullptr);
    auto wheels = truck->GetComponentsInChildren<WheelCollider>();
    ASSERT_GE(wheels.size(), 4u);
    // The points are worked out anew on each call, because the truck and its wheels move between
    // frames.
    auto points = [&] {
        std::vector<Vector3> out;
        Vector3 e = outline->size() * 0.5f;
        // The three bits of corner pick the sign on each axis, which gives all eight corners.
        // Corner 5, binary 101, is +x, -y, +z.
        for (int corner = 0; corner < 8; ++corner)
            out.push_back(truck->transform()->TransformPoint(
                outline->center() + Vector3(corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z)));
        for (WheelCollider* wheel : wheels) {
            Vector3 at;
            Quaternion turn;
            wheel->GetWorldPose(at, turn);
            // The wheel's pose gives its centre, so one radius down along the truck's own up axis
            // is the foot of the tyre, on slopes too.
            out.push_back(at - truck->transform()->up() * wheel->radius);
        }
        return out;
    };
    const Vector3 start = truck->transform()->position();
    GameInput::accelAmount = 1.0f;

    int frames = 0, outside = 0;
    float worst = 0;
    // The drive ends at 500 m or after 7200 frames, which is two minutes at 60 frames a second.
    for (; frames < 120 * 60 && truck->transform()->position().x - start.x < 500.0f; ++frames) {
        engine->Tick();
        // The largest clip coordinate of any point in this frame, by size. Above 1, at least one
        // point is out of the picture.
        float reach = 0;
        for (Vector3 p : points()) {
            Vector3 clip = ToClip(*camera, p);
            reach = std::max({reach, std::abs(clip.x), std::abs(clip.y), std::abs(clip.z)});
        }
        worst = std::max(worst, reach);
        if (reach > 1.0f) ++outside;
    }
    RecordProperty("frames", frames);
    RecordProperty("worstClip", std::to_string(worst));
    EXPECT_GE(truck->transform()->position().x - start.x, 500.0f) << "after " << frames << " frames";
    EXPECT_EQ(outside, 0) << "frames with part of the truck out of the picture; the farthest reached " << worst;
}

}  // namespace
}  // namespace kv
