#pragma once
// The menu scene with a truck of our own to customise, on the real truck templates.
#include "content/trucks/Trucks.h"
#include "game/customisation/VehicleMod.h"
#include "tests/support/GameFixture.h"

namespace kv::test {

class GarageFixture : public GameFixture {
protected:
    /// A fresh copy of truck `index`, as the menu or the play scene creates one.
    VehicleMod* MakeTruck(int index = 1) {
        GameObject* truck = Instantiate(*TruckTemplates()[static_cast<std::size_t>(index)]);
        engine->Tick();
        return truck->GetComponent<VehicleMod>();
    }
    /// The variants of `mod` shown now, by name.
    static std::vector<std::string> Shown(VehicleMod* mod) {
        std::vector<std::string> out;
        for (Transform* child : mod->transform()->Find("Mods")->children())
            if (child->gameObject()->activeSelf()) out.push_back(child->gameObject()->name());
        return out;
    }
    static bool IsShown(VehicleMod* mod, const std::string& name) {
        Transform* t = mod->transform()->Find("Mods/" + name);
        return t && t->gameObject()->activeSelf();
    }
};

}  // namespace kv::test
