#pragma once
// The debug panel: lists the engine's current graphics and sound settings every half second, and
// keeps two sample sounds going so that volume changes can be heard.
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <memory>
#include <string>

namespace kv {

class DebugMenu : public Component {
public:
    bool debugOn = false;
    Ref<Text> debugText;
    std::shared_ptr<AudioMixer> masterMixer;
    Ref<AudioSource> fxsAudio;    ///< restarted whenever it stops
    Ref<AudioSource> musicAudio;  ///< restarted whenever it stops
    Ref<GameObject> clearSaveObj; ///< the clear button, shown only with debugOn

    static constexpr float kRefreshSeconds = 0.5f;

    void Start() override;
    void Update() override;

    /// The lines the panel shows, as the engine stands now.
    std::string DebugReport() const;

    void Inspect(Inspector& inspector) override;

private:
    Sequence Refresh();

    static constexpr auto inspected = InspectList(
        InspectField("debugOn", &DebugMenu::debugOn),
        InspectField("debugText", &DebugMenu::debugText),
        InspectField("fxsAudio", &DebugMenu::fxsAudio),
        InspectField("musicAudio", &DebugMenu::musicAudio),
        InspectField("clearSaveObj", &DebugMenu::clearSaveObj));
};

}  // namespace kv
