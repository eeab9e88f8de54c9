#pragma once
// The garage's horn tab: one row per horn set of the truck, to hear the set on the display truck
// and to choose it for the horn panel of the driving screen (kept after a rewarded ad, under the
// set's unlock key for this truck model) or take it off again.
#include "platform/engine.h"
#include "platform/ui.h"

#include <string>
#include <vector>

namespace kv {

class TeloletManager;

class HornTab : public Component {
public:
    struct Row {
        std::string set;  ///< "Sirene", "TeloletV3", ... as the horn panel names its rows
        Ref<Text> state;  ///< "On the horn panel", "Not chosen"
        Ref<GameObject> chooseButton, removeButton;
        int played = 0;  ///< presses of Play so far: each plays the set's next sound
    };
    std::vector<Row> rows;            ///< set in the scene
    int VehicleID = 0;                ///< the truck model shown, from the menu when the tab opens
    Ref<TeloletManager> horns;        ///< the display truck's horn sets

    static inline const char* const kSets[] = {"Sirene",        "TeloletV3",     "TeloletV4",
                                               "TeloletViral1", "TeloletViral2", "TeloletViral3"};

    void OnEnable() override;
    /// Plays the row's next sound on the display truck (nothing for a viral horn not yet here).
    void TombolPlay(int row);
    /// Keeps the row's set for this truck once a rewarded ad has run to its end.
    void TombolChoose(int row);
    /// Takes the row's set off this truck's horn panel.
    void TombolRemove(int row);
    bool IsChosen(int row) const;
    /// The buttons and words of every row from the store.
    void Refresh();
    void Inspect(Inspector& inspector) override;

private:
    bool Valid(int row) const { return row >= 0 && row < static_cast<int>(rows.size()); }

    static constexpr auto inspected = InspectList(
        InspectField("VehicleID", &HornTab::VehicleID));
};

}  // namespace kv
