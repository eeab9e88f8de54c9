/*
 * Builds a truck's visible model from simple shapes, sized by a cab outline and a cargo type.
 * BuildTruckModel first makes the materials and the cab geometry, then hands both to a chain of
 * builders that each hang baked meshes and named groups under "Model" or on the wheel objects.
 * BuildBody must come before the other builders that take the frame, because it fills in the rear
 * end and the cargo height they measure from. Coordinates are metres with x to the right, y up and
 * z forward. The returned parts carry the lamp groups and the front and rear ends on to later
 * steps such as AddTruckLamps.
 */
#include "content/trucks/TruckModel.h"

#include "content/characters/CharacterFigure.h"
#include "content/shapes/MeshShapes.h"
#include "game/lights/BolaMata.h"
#include "game/lights/CamInvert.h"
#include "game/lights/Mata.h"
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

namespace {

// Sub-mesh order of the body mesh. The material list given to "Body" at the end of BuildBody
// follows the same order, so a slot added or moved here must be matched there. kSlots is the
// count, not a slot.
enum Slot { kBody, kGlass, kTrim, kChrome, kAccent, kSlots };

// Half the cab's width: the extruded cab reaches x = -1.2 and 1.2, and the doors hang 2 cm outside
// that.
constexpr float kHalfWidth = 1.2f;
constexpr float kCabBottom = 1.1f;

// The measurements the builders share. Every Vector2 here holds z in x and height in y, so
// screenLow.x is a distance along the truck, not across it.
struct CabGeometry {
    std::vector<Vector2> profile;  // z, y
    Vector2 screenLow, screenHigh; // windscreen edge, z, y
    // cabFront is the face that carries the windscreen and the doors; front is the foremost face.
    // They are equal on Flat and Sloped, but on Bonnet the engine stands between them, from 2.5 to
    // 3.7.
    float cabFront, cabBack, top;
    float front;                   // the truck's front face
};

// Each case lists the side outline, the two ends of the windscreen, then cabFront, cabBack, top
// and front. The outline must stay convex, as CreateExtrusion expects, and the windscreen ends
// should lie on its front edge or the glass leaves the cab.
CabGeometry Cab(CabShape shape) {
    switch (shape) {
        case CabShape::Flat:
            return {{{1.55f, 1.1f}, {3.45f, 1.1f}, {3.45f, 2.95f}, {3.35f, 3.2f}, {1.55f, 3.2f}},
                    {3.45f, 2.05f}, {3.45f, 2.9f}, 3.45f, 1.55f, 3.2f, 3.45f};
        case CabShape::Sloped:
            return {{{1.55f, 1.1f}, {3.5f, 1.1f}, {3.5f, 2.15f}, {3.1f, 3.15f}, {1.55f, 3.3f}},
                    {3.5f, 2.15f}, {3.1f, 3.15f}, 3.5f, 1.55f, 3.3f, 3.5f};
        case CabShape::Bonnet:
            return {{{0.9f, 1.1f}, {2.5f, 1.1f}, {2.5f, 2.2f}, {2.3f, 3.0f}, {0.9f, 3.05f}},
                    {2.5f, 2.2f}, {2.3f, 3.0f}, 2.5f, 0.9f, 3.05f, 3.7f};
    }
    // Reached only by a value outside the three shapes, which then gets the flat cab.
    return Cab(CabShape::Flat);
}

// A thin pane lying along the profile edge from `low` to `high`, pushed out by `out`.
void AddPane(MeshKit& kit, int slot, Vector2 low, Vector2 high, float width, float out) {
    Vector2 d = high - low;
    float length = d.magnitude();
    // The lean from upright, as a turn about x. On the sloped cab d is (-0.4, 1.0), so the pane is
    // about 1.08 long and tilts by about -22 degrees; on the flat cab d.x is 0 and it stands
    // straight.
    float tilt = std::atan2(d.x, d.y) * 180.0f / std::numbers::pi_v<float>;
    // The edge direction turned a quarter towards the front. With `low` below `high` it points
    // forward, and also up when the screen leans back; swapping the two ends would push the pane
    // into the cab.
    Vector2 normal = Vector2(d.y, -d.x).normalized();
    Vector2 mid = (low + high) * 0.5f + normal * out;
    kit.AddBox(slot, {0, mid.y, mid.x}, {width, length, 0.04f}, {tilt, 0, 0});
}

// The glass sub-mesh's uvs squeezed into the livery's glass corner.
std::shared_ptr<Mesh> MapGlass(std::shared_ptr<Mesh> mesh, int glassSlot) {
    std::vector<Vector2> uv = mesh->uv();
    // A mesh without uvs, or without that sub-mesh, comes back as it was. Otherwise the mesh
    // passed in is itself changed, not a copy.
    if (uv.empty() || glassSlot >= mesh->subMeshCount()) return mesh;
    // Vertices are marked first because several triangles can use the same one, and squeezing its
    // uv twice would put it in the wrong place. A vertex shared with another sub-mesh would move
    // for both.
    std::vector<bool> glass(uv.size(), false);
    for (int index : mesh->GetTriangles(glassSlot)) glass[static_cast<std::size_t>(index)] = true;
    // A uv of 0 lands on the region's near edge and 1 on its far edge; values outside 0 to 1 are
    // clamped so that glass cannot pick up the rest of the livery.
    const Rect r = kLiveryGlassRegion;
    for (std::size_t i = 0; i < uv.size(); ++i)
        if (glass[i]) uv[i] = {r.x + Mathf::Clamp01(uv[i].x) * r.width, r.y + Mathf::Clamp01(uv[i].y) * r.height};
    (void)mesh->SetUVs(std::move(uv));
    return mesh;
}

// An empty object used as a pivot or a container. Children are placed relative to it, so a group
// left at zero lets its pieces use the parent's coordinates directly.
GameObject* Group(const char* name, Transform* parent, Vector3 position = Vector3::zero) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    return go;
}

