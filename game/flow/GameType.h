#pragma once
// Switches on the offline or the online half of the play scene for the chosen game mode.
#include "platform/engine.h"

namespace kv {

class GameType : public Component {
public:
    Ref<GameObject> Offline, Online;              ///< roots of the two halves
    Ref<GameObject> CanvasOffline, CanvasOnline;  ///< their interface canvases

    void Awake() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Offline", &GameType::Offline),
        InspectField("Online", &GameType::Online),
        InspectField("CanvasOffline", &GameType::CanvasOffline),
        InspectField("CanvasOnline", &GameType::CanvasOnline));
};

}  // namespace kv
