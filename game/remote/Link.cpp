/*
 * Turns a page name into its configured address and opens it, one shared path for the page
 * buttons, while Rate builds the store address from the package name.
 */
#include "game/remote/Link.h"

#include "game/flow/GameConfig.h"
#include "platform/web.h"

namespace kv {

void Link::Open(const char* page) {
    std::string url = WebPages::Page(page);
    // A page with no address set leaves a warning and opens nothing.
    if (url.empty()) {
        Log::Warning("[Link] No address is set for {}", page);
        return;
    }
    WebPages::OpenURL(url);
}

void Link::Rate() { WebPages::OpenURL("market://details?id=" + GameConfig{}.PackageName); }

void Link::Inspect(Inspector& inspector) {
    inspector.Bind("Instagram", this, &Link::Instagram);
    inspector.Bind("Tiktok", this, &Link::Tiktok);
    inspector.Bind("Youtube", this, &Link::Youtube);
    inspector.Bind("Web", this, &Link::Web);
    inspector.Bind("More", this, &Link::More);
    inspector.Bind("MoreInternational", this, &Link::MoreInternational);
    inspector.Bind("Rate", this, &Link::Rate);
}

}  // namespace kv
