/*
 * Checks road building from the arithmetic up to driving on the result. The first tests call
 * RoadTool's static path functions and the Triangulator on plain points and need no scene. The
 * later ones use a fixture that places control points as scene objects, calls GenerateRoad and
 * inspects the child objects, the stored edges and the colliders. The physics checks tick the
 * engine after building and before they cast rays, and destroy their road at the end of each round
 * so that the next one is not measured against it.
 */
#include "tools/world/RoadTool.h"
#include "tools/world/Triangulator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

// For a right angle the tangent length is 8 x tan(45 degrees) = 8 m, so the curve leaves the first
// leg at z 42 and joins the second at x 8. The centre (8, 0, 42) is 8 m from both legs.
TEST(RoadPath, LShapedCornerGetsAFilletOfEightSamples) {
    std::vector<Vector3> pts{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}};
    auto s = RoadTool::SamplePolylineWithFillets(pts, 8.0f, 4);
    ASSERT_EQ(s.size(), 8u);  // first, T1, four arc points, T2, last
    EXPECT_EQ(s[1], (Vector3{0, 0, 42}));  // tangent length 8 m before the corner
    EXPECT_EQ(s[6], (Vector3{8, 0, 50}));  // and after it
    const Vector3 centre{8, 0, 42};
    for (std::size_t i = 2; i <= 5; ++i) EXPECT_NEAR((s[i] - centre).magnitude(), 8.0f, 1e-4f) << i;
    // The arc runs in order from the first leg to the second.
    for (std::size_t i = 1; i < s.size(); ++i) {
        EXPECT_GE(s[i].x, s[i - 1].x - 1e-4f) << i;
        EXPECT_GE(s[i].z, s[i - 1].z - 1e-4f) << i;
    }
}

// The 8 m tangent does not fit well into a 10 m leg, so it is cut to 45 percent of the leg, 4.5 m.
// Two corners sharing a leg then use at most 90 percent of it and cannot overlap. The arc keeps
// its 8 m circle, so the tangent points, 8.7 m from the centre, no longer lie on it.
TEST(RoadPath, ShortLegsShortenTheTangentButNotTheRadius) {
    std::vector<Vector3> pts{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    auto s = RoadTool::SamplePolylineWithFillets(pts, 8.0f, 4);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[1], (Vector3{0, 0, 5.5f}));  // 0.45 x 10 m
    EXPECT_EQ(s[6], (Vector3{4.5f, 0, 10}));
    const Vector3 centre{8, 0, 2};  // still 8 m from the corner's sides
    EXPECT_NEAR((s[3] - centre).magnitude(), 8.0f, 1e-4f);
}

// Without a turn there is nothing to round, and points must come through without extra samples.
// Coincident points are the edge case, since a leg of zero length has no direction.
TEST(RoadPath, StraightAndShortPolylinesPassThrough) {
    std::vector<Vector3> straight{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}};
    EXPECT_EQ(RoadTool::SamplePolylineWithFillets(straight, 8, 4).size(), 3u);
    std::vector<Vector3> two{{0, 0, 0}, {5, 0, 5}};
    EXPECT_EQ(RoadTool::SamplePolylineWithFillets(two, 8, 4).size(), 2u);
    std::vector<Vector3> same{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
    EXPECT_EQ(RoadTool::SamplePolylineWithFillets(same, 8, 4).size(), 3u) << "coincident points stay flat";
}

