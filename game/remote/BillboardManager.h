#pragma once
// A billboard: shows the kept banner and opens the stored link when pressed. An interface
// billboard has an image and a button; a billboard in the world paints its board's material
// (the engine has no world-space interface, so the world's boards open the link by the console
// or by the interface billboard beside the driving controls).
#include "platform/engine.h"
#include "platform/ui.h"

#include <string>

namespace kv {

class MeshRenderer;

class BillboardManager : public Component {
public:
    Ref<Image> billboardImage;          ///< the picture, on an interface billboard
    Ref<Button> billboardButton;        ///< pressing it opens bannerLink
    Ref<MeshRenderer> billboardRenderer;  ///< the board, on a billboard in the world
    std::string cachePath;              ///< the kept banner
    std::string bannerLink;             ///< what a press opens
    bool shown = false;                 ///< the kept banner is on the billboard

    void Start() override;
    /// What a press does: opens bannerLink when there is one.
    void OpenLink();
    void Inspect(Inspector& inspector) override;

private:
    Sequence Show();

    static constexpr auto inspected = InspectList(
        InspectField("billboardImage", &BillboardManager::billboardImage),
        InspectField("billboardButton", &BillboardManager::billboardButton),
        InspectField("cachePath", &BillboardManager::cachePath),
        InspectField("bannerLink", &BillboardManager::bannerLink),
        InspectField("shown", &BillboardManager::shown));
};

}  // namespace kv
