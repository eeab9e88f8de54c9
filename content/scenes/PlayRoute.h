#pragma once
// The looks of the GPS route (the ribbon's material and the arrow model the route and the truck
// carry), and the whole road network drawn under the minimap.
#include "platform/engine.h"
#include "platform/rendering.h"

#include <memory>

namespace kv {

/// A bright blue band with white edges, unlit so it reads the same by day and by night.
std::shared_ptr<Material> RouteMaterial();
/// A flat white arrow, 2.4 m long, pointing along its local -z (the route turns it by its
/// rotation offset of 180 degrees).
TemplatePtr RouteArrow();
/// "GPSRoad", the road network as a pale band, on the layer "Minimap": only the minimap camera
/// draws it (the chase view and the truck's mirrors would show it over every road).
GameObject* BuildRoadNetwork();

}  // namespace kv
