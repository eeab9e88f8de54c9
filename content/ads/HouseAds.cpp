#include "content/ads/HouseAds.h"

#include "platform/ads.h"
#include "platform/ui.h"

namespace kv {

void RegisterHouseAds() {
    for (const auto& name : MobileAds::settings().pictures)
        Resources::Add<Sprite>("Ads", name, std::make_shared<const Sprite>(Sprite{name}));
}

}  // namespace kv
