// The play scene's debug overlay: F3 and the console switch it, and what it adds to the frame is
// the camera points' frusta and spheres, the GPS graph and the traffic lanes.
#include "content/scenes/PlayDebugOverlay.h"
#include "game/cameras/CinematicNode.h"
#include "game/navigation/GPSNode.h"
#include "platform/rendering.h"
#include "tests/support/GameFixture.h"

#include <cmath>

namespace kv {
namespace {

// The play scene runs for half a second before the overlay is looked up, and each test then reads
// the static list of lines of the last ticked frame.
class DebugOverlayTest : public test::GameFixture {
protected:
    void SetUp() override {
        OpenPlay("Offline");
        engine->RunFor(0.5);
        overlay_ = GameObject::Find("DebugOverlay")->GetComponent<DebugOverlay>();
        ASSERT_NE(overlay_, nullptr);
    }
    // Line kinds are told apart by exact colour alone, so two kinds drawn in one colour would be
    // counted together.
    static int CountColour(Color c) {
        int n = 0;
        for (const DebugLine& l : DebugLines::Current()) n += l.color == c;
        return n;
    }
    DebugOverlay* overlay_ = nullptr;
};

TEST_F(DebugOverlayTest, F3SwitchesTheLinesOnAndOff) {
    EXPECT_TRUE(DebugLines::Current().empty()) << "off at the start";
    RunScript("key F3\nframes 1\n");
    EXPECT_TRUE(overlay_->isShowing);
    EXPECT_FALSE(DebugLines::Current().empty());
    RunScript("key F3\nframes 1\n");
    EXPECT_FALSE(overlay_->isShowing);
    EXPECT_TRUE(DebugLines::Current().empty()) << "the last frame's lines are not drawn again";

    // The console call must work like the key. The field is read from the second entry of the
    // components, so a component placed ahead of the overlay would shift that index.
    auto out = RunScript("call DebugOverlay DebugOverlay Toggle\nframes 1\nget DebugOverlay\n");
    ASSERT_FALSE(out.empty());
    EXPECT_GT(out.back()["components"][1]["fields"]["lines"].get<int>(), 0);
}

TEST_F(DebugOverlayTest, EachCameraPointShowsItsFrustumAndSphere) {
    const auto nodes = FindObjectsOfType<CinematicNode>();
    ASSERT_FALSE(nodes.empty());
    overlay_->Show(true);
    engine->Tick();
    const int segments = 3 * CinematicNode::kCircleSegments;
    // A frustum takes twelve lines: four around the near rectangle, four around the far one and
    // four side edges.
    EXPECT_EQ(CountColour(CinematicNode::kFrustum), 12 * static_cast<int>(nodes.size()));
    EXPECT_EQ(CountColour(CinematicNode::kSphere), segments * static_cast<int>(nodes.size()));

    // The far corners lie 6 m ahead, spread by the 45-degree lens at 1.33 to 1.
    const CinematicNode* node = nodes.front();
    // Half the height is 6 * tan(22.5°) = 2.49 m and half the width 3.31 m, so a corner lies
    // sqrt(36 + 6.18 + 10.93) = 7.29 m from the node.
    const float h = 6.0f * std::tan(22.5f * 3.14159265f / 180.0f), w = h * 1.33f;
    const float reach = std::sqrt(36.0f + h * h + w * w);
    int farCorners = 0;
    for (const DebugLine& l : DebugLines::Current())
        if (l.color == CinematicNode::kFrustum)
            for (Vector3 p : {l.from, l.to}) {
                // Depth is measured in the node's own space, so its heading in the world does not
                // matter.
                Vector3 local = node->transform()->InverseTransformPoint(p);
                if (std::fabs(local.z - 6.0f) < 1e-3f && std::fabs((p - node->transform()->position()).magnitude() - reach) < 1e-2f)
                    ++farCorners;
            }
    EXPECT_EQ(farCorners, 4 * 3) << "four far corners, each on the far rectangle twice and one side edge";

    // A selected point is orange, its sphere larger.
    overlay_->Select(node->NodeIndex());
    // Selecting alone does not refill the list: the new colours are read after another frame.
    engine->Tick();
    EXPECT_EQ(CountColour(CinematicNode::kSelectedFrustum), 12);
    EXPECT_EQ(CountColour(CinematicNode::kSelectedSphere), segments);
    for (const DebugLine& l : DebugLines::Current()) {
        if (l.color == CinematicNode::kSelectedSphere) {
            EXPECT_NEAR((l.from - node->transform()->position()).magnitude(), 1.5f, 1e-3f);
        }
    }
}

TEST_F(DebugOverlayTest, TheGpsLinksAndTrafficLanesAreDrawn) {
    const auto gps = FindObjectsOfType<GPSNode>();
    ASSERT_FALSE(gps.empty());
    // A link is counted from the node that holds it, so a pair linked both ways counts twice;
    // entries without a target draw nothing.
    std::size_t links = 0;
    for (const GPSNode* n : gps)
        for (const auto& c : n->connections) links += c.targetNode ? 1 : 0;
    overlay_->Show(true);
    engine->Tick();
    // Three lines mark each node and one more each link with a target.
    EXPECT_EQ(CountColour(DebugOverlay::kGpsColor), static_cast<int>(3 * gps.size() + links));
    EXPECT_GT(CountColour(DebugOverlay::kLaneColor), 0);
}

}  // namespace
}  // namespace kv
