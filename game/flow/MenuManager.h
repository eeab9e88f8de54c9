#pragma once
// The main menu: the first-run truck step, the display truck, the controller scheme and the
// play buttons. Browsing, unlocking and the garage panels grow here with the menu screens.
#include "platform/engine.h"
#include "platform/ui.h"

#include <vector>

namespace kv {

class MenuManager : public Component {
public:
    std::vector<TemplatePtr> vehicles;  ///< display trucks in truck-index order
    Ref<Transform> SpawnPoint;          ///< where the display truck stands
    Ref<GameObject> Player;             ///< the display truck now shown
    Ref<Text> CarNumber;                ///< shows the truck index
    int VehicleID = 0;                  ///< index of the truck shown
    static inline bool isInitialized = false;  ///< first-run step done in this process

    void Awake() override;
    void Start() override;

    /// First run of the process: truck 0 is selected and owned.
    void InitializedPlayer();

    void TombolPlay();
    void TombolPlayMultiplayer();
    void KontrolSteer();
    void KontrolArrow();
    void KontrolTilt();

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