// One set per call, so this truck's builders share materials between their pieces. The body, paint
// and glass names carry the truck's index; the others are the same for every truck.
TruckMaterials Materials(int truckIndex, const TruckStyle& style) {
    TruckMaterials m;
    std::string prefix = "Truck" + std::to_string(truckIndex);
    // The paint is the body's template livery, a texture of one pixel on a white material, so
    // that a livery put in its place shows its own colours.
    m.body = MakeMaterial(prefix + "_body", Color::white);
    auto paint = std::make_shared<Texture2D>(1, 1, TextureFormat::RGB24);
    paint->SetPixel(0, 0, style.paint);
    paint->Apply();
    paint->name = prefix + "_paint";
    m.body->SetMainTexture(paint);
    m.glass = MakeMaterial(prefix + "_glass", {0.55f, 0.70f, 0.80f, 0.45f}, ShaderKind::Transparent);
    m.trim = MakeMaterial("Trim", {0.10f, 0.10f, 0.11f, 1});
    m.chrome = MakeMaterial("Chrome", {0.85f, 0.86f, 0.88f, 1});
    m.chrome->SetFloat("_Metallic", 1.0f);
    m.chrome->SetFloat("_Glossiness", 0.9f);
    m.rubber = MakeMaterial("Rubber", {0.05f, 0.05f, 0.05f, 1});
    m.rims = MakeMaterial("Rims", {0.486f, 0.486f, 0.486f, 1});  // #7C7C7C, the stock rim colour
    m.headLamp = MakeMaterial("Lamp", {0.95f, 0.95f, 0.90f, 1});
    m.headLamp->SetColor("_EmissionColor", {1.0f, 0.95f, 0.80f, 1});
    m.rearLamp = MakeMaterial("RearLamp", {0.55f, 0.04f, 0.04f, 1});
    m.rearLamp->SetColor("_EmissionColor", {1.0f, 0.05f, 0.05f, 1});
    m.reverseLamp = MakeMaterial("ReverseLamp", {0.85f, 0.85f, 0.85f, 1});
    m.reverseLamp->SetColor("_EmissionColor", {1, 1, 1, 1});
    m.signal = MakeMaterial("TurnSignal", {0.85f, 0.45f, 0.05f, 1});
    m.signal->SetColor("_EmissionColor", {1.0f, 0.55f, 0.0f, 1});
    m.strobe = MakeMaterial("Strobo", {0.9f, 0.9f, 0.9f, 1});
    m.strobe->SetColor("_EmissionColor", {1, 1, 1, 1});
    m.plate = MakeMaterial("Plate", {0.08f, 0.08f, 0.08f, 1});
    m.seat = MakeMaterial("Seat", {0.30f, 0.22f, 0.16f, 1});
    m.interior = MakeMaterial("Interior", {0.22f, 0.22f, 0.24f, 1});
    m.accent = MakeMaterial("Accent", style.accent);
    return m;
}

