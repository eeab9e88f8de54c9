/*
 * Plays mixed blocks on the default SDL device by queueing them. Open starts SDL audio and the
 * device, UseFor hands the result to the engine's AudioSystem, and Submit then steers the queue
 * length with silence or dropped blocks.
 */
#include "engine/audio/sdl/SdlAudioOutput.h"

#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <vector>

namespace kv {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("[Audio] no sound: SDL audio could not start: {}", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    // No changes allowed: SDL converts to whatever the device really takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        Log::Warning("[Audio] no sound: the audio device could not be opened: {}", SDL_GetError());
        // Each successful start of the subsystem needs one quit: here on failure, otherwise in the
        // destructor.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; nothing would play without this.
    SDL_PauseAudioDevice(device, 0);
    Log::Info("[Audio] sound on '{}' at {} Hz", SDL_GetCurrentAudioDriver(), have.freq);
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(device));
}

bool SdlAudioOutput::UseFor(Engine& engine) {
    auto output = Open();
    if (!output) return false;
    AudioSystem::Of(engine).SetOutput(std::move(output));
    return true;
}

SdlAudioOutput::~SdlAudioOutput() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Submit(std::span<const float> stereo) {
    uint64_t frames = stereo.size() / 2;
    // Queued bytes become seconds at 384000 bytes per second, so the 0.2 second limit is 76800
    // bytes.
    double queued = static_cast<double>(SDL_GetQueuedAudioSize(device_)) / (2.0 * sizeof(float) * kSampleRate);
    if (queued > kMaxQueuedSeconds) {
        framesDropped_ += frames;
        return;
    }
    // Below 0.0125 seconds the queue is refilled to 0.05: an empty one gets about 2400 frames of
    // silence. It goes in ahead of the block, delaying the sound to build the reserve.
    if (queued < kLeadSeconds / 4) {
        auto lead = static_cast<std::size_t>((kLeadSeconds - queued) * kSampleRate);
        std::vector<float> silence(lead * 2, 0.0f);
        if (SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float))) == 0)
            framesOfSilence_ += lead;
    }
    if (SDL_QueueAudio(device_, stereo.data(), static_cast<Uint32>(stereo.size_bytes())) != 0) {
        framesDropped_ += frames;
        return;
    }
    framesQueued_ += frames;
}

}  // namespace kv
