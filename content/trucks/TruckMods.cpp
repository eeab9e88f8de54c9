#include "content/shapes/MeshShapes.h"
#include "content/trucks/TruckModel.h"
#include "game/lights/MatrixLightController.h"

#include <string>

namespace kv {

namespace {

// Slots of every variant mesh: paint, dark trim, chrome, lamp glass.
enum ModSlot { kPaint, kModTrim, kModChrome, kLight, kModSlots };

class Variants {
public:
    Variants(Transform* mods, const TruckMaterials& m) : mods_(mods), m_(m) {}
    /// The variant "category_index", made of what `shape` puts in the kit.
    template <class Shape>
    void Add(const char* category, int index, Shape shape) {
        MeshKit kit(kModSlots);
        shape(kit);
        std::string name = std::string(category) + "_" + std::to_string(index);
        AddMeshObject(name, mods_, kit.Bake(name), {m_.body, m_.trim, m_.chrome, m_.strobe});
    }

private:
    Transform* mods_;
    const TruckMaterials& m_;
};

constexpr int kVariants = 3;
constexpr int kRunningBar = 2;     // the RoofLightBar variant that runs
constexpr int kRunningLamps = 9;
constexpr int kPolice = 2;         // the Strobo1 and Strobo2 variant with police lights

// The running bar's lamps "Lamp1" .. "Lamp9" above its base, dark amber until lit.
void AddRunningLamps(Transform* bar, const TruckMaterials& m, const TruckFrame& f) {
    if (!bar) return;
    auto amber = std::make_shared<Material>(*m.strobe);
    amber->name = "LightBarLamp";
    amber->SetColor({0.30f, 0.17f, 0.02f, 1});
    amber->SetColor("_EmissionColor", {1.0f, 0.62f, 0.05f, 1});
    auto lens = Mesh::CreateBox({0.18f, 0.12f, 0.06f});
    auto* controller = bar->gameObject()->AddComponent<MatrixLightController>();
    for (int l = 0; l < kRunningLamps; ++l) {
        const float x = 0.25f * (static_cast<float>(l) - 0.5f * static_cast<float>(kRunningLamps - 1));
        auto* lamp = AddMeshObject("Lamp" + std::to_string(l + 1), bar, lens, {amber}, {x, f.cabTop + 0.15f, f.cabFront - 0.2f});
        controller->lights.push_back(lamp->GetComponent<Renderer>());
    }
}

}  // namespace

void BuildTruckMods(Transform* mods, const TruckStyle& style, const TruckMaterials& m, const TruckFrame& f) {
    Variants v(mods, m);
    const float cargoFront = f.cabBack - 0.15f;
    const float cargoMid = (cargoFront + f.rear) * 0.5f;
    const float cargoLength = cargoFront - f.rear;
    const float rearAxle = -1.65f;  // the single rear axle of a two-axle truck
    for (int i = 0; i < kVariants; ++i) {
        const float k = static_cast<float>(i);
        // Loads and covers on the cargo area: crates, a tarpaulin, a stack of pipes.
        v.Add("CargoBody", i, [&](MeshKit& kit) {
            if (i == 0)
                for (int c = 0; c < 3; ++c) kit.AddBox(kModTrim, {0, f.cargoTop + 0.3f, f.rear + 0.8f + 1.2f * static_cast<float>(c)}, {1.8f, 0.6f, 1.0f});
            if (i == 1) kit.AddBox(kPaint, {0, f.cargoTop + 0.25f, cargoMid}, {2.3f, 0.5f, cargoLength - 0.3f});
            if (i == 2)
                for (int p = 0; p < 5; ++p)
                    kit.AddCylinder(kModChrome, {-0.8f + 0.4f * static_cast<float>(p), f.cargoTop + 0.2f, cargoMid}, 0.18f,
                                    cargoLength - 0.6f, {0, 90, 0}, 10);
        });
        // Exhaust stacks behind the cab: one, two, or one tall with a rain cap.
        v.Add("Exhaust", i, [&](MeshKit& kit) {
            float height = 1.6f + 0.5f * k;
            for (float side : {1.0f, -1.0f}) {
                if (side < 0 && i != 1) continue;
                kit.AddCylinder(kModChrome, {side * 1.05f, 2.0f + height * 0.5f - 0.6f, f.cabBack - 0.12f}, 0.08f, height, {0, 0, 90}, 10);
                if (i == 2) kit.AddBox(kModTrim, {side * 1.05f, 2.0f + height - 0.55f, f.cabBack - 0.12f}, {0.2f, 0.03f, 0.2f});
            }
        });
        // Front bumpers: the stock one, a chrome bull bar, a low spoiler.
        v.Add("FrontBumper", i, [&](MeshKit& kit) {
            if (i == 0) kit.AddBox(kModTrim, {0, 0.75f, f.front + 0.1f}, {2.4f, 0.35f, 0.2f});
            if (i == 1) {
                kit.AddBox(kModChrome, {0, 0.75f, f.front + 0.15f}, {2.5f, 0.3f, 0.25f});
                for (float x : {-0.9f, -0.3f, 0.3f, 0.9f}) kit.AddBox(kModChrome, {x, 1.2f, f.front + 0.25f}, {0.08f, 0.7f, 0.08f});
                kit.AddBox(kModChrome, {0, 1.55f, f.front + 0.25f}, {2.0f, 0.08f, 0.08f});
            }
            if (i == 2) kit.AddBox(kPaint, {0, 0.65f, f.front + 0.12f}, {2.45f, 0.45f, 0.3f}, {-12, 0, 0});
        });
        // Light bars on the front bumper: three, five or seven lamps.
        v.Add("FrontLightBar", i, [&](MeshKit& kit) {
            int lamps = 3 + 2 * i;
            kit.AddBox(kModTrim, {0, 1.02f, f.front + 0.22f}, {0.32f * static_cast<float>(lamps), 0.06f, 0.06f});
            for (int l = 0; l < lamps; ++l)
                kit.AddBox(kLight, {0.32f * (static_cast<float>(l) - 0.5f * static_cast<float>(lamps - 1)), 1.12f, f.front + 0.24f},
                           {0.22f, 0.14f, 0.06f});
        });
        // Ladders up the back of the cab, left and right: two, three or four rungs.
        for (float side : {-1.0f, 1.0f}) {
            v.Add(side < 0 ? "LadderLeft" : "LadderRight", i, [&](MeshKit& kit) {
                int rungs = 2 + i;
                float x = side * 1.0f;
                float top = 1.3f + 0.35f * static_cast<float>(rungs);
                for (float dx : {-0.15f, 0.15f}) kit.AddBox(kModChrome, {x + dx, (1.2f + top) * 0.5f, f.cabBack - 0.08f}, {0.04f, top - 1.2f, 0.04f});
                for (int r = 0; r < rungs; ++r)
                    kit.AddBox(kModChrome, {x, 1.45f + 0.35f * static_cast<float>(r), f.cabBack - 0.08f}, {0.3f, 0.03f, 0.03f});
            });
        }
        // Mirrors: the stock arms, big square mirrors, round ones.
        v.Add("Mirror", i, [&](MeshKit& kit) {
            for (float side : {-1.0f, 1.0f}) {
                kit.AddBox(kModTrim, {side * 1.35f, 2.55f, f.cabFront - 0.15f}, {0.3f, 0.04f, 0.04f});
                if (i == 0) kit.AddBox(kModTrim, {side * 1.5f, 2.5f, f.cabFront - 0.15f}, {0.05f, 0.45f, 0.25f});
                if (i == 1) kit.AddBox(kModChrome, {side * 1.52f, 2.45f, f.cabFront - 0.15f}, {0.06f, 0.75f, 0.35f});
                if (i == 2) kit.AddCylinder(kPaint, {side * 1.52f, 2.5f, f.cabFront - 0.15f}, 0.2f, 0.06f, Vector3::zero, 14);
            }
        });
        // Mud flaps behind the rear wheels: plain, long, or with a chrome weight bar.
        v.Add("Mudflap", i, [&](MeshKit& kit) {
            float behind = (style.tandem ? -2.3f : rearAxle) - 0.7f;
            for (float side : {-1.0f, 1.0f}) {
                kit.AddBox(i == 1 ? kPaint : kModTrim, {side * 1.0f, 0.55f - 0.1f * k, behind}, {0.5f, 0.6f + 0.2f * k, 0.02f});
                if (i == 2) kit.AddBox(kModChrome, {side * 1.0f, 0.3f, behind - 0.02f}, {0.5f, 0.05f, 0.03f});
            }
        });
        // Rear bumpers: the stock bar, a chrome one, one with extra lamps.
        v.Add("RearBumper", i, [&](MeshKit& kit) {
            kit.AddBox(i == 1 ? kModChrome : kModTrim, {0, 0.7f, f.rear - 0.15f}, {2.4f, 0.2f + 0.05f * k, 0.15f});
            if (i == 2)
                for (float x : {-0.8f, -0.4f, 0.4f, 0.8f}) kit.AddBox(kLight, {x, 0.7f, f.rear - 0.24f}, {0.12f, 0.1f, 0.04f});
        });
        // Roof bars: a tube with air horns, a double tube, a bar with spot lamps.
        v.Add("RoofBar", i, [&](MeshKit& kit) {
            kit.AddCylinder(kModChrome, {0, f.cabTop + 0.15f, f.cabFront - 0.4f}, 0.04f, 2.2f, Vector3::zero, 8);
            for (float side : {-1.0f, 1.0f}) kit.AddBox(kModChrome, {side * 1.05f, f.cabTop + 0.07f, f.cabFront - 0.4f}, {0.04f, 0.16f, 0.04f});
            if (i == 0)
                for (float x : {-0.3f, 0.0f, 0.3f}) kit.AddCylinder(kModChrome, {x, f.cabTop + 0.2f, f.cabFront - 0.6f}, 0.05f, 0.5f, {0, 90, 0}, 8);
            if (i == 1) kit.AddCylinder(kModChrome, {0, f.cabTop + 0.3f, f.cabFront - 0.4f}, 0.04f, 2.2f, Vector3::zero, 8);
            if (i == 2)
                for (float x : {-0.7f, -0.25f, 0.25f, 0.7f}) kit.AddBox(kLight, {x, f.cabTop + 0.25f, f.cabFront - 0.35f}, {0.2f, 0.15f, 0.06f});
        });
        // Roof caps: a low deflector, a tall one reaching the box, a sleeper pod.
        v.Add("RoofCap", i, [&](MeshKit& kit) {
            float height = 0.3f + 0.35f * k;
            std::vector<Vector2> profile{{f.cabBack, f.cabTop}, {f.cabFront - 0.5f, f.cabTop}, {f.cabBack + 0.3f, f.cabTop + height}, {f.cabBack, f.cabTop + height}};
            if (i == 2) profile = {{f.cabBack, f.cabTop}, {f.cabFront - 0.2f, f.cabTop}, {f.cabFront - 0.4f, f.cabTop + 0.5f}, {f.cabBack, f.cabTop + 0.55f}};
            kit.Add(kPaint, CreateExtrusion(profile, 2.3f), Vector3::zero);
        });
        // Roof light bars along the cab's front edge: four or six lamps, or the running-light
        // bar of nine lamps, each its own object, lit one after another.
        v.Add("RoofLightBar", i, [&](MeshKit& kit) {
            int lamps = i == kRunningBar ? kRunningLamps : 4 + 2 * i;
            kit.AddBox(kModTrim, {0, f.cabTop + 0.05f, f.cabFront - 0.25f}, {0.25f * static_cast<float>(lamps) + 0.1f, 0.08f, 0.1f});
            if (i == kRunningBar) return;
            for (int l = 0; l < lamps; ++l)
                kit.AddBox(kLight, {0.25f * (static_cast<float>(l) - 0.5f * static_cast<float>(lamps - 1)), f.cabTop + 0.15f, f.cabFront - 0.2f},
                           {0.18f, 0.12f, 0.06f});
        });
        if (i == kRunningBar) AddRunningLamps(mods->Find("RoofLightBar_" + std::to_string(i)), m, f);
        // Side skirts between the axles: paint, chrome, or a deep panel.
        v.Add("SideSkirt", i, [&](MeshKit& kit) {
            float from = style.tandem ? -0.3f : -0.9f, to = f.cabFront - 1.3f;
            if (style.cab == CabShape::Bonnet) to = 1.6f;
            for (float side : {-1.0f, 1.0f})
                kit.AddBox(i == 1 ? kModChrome : kPaint, {side * 1.2f, 0.75f - 0.1f * k, (from + to) * 0.5f}, {0.04f, 0.4f + 0.2f * k, to - from});
        });
        // Strobes: Strobo1 on the roof, Strobo2 on the grille, Strobo3 at the rear. The third
        // roof and grille variants are police lights: a tall two-lamp bar and two wide lamps.
        v.Add("Strobo1", i, [&](MeshKit& kit) {
            if (i == kPolice) {
                for (float side : {-1.0f, 1.0f})
                    kit.AddBox(kLight, {side * 0.33f, f.cabTop + 0.15f, f.cabFront - 0.6f}, {0.6f, 0.2f, 0.3f});
                return;
            }
            for (int s = 0; s <= i; ++s)
                kit.AddBox(kLight, {0.4f * (static_cast<float>(s) - 0.5f * k), f.cabTop + 0.12f, f.cabFront - 0.5f}, {0.3f, 0.14f, 0.16f});
        });
        v.Add("Strobo2", i, [&](MeshKit& kit) {
            const Vector3 lamp = i == kPolice ? Vector3{0.3f, 0.1f, 0.03f} : Vector3{0.16f, 0.06f, 0.03f};
            for (float side : {-1.0f, 1.0f}) kit.AddBox(kLight, {side * (0.35f + 0.2f * k), 1.6f, f.front + 0.06f}, lamp);
        });
        // At the rear: a pair of strobes, or an arrow board across the top of the back (left-
        // and right-pointing), its face one lamp for the arrow's frames.
        v.Add("Strobo3", i, [&](MeshKit& kit) {
            if (i == 0) {
                for (float side : {-1.0f, 1.0f}) kit.AddBox(kLight, {side * 0.3f, f.cargoTop - 0.1f, f.rear - 0.05f}, {0.2f, 0.08f, 0.04f});
                return;
            }
            // Turned half a turn about its facing for the left board: the same frames point the other way.
            kit.AddBox(kLight, {0, f.cargoTop + 0.35f, f.rear - 0.05f}, {1.5f, 0.5f, 0.04f}, {0, 0, i == 1 ? 180.0f : 0.0f});
        });
    }
}

}  // namespace kv
