/*
 * Show reads the stored path and link, waits briefly, then decodes the kept file and puts it on
 * whichever targets are set, an interface image, a board's renderer or both. The button is wired
 * last, and OpenLink uses the link read at the beginning. If there is no readable picture, the
 * billboard's own look is left alone.
 */
#include "game/remote/BillboardManager.h"

#include "game/common/PrefKeys.h"
#include "game/remote/BannerDownloader.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/web.h"

namespace kv {

void BillboardManager::Start() { StartCoroutine(Show()); }

Sequence BillboardManager::Show() {
    cachePath = Prefs().GetString(PrefKeys::BannerPath, BannerDownloader::DefaultCachePath());
    bannerLink = Prefs().GetString(PrefKeys::BannerLink);
    // Path and link were read before this wait, so later changes to the preferences go unnoticed;
    // the file itself is looked up afterwards and may have been written meanwhile.
    co_await Wait(0.5f);
    if (Files::Exists(cachePath)) {
        auto texture = std::make_shared<Texture2D>(2, 2);
        texture->name = "banner";
        if (texture->LoadImage(Files::ReadAllBytes(cachePath))) {
            if (billboardImage) {
                auto sprite = std::make_shared<Sprite>();
                sprite->name = "banner";
                sprite->texture = texture;
                billboardImage->SetSprite(std::move(sprite));
                billboardImage->SetColor(Color::white);
            }
            if (billboardRenderer) {
                if (Material* m = billboardRenderer->material()) {
                    m->SetMainTexture(texture);
                    m->SetColor(Color::white);
                }
            }
            shown = true;
        } else {
            Log::Warning("[BillboardManager] {} is no picture; the billboard keeps its own", cachePath);
        }
    }
    // Reached with or without a picture. Earlier listeners are dropped so that a press runs only
    // this one.
    if (billboardButton) {
        billboardButton->onClick.RemoveAllListeners();
        billboardButton->onClick.AddListener([this] { OpenLink(); });
    }
}

void BillboardManager::OpenLink() {
    if (!bannerLink.empty()) WebPages::OpenURL(bannerLink);
}

void BillboardManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("OpenLink", this, &BillboardManager::OpenLink);
}

}  // namespace kv
