/*
 * Builds a stretched panel with a message and an OK button on its own canvas, then hands it to the
 * placement switched off.
 */
#include "content/ads/AdNotice.h"

#include "content/ui/UiFactory.h"

namespace kv {

void BuildAdsNotReadyNotice(RewardedPlacement* placement) {
    auto* canvas = ui::MakeCanvas("CanvasAds", 50, placement->transform());
    auto* modal = ui::MakeStretch("ModalAdsNotReady", canvas->transform());
    ui::AddImage(modal, ui::palette::panel);
    auto* message = ui::MakeBox("Message", modal->transform(), {0.5f, 0.6f}, {0, 0}, {1200, 120});
    ui::AddText(message, "No ad is ready yet. Please try again in a moment.", 44, ui::palette::text);
    // The handler keeps a plain pointer to the placement; the button sits below the placement's
    // own transform.
    ui::MakeButton("ButtonOK", modal->transform(), "OK", {0.5f, 0.35f}, {0, 0}, {320, 110},
                   [placement] { placement->CloseNotice(); });
    modal->SetActive(false);
    placement->ModalAdsNotReady = modal;
}

}  // namespace kv
