#pragma once
// The truck's extra horn sets: sirens and the V3 and V4 multi-tone horns from the resource
// folders, and the three viral horns loaded from the files the horn downloader keeps. A press
// plays the clip on this truck and, online, sends the set's call to the other copies.
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class TeloletManager : public Component, public RpcReceiver {
public:
    Ref<NetworkView> view;                 ///< the truck's networked-object handle
    Ref<AudioSource> audioSource;          ///< the horn source, set in the template
    std::vector<AudioClipPtr> sirene;      ///< "Sirene/", in loader order
    std::vector<AudioClipPtr> teloletV3;   ///< "V3/"
    std::vector<AudioClipPtr> teloletV4;   ///< "V4/"
    bool viralReady = false;               ///< at least one viral clip is loaded
    AudioClipPtr TeloletViral1, TeloletViral2, TeloletViral3;

    void TombolSirene(int nomor) { PlaySet(sirene, nomor, "RPC_Sirene"); }
    void TombolTeloletV3(int nomor) { PlaySet(teloletV3, nomor, "RPC_TeloletV3"); }
    void TombolTeloletV4(int nomor) { PlaySet(teloletV4, nomor, "RPC_TeloletV4"); }
    void TombolTeloletViral1() { PlayViral(TeloletViral1, "RPC_TeloletViral1"); }
    void TombolTeloletViral2() { PlayViral(TeloletViral2, "RPC_TeloletViral2"); }
    void TombolTeloletViral3() { PlayViral(TeloletViral3, "RPC_TeloletViral3"); }

    // What the other copies run when the calls arrive.
    void RPC_Sirene(int nomor) { PlayClip(At(sirene, nomor)); }
    void RPC_TeloletV3(int nomor) { PlayClip(At(teloletV3, nomor)); }
    void RPC_TeloletV4(int nomor) { PlayClip(At(teloletV4, nomor)); }
    void RPC_TeloletViral1() { PlayClip(TeloletViral1); }
    void RPC_TeloletViral2() { PlayClip(TeloletViral2); }
    void RPC_TeloletViral3() { PlayClip(TeloletViral3); }

    /// Stops whatever the horn source plays and plays `clip` once at full volume; empty: nothing.
    void PlayClip(const AudioClipPtr& clip);
    /// "GameType" is "Online".
    bool IsOnline() const;

    Sequence LoadTeloletFromCache();
    /// Loads the MP3 at `path` through the engine's request for "file://" addresses; calls
    /// `onLoaded` only with a decoded clip. An empty or missing path ends at once.
    Sequence LoadAudioFromCache(std::string path, std::function<void(AudioClipPtr)> onLoaded);

    /// Runs a call as if it had arrived from the room (the console's way in); false, with a
    /// warning, for an unknown name or wrong arguments.
    bool ReceiveRpc(std::string_view name, const std::vector<int>& args);

    void Awake() override;
    void Start() override;
    void Inspect(Inspector& inspector) override;

    /// The calls sent since the truck started, oldest first ("RPC_Sirene 0"), each also sent
    /// through the truck's networked-object handle to the other copies, buffered.
    std::vector<std::string> sentCalls;

private:
    static AudioClipPtr At(const std::vector<AudioClipPtr>& set, int nomor);
    void PlaySet(const std::vector<AudioClipPtr>& set, int nomor, const char* rpc);
    void PlayViral(const AudioClipPtr& clip, const char* rpc);
    void Send(const char* rpc, const std::vector<int>& args);

    static constexpr auto inspected = InspectList(
        InspectField("audioSource", &TeloletManager::audioSource),
        InspectField("viralReady", &TeloletManager::viralReady),
        InspectField("view", &TeloletManager::view));
};

}  // namespace kv
