/*
 * Opens the offline play scene on a map crowded with extra destinations and cranes and gathers the
 * sprites that both radars hold. Sprites are compared by address, so a set grows only when an
 * image has an object of its own, even if two pictures look alike. The map has to be handed over
 * before the scene opens, since the markers are read from the finished scene.
 */
#include "content/world/MapBuilder.h"
#include "content/world/PlayMap.h"
#include "tests/support/GameFixture.h"

#include <set>

namespace kv {
namespace {

class RadarMarkersTest : public test::GameFixture {};

// Every marker of both radars shows the one dot drawn for the scene: a picture drawn per marker
// made a map of many destinations take seconds and a gigabyte to open.
TEST_F(RadarMarkersTest, EveryMarkerOfBothRadarsSharesOneDot) {
    std::optional<MapDescription> map = LoadFirstMap();
    ASSERT_TRUE(map);
    // Counted before the loop adds its 40 destinations and 40 cranes, which the check on the
    // markers adds back as 80.
    const std::size_t given = map->destinations.size() + map->cranes.size();
    for (int i = 0; i < 40; ++i) {
        // The extras stand 30 m apart in two rows, x running from -600 to 570.
        const float x = -600.0f + 30.0f * static_cast<float>(i);
        map->destinations.push_back({"Extra" + std::to_string(i), {{x, 0.5f, 700.0f}, 0.0f}});
        map->cranes.push_back({{x, 0.0f, 760.0f}, 0.0f});
    }
    UsePlayMap(*map);
    OpenPlay("Offline");

    std::set<const Sprite*> dots, textures;
    std::size_t markers = 0;
    for (const char* canvas : {"CanvasOffline", "CanvasOnline"}) {
        GameObject* group = At(std::string(canvas) + "/Radar/Minimap/MarkerGroup");
        ASSERT_NE(group, nullptr) << canvas;
        for (Transform* child : group->transform()->children()) {
            auto* image = child->gameObject()->GetComponent<Image>();
            ASSERT_NE(image, nullptr);
            ASSERT_NE(image->sprite(), nullptr) << child->gameObject()->name();
            dots.insert(image->sprite().get());
            ++markers;
        }
        for (const char* shown : {"Radar/Minimap/NorthIcon", "Radar/Minimap/MapArrow", "Radar/Frame"})
            textures.insert(Get<Image>(std::string(canvas) + "/" + shown)->sprite().get());
    }
    EXPECT_GE(markers, 2 * (given + 80)) << "a marker per destination and crane on each radar";
    EXPECT_EQ(dots.size(), 1u);
    EXPECT_EQ(textures.size(), 2u) << "the arrows share one picture, the frames another";
}

}  // namespace
}  // namespace kv