void BuildBody(Transform* model, const TruckStyle& style, const CabGeometry& cab, const TruckMaterials& m,
               TruckFrame& frame) {
    MeshKit kit(kSlots);
    kit.Add(kBody, CreateExtrusion(cab.profile, 2 * kHalfWidth), Vector3::zero);
    // Half the pane's 4 cm thickness is 2 cm, so pushing it out by 0.02 rests its back on the
    // cab's surface instead of sinking it in.
    AddPane(kit, kGlass, cab.screenLow, cab.screenHigh, 2.1f, 0.02f);
    // Grille and the band under the windscreen.
    kit.AddBox(kTrim, {0, 1.55f, cab.cabFront + 0.02f}, {1.7f, 0.6f, 0.04f});
    kit.AddBox(kChrome, {0, 1.9f, cab.cabFront + 0.03f}, {1.8f, 0.06f, 0.04f});
    // Rear window of the cab.
    kit.AddBox(kGlass, {0, 2.6f, cab.cabBack - 0.02f}, {1.2f, 0.5f, 0.04f});
    if (style.cab == CabShape::Bonnet) {
        // The engine bay below the bonnet; the bonnet itself is the engine cover door.
        kit.AddBox(kTrim, {0, 1.35f, 3.1f}, {1.9f, 0.5f, 1.2f});
        kit.AddBox(kChrome, {0, 1.5f, cab.front + 0.02f}, {1.5f, 0.5f, 0.04f});
    }
    // The cargo starts 15 cm behind the cab and ends at a fixed rear, so its length follows the
    // cab: the flat cab gives 1.4 - (-3.55) = 4.95, the bonnet cab 0.75 + 3.55 = 4.3.
    float cargoFront = cab.cabBack - 0.15f;
    frame.rear = -3.55f;
    float length = cargoFront - frame.rear;
    float middle = (cargoFront + frame.rear) * 0.5f;
    // Each case also sets cargoTop to the height of its highest main part, and the two must change
    // together. The box is centred at 2.25 and 2.1 high, so its top is 3.3; the tank's is 2.15 +
    // 1.05 = 3.2.
    switch (style.cargo) {
        case CargoShape::Box:
            kit.AddBox(kBody, {0, 2.25f, middle}, {2.45f, 2.1f, length});
            frame.cargoTop = 3.3f;
            break;
        case CargoShape::Tank:
            // Cylinders are made along x; the 90 degree turn about y lays the tank along the
            // truck. The chrome band's radius is 2 cm larger so that it shows around the shell.
            kit.AddCylinder(kBody, {0, 2.15f, middle}, 1.05f, length - 0.2f, {0, 90, 0}, 20);
            kit.AddCylinder(kChrome, {0, 2.15f, middle}, 1.07f, 0.08f, {0, 90, 0}, 20);
            kit.AddBox(kTrim, {0, 3.22f, middle}, {0.5f, 0.08f, length - 0.6f});
            frame.cargoTop = 3.2f;
            break;
        case CargoShape::Tipper:
            kit.AddBox(kTrim, {0, 1.25f, middle}, {2.4f, 0.1f, length});
            for (float side : {-1.0f, 1.0f}) kit.AddBox(kBody, {side * 1.17f, 1.8f, middle}, {0.06f, 1.1f, length});
            // The headboard rises to 1.95 + 0.7 = 2.65, above the side walls' 2.35, and so sets
            // the tipper's cargoTop.
            kit.AddBox(kBody, {0, 1.95f, cargoFront - 0.03f}, {2.4f, 1.4f, 0.06f});
            kit.AddBox(kAccent, {0, 1.5f, middle}, {2.2f, 0.4f, length - 0.2f});  // the load of sand
            frame.cargoTop = 2.65f;
            break;
        case CargoShape::Flatbed:
            kit.AddBox(kBody, {0, 1.25f, middle}, {2.45f, 0.12f, length});
            // Four stakes a side, the first and last 20 cm in from the bed's ends. With a length
            // of 4.95 they stand about 1.52 apart, and their tops at 1.9 give cargoTop.
            for (float side : {-1.0f, 1.0f})
                for (int i = 0; i < 4; ++i)
                    kit.AddBox(kTrim, {side * 1.2f, 1.6f, frame.rear + 0.2f + static_cast<float>(i) * (length - 0.4f) / 3.0f},
                               {0.06f, 0.6f, 0.06f});
            frame.cargoTop = 1.9f;
            break;
    }
    AddMeshObject("Body", model, MapGlass(kit.Bake("TruckBody"), kGlass), {m.body, m.glass, m.trim, m.chrome, m.accent});
}

