/*
 * Assembles a blocky human figure from boxes on a tree of joints and sets it standing or sitting.
 * A limb is a joint object with its box as a separate child, so turning a joint swings the box and
 * everything below it. A row of the look table picks colours, hat and proportions; the builder
 * makes the tree, then poses it through the same function that can change the pose later. That
 * function finds joints by slash-separated names from the figure's root, so names and nesting in
 * the builder must match its paths.
 */
#include "content/characters/CharacterFigure.h"

#include "content/shapes/MeshShapes.h"

#include <array>

namespace kv {

namespace {

enum class Hat { None, Cap, Helmet, Cowboy, Beanie, Peci };

struct Look {
    const char* name;
    Color skin, shirt, trousers, hatColor;
    Hat hat;
    float height;  ///< scale of the whole figure
    float girth;   ///< scale of the torso's width and depth
};

constexpr Color kSkins[] = {{0.96f, 0.80f, 0.66f, 1}, {0.80f, 0.60f, 0.44f, 1}, {0.58f, 0.40f, 0.28f, 1},
                            {0.38f, 0.25f, 0.17f, 1}};

// Rows beyond kCharacterLooks do not compile, but missing ones do: they would have a null name and
// height 0, which scales the figure to nothing.
const std::array<Look, kCharacterLooks> kLooks = {{
    {"Budi", kSkins[1], {0.85f, 0.15f, 0.12f, 1}, {0.15f, 0.18f, 0.35f, 1}, {0.95f, 0.95f, 0.95f, 1}, Hat::Cap, 1.00f, 1.00f},
    {"Sari", kSkins[0], {0.95f, 0.75f, 0.10f, 1}, {0.20f, 0.20f, 0.22f, 1}, {0, 0, 0, 1}, Hat::None, 0.94f, 0.85f},
    {"Agus", kSkins[2], {0.10f, 0.45f, 0.20f, 1}, {0.35f, 0.28f, 0.18f, 1}, {0.95f, 0.80f, 0.10f, 1}, Hat::Helmet, 1.04f, 1.20f},
    {"Dewi", kSkins[1], {0.55f, 0.20f, 0.60f, 1}, {0.10f, 0.10f, 0.12f, 1}, {0.80f, 0.30f, 0.60f, 1}, Hat::Beanie, 0.92f, 0.90f},
    {"Joko", kSkins[3], {0.20f, 0.40f, 0.85f, 1}, {0.25f, 0.25f, 0.30f, 1}, {0.45f, 0.30f, 0.15f, 1}, Hat::Cowboy, 1.08f, 1.05f},
    {"Rina", kSkins[0], {0.95f, 0.45f, 0.55f, 1}, {0.85f, 0.85f, 0.88f, 1}, {0, 0, 0, 1}, Hat::None, 0.90f, 0.80f},
    {"Eko", kSkins[2], {0.95f, 0.55f, 0.10f, 1}, {0.18f, 0.22f, 0.18f, 1}, {0.08f, 0.08f, 0.08f, 1}, Hat::Peci, 1.00f, 1.30f},
    {"Tono", kSkins[1], {0.30f, 0.30f, 0.32f, 1}, {0.10f, 0.20f, 0.45f, 1}, {0.85f, 0.15f, 0.12f, 1}, Hat::Cap, 1.12f, 0.95f},
    {"Wati", kSkins[3], {0.15f, 0.65f, 0.70f, 1}, {0.40f, 0.20f, 0.15f, 1}, {0.95f, 0.95f, 0.95f, 1}, Hat::Helmet, 0.96f, 1.00f},
    {"Yanto", kSkins[0], {0.95f, 0.95f, 0.95f, 1}, {0.05f, 0.05f, 0.05f, 1}, {0.10f, 0.30f, 0.10f, 1}, Hat::Beanie, 1.02f, 1.10f},
    {"Lina", kSkins[2], {0.70f, 0.85f, 0.25f, 1}, {0.30f, 0.30f, 0.55f, 1}, {0, 0, 0, 1}, Hat::None, 0.88f, 0.85f},
    {"Bambang", kSkins[1], {0.50f, 0.30f, 0.15f, 1}, {0.20f, 0.20f, 0.20f, 1}, {0.60f, 0.45f, 0.25f, 1}, Hat::Cowboy, 1.06f, 1.40f},
    {"Putri", kSkins[0], {0.25f, 0.25f, 0.80f, 1}, {0.90f, 0.90f, 0.90f, 1}, {0.95f, 0.40f, 0.10f, 1}, Hat::Cap, 0.90f, 0.82f},
    {"Hendra", kSkins[3], {0.80f, 0.80f, 0.20f, 1}, {0.15f, 0.35f, 0.15f, 1}, {0.08f, 0.08f, 0.08f, 1}, Hat::Peci, 1.10f, 1.00f},
    {"Maya", kSkins[1], {0.10f, 0.10f, 0.10f, 1}, {0.55f, 0.10f, 0.15f, 1}, {0.20f, 0.60f, 0.90f, 1}, Hat::Helmet, 0.94f, 0.88f},
    {"Slamet", kSkins[2], {0.35f, 0.55f, 0.35f, 1}, {0.30f, 0.22f, 0.15f, 1}, {0.85f, 0.85f, 0.30f, 1}, Hat::Beanie, 0.98f, 1.25f},
}};

// A joint with a box hanging from it: the box's centre sits `offset` from the joint.
GameObject* Limb(const char* name, Transform* parent, Vector3 joint, Vector3 size, Vector3 offset,
                 const std::shared_ptr<Material>& material) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(joint);
    // The box is a child of the joint, so its offset decides where it pivots: an upper leg 0.44
    // tall at -0.22 hangs from 0 to -0.44, just where the knee joint is placed.
    AddMeshObject(std::string(name) + "Mesh", go->transform(), Mesh::CreateBox(size), {material}, offset);
    return go;
}

void AddHat(const Look& look, Transform* head, const std::shared_ptr<Material>& material) {
    MeshKit kit(1);
    switch (look.hat) {
        // Leaves before baking, so a bare head gets no empty mesh object.
        case Hat::None: return;
        case Hat::Cap:
            kit.AddBox(0, {0, 0.25f, 0}, {0.26f, 0.08f, 0.26f});
            // The peak, from z 0.11 to 0.23: it starts at the head's front face, as the figure
            // faces +z.
            kit.AddBox(0, {0, 0.22f, 0.17f}, {0.24f, 0.02f, 0.12f});
            break;
        case Hat::Helmet:
            kit.AddBox(0, {0, 0.24f, 0}, {0.30f, 0.14f, 0.30f});
            kit.AddBox(0, {0, 0.18f, 0}, {0.34f, 0.02f, 0.34f});
            break;
        case Hat::Cowboy:
            kit.AddBox(0, {0, 0.20f, 0}, {0.46f, 0.02f, 0.46f});
            kit.AddBox(0, {0, 0.28f, 0}, {0.24f, 0.14f, 0.24f});
            break;
        case Hat::Beanie: kit.AddBox(0, {0, 0.25f, 0}, {0.27f, 0.12f, 0.27f}); break;
        case Hat::Peci: kit.AddBox(0, {0, 0.25f, 0}, {0.25f, 0.09f, 0.22f}); break;
    }
    AddMeshObject("Hat", head, kit.Bake("Hat"), {material});
}

void Turn(GameObject* figure, const char* joint, Vector3 euler) {
    // Sets the angles outright rather than adding to them, so repeating a pose changes nothing; a
    // joint that is not found is skipped.
    if (Transform* t = figure->transform()->Find(joint)) t->SetLocalEulerAngles(euler);
}

}  // namespace

