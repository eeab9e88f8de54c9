#pragma once
// The modelled trucks: cab, cargo, doors, lamps, interior, mirrors, wipers, rims, plates and
// the body-mod folder, built from boxes, cylinders and extruded profiles under the object
// names the truck's components look for.
#include "platform/rendering.h"

namespace kv {

enum class CabShape { Flat, Sloped, Bonnet };
enum class CargoShape { Box, Tank, Tipper, Flatbed };

struct TruckStyle {
    Color paint;
    Color accent;
    CabShape cab = CabShape::Flat;
    CargoShape cargo = CargoShape::Box;
    bool tandem = true;  ///< a second rear axle; otherwise one rear axle on twin tyres
    bool eyes = false;   ///< a pair of eyes that blink and glance, on the cab's face
};

/// What the builder hands back for the parts set by hand on the truck's components.
struct TruckParts {
    GameObject* model = nullptr;
    GameObject* dummy = nullptr;
    GameObject* lampFront = nullptr;
    GameObject* lampRear = nullptr;
    GameObject* centerView = nullptr;
    float front = 0.0f;  ///< z of the cab's front face, metres
    float rear = 0.0f;   ///< z of the rearmost part
};

/// The part of a livery picture the glass shows (uv, from the picture's lower-left corner): its
/// top-right eighth. A livery paints the body; on the windows only this corner's tint shows, so
/// that whatever the picture holds the driver sees out.
inline constexpr Rect kLiveryGlassRegion{0.875f, 0.875f, 0.125f, 0.125f};

/// The model of `style` as "Model" under `root` (a truck root with its wheel collider objects).
TruckParts BuildTruckModel(GameObject* root, int truckIndex, const TruckStyle& style);

struct TruckMaterials {
    std::shared_ptr<Material> body, glass, trim, chrome, rubber, rims, headLamp, rearLamp, reverseLamp, signal,
        strobe, plate, seat, interior, accent;
};

/// Where the mods attach, truck-local metres.
struct TruckFrame {
    float front = 0.0f;     ///< the cab's (or bonnet's) front face
    float rear = 0.0f;      ///< the back of the cargo
    float cabBack = 0.0f;   ///< the back wall of the cab
    float cabFront = 0.0f;  ///< the cab's own front face (behind the bonnet on a bonneted truck)
    float cabTop = 0.0f;
    float cargoTop = 0.0f;
};

/// The 16 categories of body mods, three variants each, as "Category_index" under `mods`; the
/// stock bumpers and mirrors are variant 0.
void BuildTruckMods(Transform* mods, const TruckStyle& style, const TruckMaterials& materials, const TruckFrame& frame);

}  // namespace kv
