/*
 * Reports a network view's id, its owner and the isMine flag to the given inspector.
 */
#include "platform/multiplayer.h"

namespace kv {

void NetworkView::Inspect(Inspector& inspector) {
    inspector.Field("viewID", viewID);
    inspector.Field("ownerActorNumber", ownerActorNumber);
    inspector.Field("ownerNickName", ownerNickName);
    inspector.Field("isMine", isMine);
}

}  // namespace kv
