#pragma once
#include "platform/engine.h"

namespace kv {

/// The menu's account: the "PlayFabManager" object, on "CanvasMenu" the sign-in notice
/// "LoadingPanel", the display-name dialog "LoginPanel" (with "NameInputField", "ToShort",
/// "Warning", "Sukses", "buttonCancel"), "NoInternetPannel", the delete confirmation
/// "DeletePanel", and on the home panel "AccountInfo" ("PemainName", "PemainID") and
/// "buttonDelete". The menu's multiplayer buttons go through the PlayFabManager.
void BuildMenuAccount();

}  // namespace kv
