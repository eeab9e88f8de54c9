#pragma once
// The traffic cars of the six "Traffic/" categories: Car, Bus, Truck, Pickup, Sedan and
// Trailer. Each is tagged "Car" on layer 6 "Traffic", with a body collider, four ray wheels
// and the wheel models "WheelFR", "WheelFL", "WheelRR", "WheelRL" that follow them.
namespace kv {

inline constexpr const char* kTrafficCategories[] = {"Car", "Bus", "Truck", "Pickup", "Sedan", "Trailer"};

void RegisterTrafficCars();

}  // namespace kv