// At 5 degrees a 100 m leg may climb 8.75 m. The second point drops from 20 to 8.75 m, and the
// third is then measured from there and ends at 17.5 m. Measured from the original 20 m, it would
// look level and stay up, leaving a steep second leg.
TEST(RoadPath, InclineLimitFollowsTheLimitedPredecessor) {
    std::vector<Vector3> pts{{0, 0, 0}, {100, 20, 0}, {200, 20, 0}};
    RoadTool::ApplyInclineLimit(pts, 5.0f);
    const float perLeg = 100.0f * std::tan(5.0f * Mathf::Deg2Rad);
    EXPECT_NEAR(pts[1].y, perLeg, 1e-3f);
    EXPECT_NEAR(pts[2].y, 2 * perLeg, 1e-3f);
    EXPECT_NEAR(pts[2].y, 17.50f, 0.01f);

    std::vector<Vector3> two{{0, 0, 0}, {100, 20, 0}};
    RoadTool::ApplyInclineLimit(two, 5.0f);
    EXPECT_FLOAT_EQ(two[1].y, 20.0f) << "two samples are left alone";

    // The limit applies to the size of the slope and keeps its sign: 50 m down over 10 m becomes
    // about 0.87 m down.
    std::vector<Vector3> down{{0, 0, 0}, {10, -50, 0}, {20, -50, 0}};
    RoadTool::ApplyInclineLimit(down, 5.0f);
    EXPECT_LT(down[1].y, 0.0f);
    EXPECT_NEAR(down[1].y, -10.0f * std::tan(5.0f * Mathf::Deg2Rad), 1e-4f);
}

// Three spans of five steps and one closing point make 16 samples, so control point k sits at
// index 5k. The curve must pass through it exactly, or roads would drift off the points they were
// given.
TEST(RoadPath, CatmullRomGivesSubdivisionsPerSpanAndHitsItsPoints) {
    std::vector<Vector3> pts{{0, 0, 0}, {10, 0, 5}, {20, 0, 0}, {30, 0, 5}};
    auto s = RoadTool::SampleCatmullRomSpline(pts, 5, 1.0f);
    ASSERT_EQ(s.size(), 16u);
    EXPECT_EQ(s[0], pts[0]);
    EXPECT_EQ(s[5], pts[1]);
    EXPECT_EQ(s[10], pts[2]);
    EXPECT_EQ(s[15], pts[3]);
    // With both tangents zero, the halfway point of the curve is the plain midpoint.
    EXPECT_EQ(RoadTool::CubicHermite({0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, 0.5f), (Vector3{1, 0, 0}));
}

TEST(RoadPath, SmallHelpers) {
    EXPECT_NEAR(RoadTool::NormalizeAngle(-Mathf::PI / 2), 1.5f * Mathf::PI, 1e-5f);
    EXPECT_NEAR(RoadTool::NormalizeAngle(5 * Mathf::PI), Mathf::PI, 1e-4f);
    // The distance counts back from the second point: 2.5 of 10 leaves three quarters of the rise,
    // 7.5. A length of zero gives the first point's height instead of a division by zero.
    EXPECT_FLOAT_EQ(RoadTool::LerpAlongSegmentY({0, 0, 0}, {0, 10, 0}, 2.5f, 10.0f), 7.5f);
    EXPECT_FLOAT_EQ(RoadTool::LerpAlongSegmentY({0, 4, 0}, {0, 10, 0}, 1.0f, 0.0f), 4.0f);
    // Indices are shifted by the number of vertices already in a mesh when another part is
    // appended to it.
    EXPECT_EQ(RoadTool::OffsetTriangles({0, 1, 2}, 6), (std::vector<int>{6, 7, 8}));
}

// Taking absolute areas makes the sum independent of the winding. Two triangles that together
// cover 100 can neither overlap nor leave a gap in the square. Area() keeps the sign: positive for
// counterclockwise, negative for clockwise.
TEST(FloorTriangulation, SquareInEitherWindingGivesTwoTriangles) {
    const std::vector<Vector2> ccw{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Vector2> cw(ccw.rbegin(), ccw.rend());
    for (const auto& outline : {ccw, cw}) {
        auto tris = Triangulator(outline).Triangulate();
        ASSERT_EQ(tris.size(), 6u);
        float area = 0;
        for (std::size_t t = 0; t < tris.size(); t += 3) {
            Vector2 a = outline[static_cast<std::size_t>(tris[t])], b = outline[static_cast<std::size_t>(tris[t + 1])],
                    c = outline[static_cast<std::size_t>(tris[t + 2])];
            area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        }
        EXPECT_FLOAT_EQ(area, 100.0f);
    }
    EXPECT_FLOAT_EQ(Triangulator(ccw).Area(), 100.0f);
    EXPECT_FLOAT_EQ(Triangulator(cw).Area(), -100.0f);
}

TEST(FloorTriangulation, ConcaveOutlineAndDegenerateInput) {
    // An L-shaped yard: six corners, four triangles, none outside the outline.
    const std::vector<Vector2> L{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    auto tris = Triangulator(L).Triangulate();
    // A simple outline of n corners gives n - 2 triangles, here 4, with 3 indices each.
    EXPECT_EQ(tris.size(), 12u);
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        // The centroid stands for the triangle. One that lies past 10 in both x and y would be in
        // the notch cut out of the L.
        Vector2 c = (L[static_cast<std::size_t>(tris[t])] + L[static_cast<std::size_t>(tris[t + 1])] +
                     L[static_cast<std::size_t>(tris[t + 2])]) / 3.0f;
        EXPECT_FALSE(c.x > 10 && c.y > 10) << "a triangle covers the cut-out corner";
    }
    EXPECT_TRUE(Triangulator({{0, 0}, {1, 1}}).Triangulate().empty());
    // A bow tie crosses itself: the search gives up without looping or crashing.
    auto bow = Triangulator({{0, 0}, {10, 10}, {10, 0}, {0, 10}}).Triangulate();
    // The number of triangles is left open for such input, but no triangle may be left half
    // written.
    EXPECT_EQ(bow.size() % 3, 0u);
}

}  // namespace
}  // namespace kv

