/*
 * Attaches itself to the engine's audio system for its whole lifetime, so the engine must outlive
 * it.
 */
#include "engine/audio/AudioRecorder.h"

#include "engine/audio/AudioSystem.h"

#include <algorithm>

namespace kv {

AudioRecorder::AudioRecorder(Engine& engine) : engine_(engine) { AudioSystem::Of(engine_).Attach(this); }
AudioRecorder::~AudioRecorder() { AudioSystem::Of(engine_).Detach(this); }

int AudioRecorder::Count(std::string_view clip, std::string_view kind) const {
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const PlayedSound& p) {
        // An empty kind counts all kinds; stops are found under an empty clip name.
        return p.clip == clip && (kind.empty() || p.kind == kind);
    }));
}

}  // namespace kv
