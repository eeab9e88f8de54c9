#pragma once
// The promotional pictures the house-ad network shows, in the resource folder "Ads".
namespace kv {

void RegisterHouseAds();

}  // namespace kv