#include "content/trucks/TruckPhysics.h"
#include "platform/physics.h"
#include "platform/vehicle_physics.h"
#include "tests/support/SceneFixture.h"

namespace kv {
namespace {

class RoadBuild : public test::SceneFixture {
protected:
    // Control points start as loose objects in the scene, outside the tool. They are placed in
    // world coordinates, and toolAt can put the tool elsewhere to show that the road follows the
    // points and not the tool.
    RoadTool* MakeRoad(std::vector<Vector3> points, Vector3 toolAt = Vector3::zero) {
        auto* go = GameObject::Create("Road");
        go->transform()->SetPosition(toolAt);
        auto* tool = go->AddComponent<RoadTool>();
        for (std::size_t i = 0; i < points.size(); ++i) {
            auto* p = GameObject::Create("P" + std::to_string(i));
            p->transform()->SetPosition(points[i]);
            tool->controlPoints.push_back(p->transform());
        }
        return tool;
    }
};

// The tool starts at (50, 0, 50), away from the road, so the pivot's move to the first control
// point can be seen. The median is switched on to get all seven named pieces.
TEST_F(RoadBuild, GeneratesTheNamedPiecesAndDrivableSurface) {
    RoadTool* tool = MakeRoad({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}}, {50, 0, 50});
    tool->generateMedian = true;
    tool->GenerateRoad();
    Transform* folder = tool->transform()->Find("Mesh");
    ASSERT_NE(folder, nullptr);
    for (const char* name : {"RoadMesh", "TerrainMesh", "BackgroundLeft", "BackgroundRight", "MedianCenter",
                             "MedianLeft", "MedianRight"})
        EXPECT_NE(folder->Find(name), nullptr) << name;
    EXPECT_EQ(tool->transform()->Find("Node")->childCount(), 3) << "the control points moved under Node";
    EXPECT_FLOAT_EQ(tool->roadLength, 200.0f);
    EXPECT_EQ(tool->transform()->position(), (Vector3{0, 0, 0})) << "the pivot moved to the first control point";
    EXPECT_EQ(tool->controlPoints[2]->position(), (Vector3{0, 0, 200})) << "and nothing moved in the world";

