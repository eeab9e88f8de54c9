#pragma once
// What the strobe lamps and the turn-signal arrows share: a material that plays a folder of frame
// textures as its main texture, frame = floor(game time × Timer) modulo the frame count, so every
// lamp on the same folder and rate shows the same frame at the same moment.
#include "platform/engine.h"
#include "platform/rendering.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kv {

class Flipbook : public Component {
public:
    std::shared_ptr<Material> material;  ///< the animated material; none: nothing animates
    std::vector<std::shared_ptr<const Texture2D>> loadedTextures;  ///< the frames, in the loader's order
    float Timer = 20.0f;  ///< frames per second

    /// The frame shown at game time `t` (seconds): floor(t × rate) modulo `count`; 0 without frames.
    static int FrameAt(double t, float rate, int count);

    /// Each frame: the frame of the current game time, when there are frames and a material.
    void Update() override;
    void Inspect(Inspector& inspector) override;

protected:
    /// The renderer's own material copy (shared: its shared material), or none without a renderer.
    void TakeMaterial(bool shared = false);
    /// Replaces the frames by the folder's textures.
    void LoadFrames(std::string_view folder);
    /// The same, with a warning naming the folder when it is empty.
    void LoadFramesOrWarn(std::string_view folder);
    void ShowFrame(int index);
    void ShowCurrentFrame();
    /// (r, g, b, 1) with each drawn uniformly from 0 to 1.
    void RandomColour();
    /// Runs `work` now and then every `seconds`, while the object is active.
    Sequence Every(float seconds, std::function<void()> work);

    static constexpr auto inspected = InspectList(
        InspectField("Timer", &Flipbook::Timer));
};

}  // namespace kv