GameObject* BuildCharacterFigure(int index, Transform* parent, FigurePose pose) {
    // In C++ the remainder of a negative number is negative or zero, hence the added
    // kCharacterLooks: -1 picks the last look, and kCharacterLooks itself wraps to the first.
    const Look& look = kLooks[static_cast<std::size_t>(((index % kCharacterLooks) + kCharacterLooks) % kCharacterLooks)];
    auto skin = MakeMaterial("Skin", look.skin);
    auto shirt = MakeMaterial("Shirt", look.shirt);
    auto trousers = MakeMaterial("Trousers", look.trousers);
    auto hat = MakeMaterial("Hat", look.hatColor);
    auto shoes = MakeMaterial("Shoes", {0.08f, 0.06f, 0.05f, 1});

    auto* figure = GameObject::Create("Figure", parent);
    // Scales the whole tree, so the sizes below are for height 1, where the top of the bare head
    // is at 0.95 + 0.08 + 0.52 + 0.04 + 0.26 = 1.85.
    figure->transform()->SetLocalScale({look.height, look.height, look.height});
    float w = look.girth;
    // Hips at 0.95 m; the legs hang below them, the spine rises above.
    auto* hips = Limb("Hips", figure->transform(), {0, 0.95f, 0}, {0.34f * w, 0.16f, 0.20f * w}, {0, 0, 0}, trousers);
    auto* spine = Limb("Spine", hips->transform(), {0, 0.08f, 0}, {0.38f * w, 0.50f, 0.22f * w}, {0, 0.25f, 0}, shirt);
    auto* neck = GameObject::Create("Neck", spine->transform());
    neck->transform()->SetLocalPosition({0, 0.52f, 0});
    auto* head = Limb("Head", neck->transform(), {0, 0.04f, 0}, {0.22f, 0.26f, 0.22f}, {0, 0.13f, 0}, skin);
    AddHat(look, head->transform(), hat);
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0.0f;
        // Half the torso's width plus 0.06: the arm's own half width is 0.05, so a gap of 0.01
        // stays at any girth.
        auto* upperArm = Limb(left ? "UpperArmL" : "UpperArmR", spine->transform(), {side * (0.19f * w + 0.06f), 0.46f, 0},
                              {0.10f, 0.30f, 0.10f}, {0, -0.15f, 0}, shirt);
        auto* lowerArm = Limb(left ? "LowerArmL" : "LowerArmR", upperArm->transform(), {0, -0.30f, 0},
                              {0.09f, 0.28f, 0.09f}, {0, -0.14f, 0}, skin);
        GameObject::Create(left ? "HandL" : "HandR", lowerArm->transform())->transform()->SetLocalPosition({0, -0.30f, 0});
        // At the narrowest girth, 0.80, the legs' centres are 0.08 off the middle and their half
        // width is 0.07, which still leaves 0.02 between them.
        auto* upperLeg = Limb(left ? "UpperLegL" : "UpperLegR", hips->transform(), {side * 0.10f * w, -0.06f, 0},
                              {0.14f, 0.44f, 0.14f}, {0, -0.22f, 0}, trousers);
        auto* lowerLeg = Limb(left ? "LowerLegL" : "LowerLegR", upperLeg->transform(), {0, -0.44f, 0},
                              {0.12f, 0.42f, 0.12f}, {0, -0.21f, 0}, trousers);
        Limb(left ? "FootL" : "FootR", lowerLeg->transform(), {0, -0.42f, 0}, {0.12f, 0.06f, 0.24f}, {0, -0.02f, 0.05f},
             shoes);
    }
    SetFigurePose(figure, pose);
    return figure;
}

