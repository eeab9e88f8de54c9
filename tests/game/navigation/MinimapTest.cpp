// The radar's placement rules: markers by direction and clamped distance, the heading-up turn,
// the single manager, and the labels that face the camera.
#include "content/ui/UiFactory.h"
#include "game/navigation/CameraMinimap.h"
#include "game/navigation/MinimapManager.h"
#include "game/navigation/MinimapMarker.h"
#include "game/navigation/NorthIcon.h"
#include "game/navigation/UIBillboard.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

// Each test builds its own scene by hand, ticks the engine and compares the resulting transforms
// with numbers worked out in advance. The two helpers work in order: MakeRadar builds the panel
// and stores its marker group in the shared field, and Mark then hangs markers on that group, so
// Mark needs an earlier MakeRadar call. Placement happens during a tick, so the tests move objects
// first, tick, and read afterwards. The camera, north icon and billboard tests build their own
// objects and don't use the helpers.
class Minimap : public SceneFixture {
protected:
    // A radar whose inner map is 300 x 200 units: its radius is 100.
    MinimapManager* MakeRadar(GameObject* truck) {
        auto* canvas = ui::MakeCanvas("Canvas", 0);
        auto* radar = ui::MakeBox("Minimap", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {300, 300});
        ui::MakeBox("InnerMap", radar->transform(), {0.5f, 0.5f}, {0, 0}, {300, 200});
        ui::MakeBox("MapArrow", radar->transform(), {0.5f, 0.5f}, {0, 0}, {30, 30});
        markers = ui::MakeStretch("MarkerGroup", radar->transform());
        // The manager is added after the child boxes because its radius is already set when
        // AddComponent returns; a test reads it before the first tick.
        auto* manager = radar->AddComponent<MinimapManager>();
        manager->Player = truck;
        return manager;
    }
    MinimapMarker* Mark(Vector3 at, float size = 20) {
        auto* object = GameObject::Create("Thing");
        object->transform()->SetPosition(at);
        auto* go = ui::MakeBox("Marker", markers->transform(), {0.5f, 0.5f}, {0, 0}, {size, size});
        // The image starts disabled, so an enabled image after a tick proves that the radar placed
        // the marker and switched it on.
        ui::AddImage(go, Color::white, false)->SetEnabled(false);
        auto* marker = go->AddComponent<MinimapMarker>();
        marker->target = object->transform();
        marker->markerSize = size;
        return marker;
    }
    GameObject* markers = nullptr;
};

TEST_F(Minimap, MarkersSitByDirectionAndClampedDistanceAndThePanelTurnsWithTheHeading) {
    auto* truck = GameObject::Create("Truck");
    truck->transform()->SetPosition({100, 0, 50});
    MinimapManager* radar = MakeRadar(truck);
    EXPECT_FLOAT_EQ(radar->innerMapRadius, 100.0f);
    struct Case {
        Vector3 offset;
        Vector3 expected;
    };
    // With radius 100 and size 20 the rim lies at 100 - 10 = 90 units, and 10 m reaches it. The
    // offset (-3, -4) is 5 m long, so the marker sits at 45 times (-0.6, -0.8), which is (-27,
    // -36). World z becomes panel y.
    const Case cases[] = {
        {{25, 0, 0}, {90, 0, 0}},         // beyond 10 m due east: on the rim, inset by half its size
        {{0, 7, 0}, {0, 0, 0}},           // at the truck (height does not count): the centre
        {{0, 0, 5}, {45, 0, 0}},          // 5 m north: half way out, pointing up
        {{-3, 0, -4}, {-27, -36, 0}},     // 5 m south-west
        {{-300, 0, 400}, {-54, 72, 0}},   // far north-west: on the rim
    };
    std::vector<MinimapMarker*> placed;
    for (const Case& c : cases) placed.push_back(Mark(truck->transform()->position() + c.offset));
    engine->Tick();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        Vector3 at = placed[i]->localPosition();
        Vector3 want = cases[i].expected;
        if (i == 2) want = {0, 45, 0};
        EXPECT_LT(Vector3::Distance(at, want), 1e-3f) << i << ": " << at;
        EXPECT_TRUE(placed[i]->GetComponent<Image>()->enabled()) << "every marker is shown";
    }
    // The 9 m of height must drop out: 3 and 4 give 5, while counting the height would give about
    // 10.3.
    EXPECT_FLOAT_EQ(radar->distanceToPlayer(truck->transform()->position() + Vector3(3, 9, 4)), 5.0f);

    // Heading east turns the panel by +90 degrees about z, which brings its right side to the top.
    // The arrow is a child of the panel, so its world rotation is checked to show that it doesn't
    // turn along.
    truck->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    engine->Tick();
    EXPECT_LT(Quaternion::Angle(radar->transform()->localRotation(), Quaternion::Euler(0, 0, 90)), 0.01f);
    EXPECT_LT(Quaternion::Angle(radar->mapArrow->transform()->rotation(), Quaternion::identity), 0.01f);
    // What the interface draws: the marker due east of a truck heading east sits straight up.
    auto centre = [](const RectTransform& r) {
        // The four corners are averaged, which gives the centre whatever the rotation of the box.
        Vector2 sum;
        for (Vector2 c : r.ScreenCorners()) sum += c;
        return sum * 0.25f;
    };
    Vector2 disc = centre(*radar->mapRect), mark = centre(*placed[0]->GetComponent<RectTransform>());
    EXPECT_NEAR(mark.x, disc.x, 0.5f);
    EXPECT_NEAR(mark.y, disc.y + 90.0f, 0.5f);
}