    GameObject* road = folder->Find("RoadMesh")->gameObject();
    EXPECT_TRUE(road->CompareTag("Road"));
    EXPECT_EQ(road->layer(), LayerMask::NameToLayer("Road"));
    const Mesh& mesh = *road->GetComponent<MeshFilter>()->sharedMesh();
    EXPECT_EQ(mesh.name, "RoadWithDirt");
    EXPECT_EQ(mesh.subMeshCount(), 2);
    // The two 100 m stretches are built in 20 m pieces: 11 cross-sections, 10 quads of road.
    EXPECT_EQ(mesh.vertexCount(), 11 * 6);
    // Submesh 1 holds the paved part: 10 quads of two triangles. The renderer needs one material
    // for each of the two submeshes.
    EXPECT_EQ(mesh.GetTriangles(1).size(), 10u * 2 * 3);
    for (const Vector3& n : mesh.normals()) EXPECT_GT(n.y, 0.9f) << "the surfaces face up";
    auto* renderer = road->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_EQ(renderer->sharedMaterials().size(), 2u);

    // The collider is real: a ray from above lands on the raised surface.
    engine->Tick();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 10, 80}, Vector3::down, hit, 50.0f));
    EXPECT_NEAR(hit.point.y, 0.25f, 1e-3f);
}

TEST_F(RoadBuild, AClimbingRoadIsLevelAcrossAndAsWideAsOnTheFlat) {
    // 5 degrees up along +z, then along +x: a cross-section that took the climb into its side
    // would tilt sideways by the incline and narrow the road.
    const float rise = std::tan(5.0f * Mathf::Deg2Rad) * 100.0f;
    // Two headings at right angles, so an error that shows along one axis alone is caught too.
    for (Vector3 end : {Vector3{0, rise, 100}, Vector3{100, rise, 0}}) {
        RoadTool* tool = MakeRoad({{0, 0, 0}, end});
        // Kept above the 5 degree climb so that the incline limit has no cause to flatten it.
        tool->maxIncline = 10.0f;
        tool->GenerateRoad();
        engine->Tick();
        // The cross product with up is horizontal whatever the climb, which makes it the true
        // sideways direction to measure along.
        const Vector3 along = end.normalized(), across = Vector3::Cross(Vector3::up, along).normalized();
        RaycastHit left, right;
        const Vector3 mid = end * 0.5f + Vector3::up * 20.0f;
        ASSERT_TRUE(Physics::Raycast(mid - across * 2.0f, Vector3::down, left, 50.0f));
        ASSERT_TRUE(Physics::Raycast(mid + across * 2.0f, Vector3::down, right, 50.0f));
        EXPECT_NEAR(left.point.y, right.point.y, 1e-3f) << "banked towards one side, heading " << along;
        EXPECT_NEAR(Vector3::Dot(left.normal, across), 0.0f, 1e-4f);
        const auto& edge = tool->terrainOuterRight;
        ASSERT_FALSE(edge.empty());
        Vector3 flatOffset = edge[0] - Vector3::zero;
        // Height is taken out, so the width is compared as seen from above.
        flatOffset.y = 0;
        EXPECT_NEAR(flatOffset.magnitude(), 155.0f, 0.01f) << "the side reaches as far as on the flat";
        Object::DestroyImmediate(tool->gameObject());
    }
}