// Writes a value for either pose at each joint it handles, so a figure can switch back and forth;
// spine, neck, head and feet keep theirs. Pass the root that the builder returned, not its parent.
void SetFigurePose(GameObject* figure, FigurePose pose) {
    if (!figure) return;
    const bool sitting = pose == FigurePose::Sitting;
    // Seated: thighs forward, shins down, hands forward to the wheel; the hips sit on the origin.
    Turn(figure, "Hips", Vector3::zero);
    // Seated, 0.08 is half the hip box's height, so its underside rests on the origin; the
    // standing 0.95 must agree with the builder.
    if (Transform* hips = figure->transform()->Find("Hips")) hips->SetLocalPosition({0, sitting ? 0.08f : 0.95f, 0});
    for (const char* leg : {"Hips/UpperLegL", "Hips/UpperLegR"}) Turn(figure, leg, {sitting ? -90.0f : 0.0f, 0, 0});
    // Cancels the thigh's -90, which the shin inherits, so it hangs straight down.
    for (const char* shin : {"Hips/UpperLegL/LowerLegL", "Hips/UpperLegR/LowerLegR"}) Turn(figure, shin, {sitting ? 90.0f : 0.0f, 0, 0});
    for (const char* arm : {"Hips/Spine/UpperArmL", "Hips/Spine/UpperArmR"}) Turn(figure, arm, {sitting ? -50.0f : 0.0f, 0, 0});
    // Adds to the inherited -50, raising the forearm 80 degrees from hanging, nearly level.
    for (const char* fore : {"Hips/Spine/UpperArmL/LowerArmL", "Hips/Spine/UpperArmR/LowerArmR"})
        Turn(figure, fore, {sitting ? -30.0f : 0.0f, 0, 0});
}

}  // namespace kv
