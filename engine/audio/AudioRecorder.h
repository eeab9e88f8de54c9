#pragma once
// A recording sink for tests and diagnostics: every Play, PlayOneShot and Stop of every source
// while it is attached, with the volume and pitch it was started at.
#include "engine/core/Engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct PlayedSound {
    std::string source;  ///< path of the source's object
    std::string clip;    ///< name of the clip, empty for Stop
    std::string kind;    ///< "Play", "PlayOneShot" or "Stop"
    float volume = 1.0f; ///< the source's volume, × the one-shot's scale
    float pitch = 1.0f;
    float time = 0.0f;   ///< game time
};

class AudioRecorder {
public:
    explicit AudioRecorder(Engine& engine);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    std::vector<PlayedSound> played;
    int Count(std::string_view clip, std::string_view kind = {}) const;

private:
    Engine& engine_;
};

}  // namespace kv