void BuildChassis(Transform* model, const TruckStyle& style, const CabGeometry& cab, const TruckFrame& frame,
                  const TruckMaterials& m) {
    MeshKit kit(2);
    // The rails run from the rear to the foremost face, 5 cm short at each end, so on a bonnet
    // truck they reach under the engine as well.
    float length = cab.front - frame.rear;
    float middle = (cab.front + frame.rear) * 0.5f;
    for (float side : {-1.0f, 1.0f}) kit.AddBox(0, {side * 0.45f, 0.95f, middle}, {0.2f, 0.28f, length - 0.1f});
    kit.AddCylinder(1, {-0.95f, 0.85f, 0.3f}, 0.3f, 0.9f, {0, 90, 0});  // fuel tank
    kit.AddBox(0, {0.95f, 0.85f, 0.3f}, {0.5f, 0.45f, 0.7f});           // battery box
    for (float side : {-1.0f, 1.0f}) kit.AddBox(0, {side * 1.15f, 0.75f, cab.cabFront - 0.55f}, {0.3f, 0.05f, 0.45f});
    // The fenders are centred over a single rear axle at z = -1.65. A tandem truck gets none, and
    // its rear callipers move forward to -1.0.
    if (!style.tandem)
        for (float side : {-1.0f, 1.0f}) kit.AddBox(0, {side * 0.83f, 1.25f, -1.65f}, {0.7f, 0.05f, 1.2f});  // fenders
    auto* chassis = AddMeshObject("Chassis", model, kit.Bake("Chassis"), {m.trim, m.chrome});
    // The callipers sit on the axles as modelled; the assembly lifts them to the model.
    auto* brakes = Group("Brakes", chassis->transform());
    const struct {
        const char* name;
        Vector3 at;
    } callipers[] = {{"CalliperFL", {-0.78f, 0.62f, 2.6f}},
                     {"CalliperFR", {0.78f, 0.62f, 2.6f}},
                     {"CalliperRL", {-0.78f, 0.62f, style.tandem ? -1.0f : -1.65f}},
                     {"CalliperRR", {0.78f, 0.62f, style.tandem ? -1.0f : -1.65f}}};
    auto calliperMaterial = MakeMaterial("Calliper", {0.75f, 0.1f, 0.08f, 1});
    for (const auto& c : callipers) {
        // Character 8 of the name is the F or R after "Calliper", so a renamed calliper needs this
        // index checked. Each calliper gets its own axle group, left at zero so that c.at stays in
        // the chassis's coordinates.
        auto* axle = Group(c.name[8] == 'F' ? "AxleFront" : "AxleRear", brakes->transform());
        AddMeshObject(c.name, axle->transform(), Mesh::CreateBox({0.1f, 0.2f, 0.25f}), {calliperMaterial}, c.at);
    }
}

// A door hangs from its hinge at the front edge; turning the hinge object about up opens it.
GameObject* Door(const char* name, Transform* model, float side, const CabGeometry& cab, const TruckMaterials& m) {
    // Placed from cabFront, not front, so that a bonnet truck's doors stay on the cab. The panel
    // pieces have negative z from here, which keeps the hinge on their front edge.
    auto* hinge = Group(name, model, {side * (kHalfWidth + 0.02f), 1.2f, cab.cabFront - 0.2f});
    MeshKit kit(2);
    kit.AddBox(0, {0, 0.45f, -0.55f}, {0.05f, 0.9f, 1.1f});
    kit.AddBox(1, {0, 1.25f, -0.5f}, {0.05f, 0.65f, 0.9f});
    kit.AddBox(0, {side * 0.03f, 0.85f, -0.9f}, {0.03f, 0.05f, 0.18f});  // handle
    AddMeshObject(std::string(name) + "_Panel", hinge->transform(), MapGlass(kit.Bake("Door"), 1), {m.body, m.glass});
    return hinge;
}

void BuildDoors(Transform* model, const TruckStyle& style, const CabGeometry& cab, const TruckFrame& frame,
                const TruckMaterials& m) {
    Door("Pintu_Kiri", model, -1.0f, cab, m);
    Door("Pintu_Kanan", model, 1.0f, cab, m);
    // The cover reaches back 1.2 from its hinge at z = 3.7 and so meets the cab's face at 2.5,
    // over the engine bay BuildBody placed there.
    if (style.cab == CabShape::Bonnet) {
        // Hinged at the front; turning about left lifts its rear edge.
        auto* bonnet = Group("Pintu_Mesin", model, {0, 2.05f, cab.front});
        MeshKit kit(1);
        kit.AddBox(0, {0, -0.2f, -0.6f}, {2.0f, 0.5f, 1.2f}, {-6, 0, 0});
        AddMeshObject("Bonnet", bonnet->transform(), kit.Bake("Bonnet"), {m.body});
    }
    if (style.cargo == CargoShape::Box || style.cargo == CargoShape::Tipper || style.cargo == CargoShape::Flatbed) {
        // A tailgate hinged at its foot: turning about left lays it back.
        float height = style.cargo == CargoShape::Box ? 2.05f : style.cargo == CargoShape::Tipper ? 1.1f : 0.45f;
        auto* gate = Group("Pintu_Bagasi", model, {0, 1.25f, frame.rear - 0.03f});
        AddMeshObject("Tailgate", gate->transform(), Mesh::CreateBox({2.4f, height, 0.05f}), {m.body},
                      {0, height * 0.5f, 0});
    }
}

