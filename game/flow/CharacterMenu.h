#pragma once
// The driver panel: the first-run driver step and the driver index shown. Browsing and the
// driver models grow here with the menu screens.
#include "platform/engine.h"

namespace kv {

class CharacterMenu : public Component {
public:
    int CharacterID = 0;                       ///< index of the driver shown
    static inline bool isInitialized = false;  ///< first-run step done in this process
    static constexpr int kDrivers = 16;

    void Start() override;

    /// First run of the process: driver 0 selected, drivers 0 and 1 unlocked, 2 to 15 locked.
    void InitializedCharacter();

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
