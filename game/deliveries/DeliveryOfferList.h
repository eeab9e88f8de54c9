#pragma once
// The job list's deliveries: one row per offer, each with its cargo, route, pay and a "Take"
// button; rows past the offers are hidden. Refreshed while the list is open.
#include "platform/engine.h"
#include "platform/ui.h"

#include <vector>

namespace kv {

class DeliveryManager;

class DeliveryOfferList : public Component {
public:
    Ref<DeliveryManager> manager;
    std::vector<Ref<GameObject>> rows;  ///< each with children "Title", "Detail" and "ButtonTake"
    Ref<Text> emptyText;                ///< shown when nothing is on offer

    void Refresh();
    void OnEnable() override { Refresh(); }
    void LateUpdate() override { Refresh(); }
};

}  // namespace kv
