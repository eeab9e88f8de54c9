#pragma once
// Lobby read-out: the count of players online, two digits, refreshed every 2 s in the lobby.
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

class NumberPlayerOnline : public Component {
public:
    float time = 0.0f;  ///< seconds to the next refresh
    Ref<Text> numberPlayer;

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    void Refresh();
};

}  // namespace kv