void BuildLamps(Transform* model, TruckParts& parts, const CabGeometry& cab, const TruckFrame& frame,
                const TruckMaterials& m) {
    // AddTruckLamps starts its beams at this height and at the same x of 0.8, so moving the head
    // lamps means moving the beams too.
    float lampY = 1.35f;
    parts.lampFront = Group("LampFront", model);
    parts.lampRear = Group("LampRear", model);
    MeshKit heads(1);
    for (float side : {-1.0f, 1.0f}) heads.AddBox(0, {side * 0.8f, lampY, cab.front + 0.03f}, {0.36f, 0.2f, 0.06f});
    AddMeshObject("HeadLamps", parts.lampFront->transform(), heads.Bake("HeadLamps"), {m.headLamp});
    // One mesh per side holds the front and the rear signal, so both ends share one object and one
    // renderer. It hangs under LampFront, although half of it is at the back.
    for (float side : {-1.0f, 1.0f}) {
        MeshKit signal(1);
        signal.AddBox(0, {side * 1.1f, lampY, cab.front + 0.02f}, {0.14f, 0.14f, 0.06f});
        signal.AddBox(0, {side * 1.1f, 1.0f, frame.rear - 0.05f}, {0.16f, 0.12f, 0.05f});
        AddMeshObject(side < 0 ? "TurnSignalLeft" : "TurnSignalRight", parts.lampFront->transform(), signal.Bake("Signal"),
                      {m.signal});
    }
    MeshKit tail(1), reverse(1);
    for (float side : {-1.0f, 1.0f}) {
        tail.AddBox(0, {side * 0.9f, 1.0f, frame.rear - 0.05f}, {0.22f, 0.12f, 0.05f});
        reverse.AddBox(0, {side * 0.62f, 1.0f, frame.rear - 0.05f}, {0.14f, 0.1f, 0.05f});
    }
    AddMeshObject("RearLamp", parts.lampRear->transform(), tail.Bake("RearLamp"), {m.rearLamp});
    AddMeshObject("ReverseLamp", parts.lampRear->transform(), reverse.Bake("ReverseLamp"), {m.reverseLamp});
}

void BuildInterior(GameObject* root, Transform* model, const CabGeometry& cab, const TruckMaterials& m, int truckIndex) {
    auto* interior = Group("Interior", model);
    // The cabin is laid out backwards from the windscreen's foot: on the flat cab the dashboard is
    // at 3.05, the wheel at 2.7 and the seat at 2.1.
    float dashZ = cab.screenLow.x - 0.4f;
    MeshKit dash(1);
    dash.AddBox(0, {0, 1.95f, dashZ}, {2.2f, 0.35f, 0.45f});
    dash.AddBox(0, {-0.6f, 2.17f, dashZ - 0.05f}, {0.6f, 0.1f, 0.3f});  // instrument hood
    // Its upper face is at 1.37. AddTruckDriver puts the pedals at a fixed 1.39, just above it, so
    // the floor's height can't change alone.
    dash.AddBox(0, {0, 1.35f, dashZ - 0.6f}, {2.3f, 0.04f, 1.4f});      // floor
    AddMeshObject("Dashboard", interior->transform(), dash.Bake("Dashboard"), {m.interior});

    // The steering wheel turns about its own z; its tilt is its x angle.
    auto* steer = Group("Steer", interior->transform(), {-0.6f, 2.15f, dashZ - 0.35f});
    steer->transform()->SetLocalEulerAngles({-25, 0, 0});
    MeshKit wheel(1);
    constexpr int kPieces = 12;
    // Twelve short boxes make the rim, one every 30 degrees, each turned to lie along the circle.
    // Neighbours are about 0.104 apart and each is 0.11 long, so they overlap and leave no gap; a
    // larger radius needs more or longer pieces.
    for (int i = 0; i < kPieces; ++i) {
        float a = 360.0f * static_cast<float>(i) / kPieces;
        float r = a * std::numbers::pi_v<float> / 180.0f;
        wheel.AddBox(0, {0.2f * std::cos(r), 0.2f * std::sin(r), 0}, {0.035f, 0.11f, 0.035f}, {0, 0, a});
    }
    wheel.AddBox(0, {0, 0, 0}, {0.38f, 0.04f, 0.03f});
    wheel.AddCylinder(0, {0, 0, 0.02f}, 0.06f, 0.05f, {0, 90, 0});
    AddMeshObject("SteerWheel", steer->transform(), wheel.Bake("SteeringWheel"), {m.trim});

    float seatZ = dashZ - 0.95f;
    // Modelled around x = 0 so that the same pieces serve both seats, which are then placed 0.6 to
    // either side.
    MeshKit seat(1);
    seat.AddBox(0, {0, 1.55f, seatZ}, {0.55f, 0.14f, 0.5f});
    seat.AddBox(0, {0, 1.95f, seatZ - 0.28f}, {0.55f, 0.75f, 0.12f}, {-8, 0, 0});
    seat.AddBox(0, {0, 1.3f, seatZ}, {0.3f, 0.4f, 0.3f});
    AddMeshObject("DriverSeat", interior->transform(), seat.Bake("Seat"), {m.seat}, {-0.6f, 0, 0});
    AddMeshObject("PassengerSeat", interior->transform(), seat.Bake("Seat"), {m.seat}, {0.6f, 0, 0});
    Group("DriverCam", interior->transform(), {-0.6f, 2.55f, seatZ + 0.05f});

    // The driver sits in the seat; which look it wears follows the truck.
    if (Transform* driver = root->transform()->Find("Driver")) {
        // 1.62 is the top of the seat cushion, 1.55 + 0.07. AddTruckDriver later reads this
        // position to place the door zone and the pedals, so it must be set first. Without a
        // "Driver" object the seat stays empty.
        driver->SetLocalPosition({-0.6f, 1.62f, seatZ + 0.05f});
        BuildCharacterFigure(truckIndex, driver, FigurePose::Sitting);
    }
}

