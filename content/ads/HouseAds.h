#pragma once
// The promotional pictures the house-ad network shows, in the resource folder "Ads": screen-shaped
// (16:9) scenes, each with its title and a line of text on a band across its foot.
namespace kv {

void RegisterHouseAds();

}  // namespace kv
