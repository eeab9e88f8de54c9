#pragma once
// Sound as the game sees it: clips decoded from WAV, OGG Vorbis or MP3, sources that play them
// (once, looped, or as overlapping one-shots) in 2D or at a 3D position heard from the listener,
// and mixers whose groups carry exposed volume parameters in decibels.
//
// Playback advances with the engine's unscaled frame time whether or not a sound device is open,
// so isPlaying, time and the end of a clip behave the same headless as on the desktop.
#include "platform/engine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class AudioType { Unknown, WAV, OGGVORBIS, MPEG };

/// Decoded sound: interleaved float samples in -1..1. Immutable once made.
class AudioClip {
public:
    /// Decodes bytes of the given type (Unknown: told by their first bytes). Bad or truncated data
    /// logs a warning naming the clip and returns null.
    [[nodiscard]] static std::shared_ptr<const AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                                                 AudioType type = AudioType::Unknown);
    /// Reads and decodes a file; the clip is named after the file without its extension.
    [[nodiscard]] static std::shared_ptr<const AudioClip> Load(const std::string& path,
                                                               AudioType type = AudioType::Unknown);
    /// A clip made by code (tones, silence). Null, with a warning, for a bad format.
    [[nodiscard]] static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> interleaved,
                                                                 int channels, int frequency);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }  ///< frames per second
    int samples() const { return static_cast<int>(data_.size() / static_cast<std::size_t>(channels_)); }  ///< frames
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }  ///< seconds
    std::span<const float> data() const { return data_; }

    AudioClip(std::string name, std::vector<float> data, int channels, int frequency)
        : name_(std::move(name)), data_(std::move(data)), channels_(channels), frequency_(frequency) {}

private:
    std::string name_;
    std::vector<float> data_;
    int channels_;
    int frequency_;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioMixer;

/// A bus of a mixer: its volume multiplies the sources routed to it and to its child groups.
class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixerGroup* parent() const { return parent_; }
    AudioMixer* mixer() const { return mixer_; }
    /// The exposed parameter that sets this group's volume in dB; empty when none.
    const std::string& volumeParameter() const { return parameter_; }
    /// The linear gain of this group and every group above it.
    float EffectiveGain() const;

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixerGroup* parent_ = nullptr;
    AudioMixer* mixer_ = nullptr;
    std::string parameter_;
    float volumeDb_ = 0.0f;
};

/// A mixer asset: a "Master" group and the groups added below it.
class AudioMixer {
public:
    static constexpr float kMinDb = -80.0f;  ///< silence
    static constexpr float kMaxDb = 20.0f;

    explicit AudioMixer(std::string name);
    AudioMixer(const AudioMixer&) = delete;

    /// The engine's mixers by name: content registers them once at start-up, and every scene
    /// finds the same one, so a volume set in the menu holds in play.
    static void Register(std::shared_ptr<AudioMixer> mixer);
    static std::shared_ptr<AudioMixer> Find(std::string_view name);
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }
    AudioMixerGroup* master() { return groups_.front().get(); }
    /// A group below `parent` (the master when null) whose volume the named parameter exposes.
    AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent, std::string volumeParameter);
    AudioMixerGroup* FindGroup(std::string_view name) const;
    /// Exposes the master's volume under this name.
    void ExposeMasterVolume(std::string parameter);

    /// Sets an exposed parameter in dB, kept within kMinDb..kMaxDb (NaN is refused). False, with a
    /// warning, for a name that is not exposed.
    bool SetFloat(std::string_view parameter, float valueDb);
    /// False, and value untouched, for a name that is not exposed.
    bool GetFloat(std::string_view parameter, float& valueDb) const;

    /// dB to a linear gain; kMinDb and below are silence.
    static float DbToGain(float db);

private:
    AudioMixerGroup* ByParameter(std::string_view parameter) const;
    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

/// Where sounds are heard from: the enabled one that was enabled first.
class AudioListener final : public Component {
public:
    static AudioListener* current();
    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;
};

/// Plays clips on its object. A source that is disabled or whose object is deactivated stops.
class AudioSource final : public Component {
public:
    static constexpr float kMaxPitch = 3.0f;

    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = true;  ///< starts `clip` when enabled, if it has one
    bool mute = false;
    /// 0 plays flat (2D); 1 places the sound at this object, attenuated with distance from the
    /// listener and panned to its side; between blends the two.
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;    ///< metres: full volume within
    float maxDistance = 500.0f;  ///< metres: no further attenuation beyond
    AudioMixerGroup* outputAudioMixerGroup = nullptr;  ///< null: straight to the output
    std::shared_ptr<AudioMixer> outputMixer;            ///< keeps the group's mixer alive

    float volume() const { return volume_; }
    /// Kept within 0..1; NaN is refused.
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    /// Kept within 0..kMaxPitch; NaN is refused. 1 plays at the clip's own speed.
    void SetPitch(float pitch);
    /// Routes the source to a group of a mixer (null group: straight to the output).
    void SetOutput(std::shared_ptr<AudioMixer> mixer, AudioMixerGroup* group);

    /// Plays `clip` from its start (restarting it if it was playing). One-shots go on.
    void Play();
    /// Plays a clip once over whatever this source plays, at volume × volumeScale; it does not
    /// change `clip` and does not stop the other sounds.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    /// Stops `clip` and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    /// `clip` or a one-shot is sounding (a paused source is not playing).
    bool isPlaying() const;
    /// Seconds into `clip`.
    float time() const;
    /// A time outside the clip is kept within it.
    void SetTime(float seconds);

    /// The gain and pan this source is heard with now: its volume, mute, the mixer groups and, by
    /// spatialBlend, the distance and side of the listener. Pan -1 left .. 1 right.
    float EffectiveGain() const;
    float Pan() const;

    void OnEnable() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

    /// One-shots still sounding.
    int oneShotCount() const { return static_cast<int>(voices_.size()); }

    /// A sound in progress on a source: its clip and where it is.
    struct Voice {
        AudioClipPtr clip;
        double position = 0.0;  ///< in clip frames
        float volumeScale = 1.0f;
        bool loop = false;
    };

private:
    friend class AudioSystem;  // advances and mixes the voices
    void Record(const char* what, const AudioClipPtr& c, float volumeScale);
    std::optional<Voice> main_;
    std::vector<Voice> voices_;  // one-shots
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool paused_ = false;

    static constexpr auto inspected = InspectList(
        InspectField("loop", &AudioSource::loop),
        InspectField("mute", &AudioSource::mute),
        InspectField("spatialBlend", &AudioSource::spatialBlend),
        InspectField("volume", &AudioSource::volume_),
        InspectField("pitch", &AudioSource::pitch_),
        InspectField("playOnAwake", &AudioSource::playOnAwake),
        InspectField("minDistance", &AudioSource::minDistance),
        InspectField("maxDistance", &AudioSource::maxDistance));
};

}  // namespace kv