// A quad in the xy plane seen from both sides. Its texture runs as seen from the truck's front;
// seen from the cab, behind it, that is the camera's picture mirrored once more, so the camera
// draws itself mirrored (CamInvert) and the driver sees it as a mirror shows it.
std::shared_ptr<Mesh> MirrorQuad(float width, float height) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MirrorGlass";
    float w = width * 0.5f, h = height * 0.5f;
    mesh->SetVertices({{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}});
    (void)mesh->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    (void)mesh->SetTriangles({3, 2, 1, 3, 1, 0, 1, 2, 3, 0, 1, 3});
    (void)mesh->SetNormals({Vector3::back, Vector3::back, Vector3::back, Vector3::back});
    return mesh;
}

void BuildMirrorCameras(Transform* model, const CabGeometry& cab) {
    auto* spion = Group("Spion", model);
    for (float side : {-1.0f, 1.0f}) {
        auto* eye = Group(side < 0 ? "SpionLeft" : "SpionRight", spion->transform(),
                          {side * 1.5f, 2.5f, cab.cabFront - 0.15f});
        // Facing backwards, 5 degrees down and turned 8 degrees in towards the truck's own side:
        // 172 for the left and 188 for the right.
        eye->transform()->SetLocalEulerAngles({5, 180.0f + side * 8.0f, 0});
        auto* camera = eye->AddComponent<Camera>();
        camera->fieldOfView = 30.0f;
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 300.0f;
        // Each mirror has its own texture and, below, its own glass material; sharing either would
        // show one camera's picture in both.
        camera->targetTexture = std::make_shared<RenderTexture>(256, 128);
        eye->AddComponent<CamInvert>();
        // The glass the driver sees, at the camera's back so the camera never sees it: it shows
        // what its camera draws.
        auto glass = MakeMaterial("MirrorGlass", Color::white, ShaderKind::Unlit);
        glass->SetMainTexture(camera->targetTexture);
        Vector3 at{side * 1.5f, 2.5f, cab.cabFront - 0.04f};
        AddMeshObject(side < 0 ? "SpionGlassLeft" : "SpionGlassRight", spion->transform(), MirrorQuad(0.26f, 0.4f), {glass}, at);
        // The frame's rear face is 1 cm ahead of the glass, so from the cab the glass lies in
        // front of it.
        AddMeshObject(side < 0 ? "SpionFrameLeft" : "SpionFrameRight", spion->transform(), Mesh::CreateBox({0.32f, 0.46f, 0.02f}),
                      {MakeMaterial("MirrorFrame", {0.05f, 0.05f, 0.06f, 1})}, at + Vector3(0, 0, 0.02f));
    }
}

