/*
 * Fills a fixed set of row objects from the manager's offers, on enabling and again every frame,
 * so changes show without any event. Row i stands for offer i, and offers beyond the last row are
 * not shown.
 */
#include "game/deliveries/DeliveryOfferList.h"

#include "game/deliveries/DeliveryManager.h"

#include <fmt/format.h>

namespace kv {

namespace {
// Null when the child or its Text is absent; Refresh then skips that text.
Text* RowText(GameObject* row, std::string_view name) {
    Transform* t = row->transform()->Find(name);
    return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}
// 850 gives "850 m", 2340 gives "2.3 km".
std::string Km(float metres) { return metres < 1000.0f ? fmt::format("{:.0f} m", metres) : fmt::format("{:.1f} km", metres / 1000.0f); }
}  // namespace

void DeliveryOfferList::Refresh() {
    // Without a manager the count is 0, which hides the rows and shows the empty text.
    const std::size_t count = manager ? manager->offers.size() : 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GameObject* row = rows[i].get();
        if (!row) continue;
        const bool shown = i < count;
        if (row->activeSelf() != shown) row->SetActive(shown);
        if (!shown) continue;
        const DeliveryOffer& o = manager->offers[i];
        const bool taken = manager->active == static_cast<int>(i);
        if (Text* title = RowText(row, "Title"))
            title->SetText(fmt::format("{} ({:.1f} t){}", o.cargo, o.mass / 1000.0f, taken ? "  - taken" : ""));
        if (Text* detail = RowText(row, "Detail"))
            detail->SetText(fmt::format("{} > {}  {}  $ {} +{}  {}:{:02}", manager->DestinationName(o.pickup),
                                        manager->DestinationName(o.dropoff), Km(o.distance), o.pay, o.bonus,
                                        static_cast<int>(o.parTime) / 60, static_cast<int>(o.parTime) % 60));
    }
    if (emptyText) emptyText->gameObject()->SetActive(count == 0);
}

}  // namespace kv
