/*
 * Turns a horn press into sound on this truck and, online, into a call to its other copies. Awake
 * registers the handlers and loads the folder sets; Start then loads the viral clips from the
 * paths in the preferences. Presses and received calls share PlayClip, but only presses reach
 * Send, so a received call is not echoed back. A call carries an index at most, not a sound, so
 * each copy plays whatever clip it holds at that place.
 */
#include "game/horns/TeloletManager.h"

#include "game/common/GameMode.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/web.h"

namespace kv {

namespace {

std::vector<AudioClipPtr> LoadSet(std::string_view folder) { return Resources::LoadAll<AudioClip>(folder); }

// These become inspector operations that go through ReceiveRpc, so each name must also be
// registered in Awake or its operation would be refused.
const char* const kRpcNames[] = {"RPC_Sirene", "RPC_TeloletV3", "RPC_TeloletV4",
                                 "RPC_TeloletViral1", "RPC_TeloletViral2", "RPC_TeloletViral3"};

}  // namespace

void TeloletManager::Awake() {
    view = GetComponent<NetworkView>();
    rpcs.Register("RPC_Sirene", &TeloletManager::RPC_Sirene);
    rpcs.Register("RPC_TeloletV3", &TeloletManager::RPC_TeloletV3);
    rpcs.Register("RPC_TeloletV4", &TeloletManager::RPC_TeloletV4);
    rpcs.Register("RPC_TeloletViral1", &TeloletManager::RPC_TeloletViral1);
    rpcs.Register("RPC_TeloletViral2", &TeloletManager::RPC_TeloletViral2);
    rpcs.Register("RPC_TeloletViral3", &TeloletManager::RPC_TeloletViral3);
    sirene = LoadSet("Sirene");
    teloletV3 = LoadSet("V3");
    teloletV4 = LoadSet("V4");
}

// Loading runs as a coroutine, so the truck is usable at once and the viral horns join in later.
void TeloletManager::Start() { StartCoroutine(LoadTeloletFromCache()); }

AudioClipPtr TeloletManager::At(const std::vector<AudioClipPtr>& set, int nomor) {
    // In a set of five, 0 to 4 give a clip while -1 and 5 give none. The negative test must come
    // before the cast, which would turn -1 into a huge index.
    if (nomor < 0 || nomor >= static_cast<int>(set.size())) return nullptr;
    return set[static_cast<std::size_t>(nomor)];
}

void TeloletManager::PlayClip(const AudioClipPtr& clip) {
    if (!clip || !audioSource) return;
    // All the sets share this source, so a new horn cuts off the old one, whether it came from a
    // press or a call.
    audioSource->Stop();
    audioSource->PlayOneShot(clip, 1.0f);
}

bool TeloletManager::IsOnline() const { return IsOnlineMode(); }

void TeloletManager::PlaySet(const std::vector<AudioClipPtr>& set, int nomor, const char* rpc) {
    AudioClipPtr clip = At(set, nomor);
    // An index without a clip ends here, so it is neither played nor sent to the others.
    if (!clip) return;
    PlayClip(clip);
    if (IsOnline()) Send(rpc, {nomor});
}

void TeloletManager::PlayViral(const AudioClipPtr& clip, const char* rpc) {
    // The flag is raised only after all three files have been tried, so a clip that is already
    // loaded still waits for the rest. Received calls skip this test and need only the clip.
    if (!viralReady || !clip) return;
    PlayClip(clip);
    if (IsOnline()) Send(rpc, {});
}

// Index 2 of the V3 set is noted as "RPC_TeloletV3 2" and sent with one 32-bit value; a viral call
// is noted by its bare name and carries none.
void TeloletManager::Send(const char* rpc, const std::vector<int>& args) {
    std::string call = rpc;
    NetArgs values;
    for (int a : args) {
        call += " " + std::to_string(a);
        values.emplace_back(static_cast<int32_t>(a));
    }
    // Noted before the handle is tested, so the list grows even on a truck without one.
    sentCalls.push_back(std::move(call));
    // The sender is left out because PlaySet or PlayViral has already sounded the clip here.
    if (view) view->SendRpc(rpc, RpcTarget::OthersBuffered, values);
}

bool TeloletManager::ReceiveRpc(std::string_view name, const std::vector<int>& args) {
    NetArgs values(args.begin(), args.end());
    // This runs the RPC_ handler, not the button method, so nothing is sent on. A well-formed call
    // with an index outside the set still counts as accepted, though it makes no sound.
    if (rpcs.Dispatch(*this, name, values, MessageInfo{})) return true;
    Log::Warning("[TeloletManager] Dropped the call {} with {} argument(s)", name, args.size());
    return false;
}

Sequence TeloletManager::LoadTeloletFromCache() {
    const std::pair<const char*, AudioClipPtr TeloletManager::*> keys[] = {
        {"TeloletViral1", &TeloletManager::TeloletViral1},
        {"TeloletViral2", &TeloletManager::TeloletViral2},
        {"TeloletViral3", &TeloletManager::TeloletViral3},
    };
    // The keys are the names TeloletDownloader stores its paths under. They are read as this runs,
    // so a path stored after its turn is not picked up by this pass.
    for (const auto& [key, field] : keys) {
        auto target = field;
        co_await LoadAudioFromCache(Prefs().GetString(key), [this, target](AudioClipPtr clip) { this->*target = clip; });
    }
    viralReady = TeloletViral1 || TeloletViral2 || TeloletViral3;
}

Sequence TeloletManager::LoadAudioFromCache(std::string kept, std::function<void(AudioClipPtr)> onLoaded) {
    // The stored text is not opened directly: FindKeptFile gets it along with the present data
    // folder, and an empty result leaves the clip unset.
    const std::string path = FindKeptFile(kept, Application::persistentDataPath()).string();
    if (path.empty()) co_return;
    auto request = WebRequest::GetAudioClip("file://" + path, AudioType::MPEG);
    co_await request;
    // A file that fails to load also leaves its clip unset, which PlayViral treats as nothing to
    // play.
    if (request->succeeded()) onLoaded(request->audioClip());
}

void TeloletManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    auto names = [&](std::string_view field, const std::vector<AudioClipPtr>& set) {
        inspector.BeginList(field);
        // Clips without data still take an entry, so a place in the list equals the index a press
        // uses.
        for (const auto& c : set) inspector.Field("", c ? c->name() : std::string());
        inspector.EndList();
    };
    names("sirene", sirene);
    names("teloletV3", teloletV3);
    names("teloletV4", teloletV4);
    inspector.Field("TeloletViral1", TeloletViral1 ? TeloletViral1->name() : std::string());
    inspector.Field("TeloletViral2", TeloletViral2 ? TeloletViral2->name() : std::string());
    inspector.Field("TeloletViral3", TeloletViral3 ? TeloletViral3->name() : std::string());
    inspector.BeginList("sentCalls");
    for (const auto& c : sentCalls) inspector.Field("", c);
    inspector.EndList();
    inspector.Bind("TombolSirene", this, &TeloletManager::TombolSirene);
    inspector.Bind("TombolTeloletV3", this, &TeloletManager::TombolTeloletV3);
    inspector.Bind("TombolTeloletV4", this, &TeloletManager::TombolTeloletV4);
    inspector.Bind("TombolTeloletViral1", this, &TeloletManager::TombolTeloletViral1);
    inspector.Bind("TombolTeloletViral2", this, &TeloletManager::TombolTeloletViral2);
    inspector.Bind("TombolTeloletViral3", this, &TeloletManager::TombolTeloletViral3);
    for (const char* rpc : kRpcNames) {
        std::string name = rpc;
        // The name is captured by value because the operation is called after this loop has moved
        // on.
        inspector.Op(name, [this, name](std::span<const std::string> args, std::string& error) {
            std::vector<int> numbers;
            for (const auto& a : args) {
                int n = 0;
                // Every argument is parsed before the call is made, so one bad number stops it
                // with nothing played.
                if (!ParseArg(a, n)) {
                    error = "bad argument";
                    return false;
                }
                numbers.push_back(n);
            }
            if (!ReceiveRpc(name, numbers)) {
                error = "wrong arguments for " + name;
                return false;
            }
            return true;
        });
    }
}

}  // namespace kv