// An eyelid: a disc about the eye's centre whose rim, open, lies folded up along the disc's top
// arc (no area); blend shape 0 lowers it to the full disc, closing the eye.
std::shared_ptr<Mesh> EyelidMesh(float radius) {
    constexpr int kRim = 16;
    // The two lists must be filled in the same order, since each delta pairs entries by index.
    // Entry 0 is the hub of the fan and rim point k is entry k + 1.
    std::vector<Vector3> open{{0, radius, 0}}, closed{{0, 0, 0}};
    // Runs to kRim inclusive: the last point repeats the first, so the final triangle closes the
    // disc without wrapping the index.
    for (int k = 0; k <= kRim; ++k) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / kRim;
        const float x = radius * std::cos(a), y = radius * std::sin(a);
        closed.push_back({x, y, 0});
        // Keeps x and puts y on the upper arc. The lowest point (0, -radius) opens to (0, radius),
        // while points already on the upper half stay put. The max guards the root against a tiny
        // negative from rounding at the sides.
        open.push_back({x, std::sqrt(std::max(radius * radius - x * x, 0.0f)), 0});
    }
    std::vector<int> triangles;
    for (int k = 1; k <= kRim; ++k) triangles.insert(triangles.end(), {0, k + 1, k, 0, k, k + 1});  // both sides
    std::vector<Vector3> deltas;
    // The shape stores offsets from the open lid, so at full weight each vertex lands on its
    // closed place.
    for (std::size_t i = 0; i < open.size(); ++i) deltas.push_back(closed[i] - open[i]);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Eyelid";
    mesh->SetVertices(open);
    (void)mesh->SetTriangles(triangles);
    (void)mesh->SetNormals(std::vector<Vector3>(open.size(), Vector3::forward));
    (void)mesh->AddBlendShapeFrame("Close", deltas);
    mesh->RecalculateBounds();
    return mesh;
}

// A pair of eyes on the cab's face below the windscreen: white, a dark eyeball that glances
// (BolaMata) and a lid in the paint's colour that blinks (Mata).
void BuildEyes(Transform* model, const CabGeometry& cab, const TruckStyle& style) {
    constexpr float kRadius = 0.16f;
    auto* eyes = Group("Eyes", model, {0, 1.85f, cab.front + 0.03f});
    auto white = MakeMaterial("EyeWhite", {0.97f, 0.97f, 0.95f, 1});
    auto dark = MakeMaterial("EyeBall", {0.05f, 0.05f, 0.07f, 1});
    auto lid = MakeMaterial("Eyelid", style.paint);
    for (float side : {-1.0f, 1.0f}) {
        auto* eye = Group(side < 0 ? "MataLeft" : "MataRight", eyes->transform(), {side * 0.55f, 0, 0});
        // The layers are stacked forwards so that they don't cut into each other: the white ends
        // at 0.01, the ball at 0.025, and the lid lies at 0.035.
        MeshKit sclera(1), ball(1);
        sclera.AddCylinder(0, Vector3::zero, kRadius, 0.02f, {0, 90, 0}, 20);
        ball.AddCylinder(0, Vector3::zero, 0.07f, 0.02f, {0, 90, 0}, 16);
        AddMeshObject("Putih", eye->transform(), sclera.Bake("EyeWhite"), {white});
        AddMeshObject("BolaMata", eye->transform(), ball.Bake("EyeBall"), {dark}, {0, 0, 0.015f})->AddComponent<BolaMata>();
        auto* lidObject = Group("Kelopak", eye->transform(), {0, 0, 0.035f});
        auto* skin = lidObject->AddComponent<SkinnedMeshRenderer>();
        // 1 cm larger than the white, so a closed lid covers it to the edge.
        skin->SetSharedMesh(EyelidMesh(kRadius + 0.01f));
        skin->SetSharedMaterial(lid);
        lidObject->AddComponent<Mata>();
    }
}

void BuildWiper(Transform* model, const CabGeometry& cab, const TruckMaterials& m) {
    // Where the wiper's authoring step puts the assembly: 1 m up on the truck's front face.
    auto* wiper = Group("Wiper", model, {0, 1.0f, cab.front});
    // The windscreen's foot measured from the group, hence the subtracted 1.0 and cab.front. On
    // the bonnet cab z is 2.5 + 0.04 - 3.7 = -1.16, which brings the arms back from the nose to
    // the glass.
    Vector3 base(0, cab.screenLow.y + 0.05f - 1.0f, cab.screenLow.x + 0.04f - cab.front);
    for (float side : {-1.0f, 1.0f}) {
        auto* arm = Group(side < 0 ? "wiper-kiri" : "wiper-kanan", wiper->transform(), base + Vector3(side * 0.45f, 0, 0));
        arm->transform()->SetLocalEulerAngles({0, 0, -70});
        // Raised by half its length so that its foot sits on the arm's pivot and the blade sweeps
        // about that end.
        AddMeshObject("Blade", arm->transform(), Mesh::CreateBox({0.02f, 0.7f, 0.02f}), {m.trim}, {0, 0.35f, 0});
    }
    auto* sound = Group("wiper_Suara", wiper->transform());
    auto* source = sound->AddComponent<AudioSource>();
    source->clip = Resources::Load<AudioClip>("Sounds/Wiper");
    source->loop = true;
    source->spatialBlend = 1.0f;
}

