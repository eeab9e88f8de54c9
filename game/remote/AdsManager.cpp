/*
 * Start launches Paint for the first component in a run that gets there. Paint finds the material,
 * waits for the download and sets either the fetched or the shipped texture on it.
 */
#include "game/remote/AdsManager.h"

#include "platform/remote.h"
#include "platform/rendering.h"
#include "platform/web.h"

namespace kv {


std::string AdsManager::PictureAddress() {
    const RemoteSettings& s = RemoteService::settings();
    // The setting wins over the server. A serverUrl of "S" gives "S/content/banner_1.png", and
    // with both unset the address is empty.
    if (!s.promoPictureUrl.empty()) return s.promoPictureUrl;
    return s.serverUrl.empty() ? std::string() : s.serverUrl + "/content/banner_1.png";
}

void AdsManager::Start() {
    if (isInitialized) return;
    // Set before the download begins, so a second component starting meanwhile does not request
    // again. A failure does not reset it.
    isInitialized = true;
    StartCoroutine(Paint());
}

Sequence AdsManager::Paint() {
    auto material = std::const_pointer_cast<Material>(Resources::Load<Material>("ads"));
    if (!material) {
        Log::Warning("[AdsManager] No material \"ads\" in the resources");
        co_return;
    }
    WebLimits limits;
    limits.timeoutSeconds = kTimeoutSeconds;
    auto request = WebRequest::GetTexture(PictureAddress(), limits);
    co_await request;
    if (request->result() == WebResult::ConnectionError || request->result() == WebResult::ProtocolError ||
        !request->texture()) {
        material->SetMainTexture(std::const_pointer_cast<Texture2D>(Resources::Load<Texture2D>("ads")));
        co_return;
    }
    material->SetMainTexture(request->texture());
}

void AdsManager::Inspect(Inspector& inspector) { inspector.Field("isInitialized", isInitialized); }

}  // namespace kv