// Drives an unsteered truck at full throttle and looks for two signs of an uneven surface: wheels
// that lose contact and a heading that drifts.
TEST_F(RoadBuild, ATruckOnALongStraightHoldsItsHeadingWithItsWheelsOnTheRoad) {
    // Two control points a long way apart: the mud track (flat, narrow, its lane crossing the
    // stretch's diagonal) and the hill road's climb.
    struct Case {
        const char* name;
        float slope, width, lane, start;  // degrees, m, m right of the centre, m along
    };
    for (Case c : {Case{"flat 6 m road", 0.0f, 6.0f, -1.5f, 420.0f}, Case{"5 degree climb", 5.0f, 7.0f, -2.5f, 20.0f}}) {
        const float grade = std::tan(c.slope * Mathf::Deg2Rad);
        RoadTool* tool = MakeRoad({{0, 0, 0}, {0, grade * 800.0f, 800}});
        tool->roadWidth = c.width;
        tool->GenerateRoad();
        auto* truck = GameObject::Create("Truck");
        // Starts 0.3 m above the road and pitched to the slope, so that all wheels come down
        // together.
        truck->transform()->SetPositionAndRotation({c.lane, grade * c.start + 0.3f, c.start}, Quaternion::Euler(-c.slope, 0, 0));
        VehicleController* v = AddTruckPhysics(truck);
        // Lets the truck settle on its suspension first; the drop would otherwise count as
        // airborne wheels.
        engine->RunFor(1.0);
        v->throttleInput = 1.0f;
        int airborne = 0;
        float worstYaw = 0;
        for (int frame = 0; frame < 15 * 60; ++frame) {
            engine->Tick();
            // Counts one for each wheel in each tick, so a single wheel lifting once is enough to
            // fail.
            for (WheelCollider* w : v->wheels)
                if (!w->isGrounded()) ++airborne;
            Vector3 f = v->rigidbody()->rotation() * Vector3::forward;
            worstYaw = std::max(worstYaw, std::fabs(std::atan2(f.x, f.z)) * Mathf::Rad2Deg);
        }
        EXPECT_EQ(airborne, 0) << c.name << ": wheel-frames off the road";
        EXPECT_LT(worstYaw, 0.5f) << c.name << ": degrees off its heading with no steering";
        // Proves that the truck really drove. One that stood still would pass the other two
        // checks.
        EXPECT_GT(v->rigidbody()->position().z, c.start + 150.0f) << c.name;
        Object::DestroyImmediate(truck);
        Object::DestroyImmediate(tool->gameObject());
        engine->Tick();
    }
}

// Five pieces have six cross-sections. The left side reaches 157 m and the right 155 m, so swapped
// sides would show up as well as wrong widths.
TEST_F(RoadBuild, TerrainEdgesLieAtTheirWidths) {
    RoadTool* tool = MakeRoad({{0, 0, 0}, {0, 0, 100}});
    tool->GenerateRoad();
    ASSERT_EQ(tool->terrainOuterLeft.size(), 6u) << "100 m in 20 m pieces";
    // Heading +z, the right-hand side is +x.
    EXPECT_FLOAT_EQ(tool->terrainOuterLeft[0].x, -157.0f);
    EXPECT_FLOAT_EQ(tool->terrainOuterRight[0].x, 155.0f);
}

// The road is generated twice, because pieces left over from the first run would double the count
// of four.
TEST_F(RoadBuild, RegeneratingReplacesAndClearingRemovesEverything) {
    RoadTool* tool = MakeRoad({{0, 0, 0}, {30, 0, 40}});
    tool->GenerateRoad();
    tool->GenerateRoad();
    Transform* folder = tool->transform()->Find("Mesh");
    EXPECT_EQ(folder->childCount(), 4) << "road, terrain and two backgrounds, once";
    // Clearing also takes away the control points, under Node as well as in the list, while both
    // folders stay. New points are needed before the tool can build again.
    tool->ClearMesh();
    EXPECT_EQ(folder->childCount(), 0);
    EXPECT_EQ(tool->transform()->Find("Node")->childCount(), 0);
    EXPECT_TRUE(tool->controlPoints.empty());

    RoadTool* lone = MakeRoad({{5, 0, 5}});
    lone->GenerateRoad();
    // The call gives up before it creates the Mesh and Node folders, so an unfinished road leaves
    // no empty objects behind.
    EXPECT_EQ(lone->transform()->childCount(), 0) << "one control point builds nothing";
}

}  // namespace
}  // namespace kv