void BuildPlates(Transform* model, const CabGeometry& cab, const TruckFrame& frame, const TruckMaterials& m) {
    auto plate = Mesh::CreateBox({0.52f, 0.12f, 0.02f});
    AddMeshObject("PlateFront", model, plate, {m.plate}, {0, 0.8f, cab.front + 0.2f});
    // On the rear bumper's face: behind it every bumper would hide the plate.
    AddMeshObject("PlateRear", model, plate, {m.plate}, {0, 0.7f, frame.rear - 0.25f});
}

// Rims and tyres ride on the wheel collider objects, so the suspension set-up moves them.
void BuildWheels(GameObject* root, const TruckMaterials& m) {
    // The tyre is a closed cylinder 0.32 wide, so the rim is made 0.34 wide and the spokes 0.36;
    // any narrower and they would be hidden inside it.
    auto tyre = CreateCylinder(0.52f, 0.32f, 20);
    auto rimMesh = [] {
        MeshKit kit(1);
        kit.AddCylinder(0, Vector3::zero, 0.32f, 0.34f, Vector3::zero, 16);
        // Each bar crosses the whole wheel, so six of them 30 degrees apart cover the full turn
        // and show as twelve spokes.
        for (int i = 0; i < 6; ++i)
            kit.AddBox(0, Vector3::zero, {0.36f, 0.05f, 0.5f}, {static_cast<float>(i) * 30.0f, 0, 0});
        return kit.Bake("Rim");
    }();
    for (const char* wheel : {"FL", "FR", "RL", "RR", "RL2", "RR2"}) {
        Transform* collider = root->transform()->Find(std::string("Wheel") + wheel + "_Colliders");
        // Wheels this truck lacks are skipped, which lets one list serve trucks with and without a
        // second rear axle.
        if (!collider) continue;
        auto* rim = AddMeshObject(std::string("Rims") + wheel, collider, rimMesh, {m.rims}, {0, -0.15f, 0});
        // A child of the rim with no offset, so whatever moves or turns the rim carries the tyre
        // along.
        AddMeshObject("Tyre", rim->transform(), tyre, {m.rubber});
    }
}

}  // namespace

// The root must already have its wheel collider objects and its "Driver", because both are looked
// up here and passed over silently when absent.
TruckParts BuildTruckModel(GameObject* root, int truckIndex, const TruckStyle& style) {
    TruckParts parts;
    TruckMaterials m = Materials(truckIndex, style);
    CabGeometry cab = Cab(style.cab);
    // Other steps find pieces by path, such as "Model/Body" and "Model/Interior", so these names
    // are part of the contract.
    parts.model = GameObject::Create("Model", root->transform());
    Transform* model = parts.model->transform();
    TruckFrame frame;
    frame.front = cab.front;
    frame.cabFront = cab.cabFront;
    frame.cabBack = cab.cabBack;
    frame.cabTop = cab.top;
    BuildBody(model, style, cab, m, frame);
    BuildChassis(model, style, cab, frame, m);
    BuildDoors(model, style, cab, frame, m);
    parts.dummy = Group("Dummy", model);
    BuildLamps(model, parts, cab, frame, m);
    BuildInterior(root, model, cab, m, truckIndex);
    BuildMirrorCameras(model, cab);
    BuildWiper(model, cab, m);
    BuildPlates(model, cab, frame, m);
    if (style.eyes) BuildEyes(model, cab, style);
    BuildWheels(root, m);
    // Halfway between the truck's ends at a height of 2: z is -0.05 on the flat cab and 0.075 on
    // the bonnet cab.
    parts.centerView = Group("CenterView", root->transform(), {0, 2.0f, (cab.front + frame.rear) * 0.5f});
    // Needs the finished frame, with the rear and cargoTop from BuildBody as well as the cab's
    // measurements copied above.
    BuildTruckMods(Group("Mods", model)->transform(), style, m, frame);
    parts.front = cab.front;
    parts.rear = frame.rear;
    return parts;
}

}  // namespace kv