TEST_F(Minimap, TwoManagersInASceneLogAnErrorAndNoMarkerIsPlaced) {
    auto* truck = GameObject::Create("Truck");
    MinimapManager* first = MakeRadar(truck);
    MinimapMarker* marker = Mark({25, 0, 0});
    MakeRadar(truck);
    engine->Tick();
    EXPECT_EQ(MinimapManager::Instance(), nullptr);
    EXPECT_TRUE(Logged("You have more than one MinimapManager in the scene."));
    // A single manager would have put this marker on the rim at (90, 0, 0), so zero shows that it
    // was never moved.
    EXPECT_EQ(marker->localPosition(), Vector3::zero);
    EXPECT_FALSE(marker->GetComponent<Image>()->enabled());
    (void)first;
}

TEST_F(Minimap, TheMinimapCameraRidesAboveAndBehindTheTruckAlongItsHeading) {
    auto* truck = GameObject::Create("Truck");
    truck->transform()->SetPositionAndRotation({10, 2, 10}, Quaternion::Euler(0, 90, 0));
    auto* minimap = GameObject::Create("MinimapCamera")->AddComponent<CameraMinimap>();
    engine->Tick();
    EXPECT_EQ(minimap->transform()->position(), Vector3::zero) << "no truck: it stays";
    minimap->Player = truck;
    engine->Tick();
    // At yaw 90 forward is +x, so 15 m behind is 10 - 15 = -5, 30 m above is 2 + 30 = 32, and z
    // stays 10.
    EXPECT_LT(Vector3::Distance(minimap->transform()->position(), {-5, 32, 10}), 1e-3f);
    EXPECT_LT(Quaternion::Angle(minimap->transform()->rotation(), Quaternion::Euler(55, 90, 0)), 0.01f);
}

TEST_F(Minimap, TheNorthIconStaysUprightAndABillboardFiftyMetresAwayHasScaleHalf) {
    auto* canvas = ui::MakeCanvas("Canvas", 0);
    auto* panel = ui::MakeBox("Panel", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {300, 300});
    auto* icon = ui::MakeBox("North", panel->transform(), {0.5f, 1}, {0, -20}, {40, 40});
    icon->AddComponent<NorthIcon>();
    engine->Tick();
    panel->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 70));
    // Several frames show that the correction doesn't add up: turning back by another 70 degrees
    // each frame would pass the first check and fail the second.
    for (int frame = 0; frame < 3; ++frame) {
        engine->Tick();
        EXPECT_LT(Quaternion::Angle(icon->transform()->rotation(), Quaternion::identity), 0.01f) << "frame " << frame;
    }

    auto* cameraObject = GameObject::Create("Camera");
    // The billboard is handed no camera; the tag marks this one as the main camera.
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>();
    cameraObject->transform()->SetRotation(Quaternion::Euler(10, 30, 0));
    auto* label = GameObject::Create("Label");
    label->transform()->SetPosition(cameraObject->transform()->forward() * 50.0f);
    auto* billboard = label->AddComponent<UIBillboard>();
    billboard->scaleWithDistance = true;
    engine->Tick();
    EXPECT_NEAR(label->transform()->localScale().x, 0.5f, 1e-4f);
    // The label copies the camera's rotation, pitch included, instead of turning towards the
    // camera's position.
    EXPECT_LT(Quaternion::Angle(label->transform()->rotation(), cameraObject->transform()->rotation()), 0.01f);
}

}  // namespace
}  // namespace kv::test
