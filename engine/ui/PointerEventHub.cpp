// The pointer-event hub: the events are forwarded inline; the console sees who listens.
#include "platform/ui.h"

namespace kv {

void PointerEventHub::Inspect(Inspector& inspector) {
    inspector.BeginObject("listeners");
    inspector.Field("pointerDown", onPointerDown.listenerCount());
    inspector.Field("pointerUp", onPointerUp.listenerCount());
    inspector.Field("pointerClick", onPointerClick.listenerCount());
    inspector.Field("beginDrag", onBeginDrag.listenerCount());
    inspector.Field("drag", onDrag.listenerCount());
    inspector.Field("endDrag", onEndDrag.listenerCount());
    inspector.EndObject();
}

}  // namespace kv
