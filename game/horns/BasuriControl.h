#pragma once
// The horn panel of the play screen: one row of buttons per horn set the truck model has
// unlocked, numbered from 1, forwarded to the player's TeloletManager.
#include "platform/engine.h"

namespace kv {

class TeloletManager;

class BasuriControl : public Component {
public:
    Ref<GameObject> Player;                ///< the truck tagged "Player", found when enabled
    Ref<TeloletManager> teloletManager;    ///< its horn sets
    int VehicleID = 0;                     ///< the truck model chosen in the menu
    // The six rows; each is shown exactly when its set is unlocked for this truck model.
    Ref<GameObject> Sirene, TeloletV3, TeloletV4, TeloletViral1, TeloletViral2, TeloletViral3;

    void TombolSirene(int nomor);
    void TombolTeloletV3(int nomor);
    void TombolTeloletV4(int nomor);
    void TombolTeloletViral1();
    void TombolTeloletViral2();
    void TombolTeloletViral3();

    /// The unlock key of a set for a truck model: "{set}_v0_{id}".
    static std::string UnlockKey(std::string_view set, int vehicleId);

    void Awake() override;
    void OnEnable() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Player", &BasuriControl::Player),
        InspectField("teloletManager", &BasuriControl::teloletManager),
        InspectField("VehicleID", &BasuriControl::VehicleID),
        InspectField("Sirene", &BasuriControl::Sirene),
        InspectField("TeloletV3", &BasuriControl::TeloletV3),
        InspectField("TeloletV4", &BasuriControl::TeloletV4),
        InspectField("TeloletViral1", &BasuriControl::TeloletViral1),
        InspectField("TeloletViral2", &BasuriControl::TeloletViral2),
        InspectField("TeloletViral3", &BasuriControl::TeloletViral3));
};

}  // namespace kv
