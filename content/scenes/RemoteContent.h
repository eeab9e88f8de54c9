#pragma once
#include "platform/engine.h"

namespace kv {

/// The menu's remote content: the FirebaseManager with its update dialog "UpdatePanel", the
/// cross-promotion popup "PopupPanel" and the promotional-news switch, the banner and horn
/// downloaders, the link buttons "LinkPanel", all on the menu canvas "CanvasMenu".
void BuildMenuRemoteContent();
/// The play scene's: a BillboardManager on every board of the map's "Billboards", the interface
/// billboard "CanvasBillboard/Billboard" that opens the banner's link, and the AdsManager.
void BuildPlayRemoteContent();

}  // namespace kv
