// Resource folders, the preference store and the application's names.
#include "engine/core/EngineInternal.h"

namespace kv {

// The folder and name are stored in lower case without trailing slashes, and FindErased treats its
// path the same way, so "UI/Icons/" and "ui/icons" meet. Duplicates are kept; a lookup by name
// then returns the one added first.
void Resources::AddErased(std::string_view folder, std::string name, std::type_index type,
                          std::shared_ptr<const void> asset) {
    std::string f = ToLower(folder);
    while (!f.empty() && f.back() == '/') f.pop_back();
    Engine::Current().internal().assets.push_back({f, ToLower(name), type, std::move(asset)});
}

// With `folder` set, the whole path is a folder and the result can hold many assets. Otherwise the
// last part is the asset's name and the result holds one asset or none. Either way the type must
// match exactly.
std::vector<std::shared_ptr<const void>> Resources::FindErased(std::string_view path, std::type_index type,
                                                               bool folder) {
    auto& assets = Engine::Current().internal().assets;
    std::vector<std::shared_ptr<const void>> out;
    std::string p = ToLower(path);
    while (!p.empty() && p.back() == '/') p.pop_back();
    if (folder) {
        // Assets directly in the folder come before those in its subfolders, each group in the
        // order it was added.
        for (auto& a : assets)
            if (a.type == type && a.folder == p) out.push_back(a.data);
        // The added slash keeps "ui" from matching a sibling folder such as "uikit".
        std::string prefix = p + "/";
        for (auto& a : assets)
            if (a.type == type && a.folder.rfind(prefix, 0) == 0) out.push_back(a.data);
        return out;
    }
    // "ui/icons/star" splits into "ui/icons" and "star"; a path without a slash is looked up in
    // the folder "".
    auto slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? "" : p.substr(0, slash);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    for (auto& a : assets)
        if (a.type == type && a.folder == dir && a.name == name) {
            out.push_back(a.data);
            break;
        }
    return out;
}

PreferenceStore& Prefs() { return Engine::Current().prefs(); }

const std::string& Application::productName() { return Engine::Current().options().productName; }
const std::string& Application::version() { return Engine::Current().options().version; }
const std::string& Application::persistentDataPath() { return Engine::Current().options().dataPath; }

namespace {
struct QuitRequest final : EngineService {
    bool requested = false;
};
}  // namespace

void Application::Quit() {
    Log::Info("[App] Quit requested");
    // This only raises a flag that quitRequested reports; nothing is torn down here.
    Engine::Current().Service<QuitRequest>().requested = true;
}
// Exists is asked first, so the answer without an engine is false and Current is not called.
bool Application::quitRequested() { return Engine::Exists() && Engine::Current().Service<QuitRequest>().requested; }

}  // namespace kv
