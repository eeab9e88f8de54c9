#pragma once
// The room protocol's messages as the client side's API sees them: the requests of RoomLink are
// built in RoomMessages.cpp, and every message of the server is turned into its RoomEvents call
// there. The one place a new message is converted (docs/NewMessage.md).
#include "services/net/RoomLink.h"

#include "protocol/Wire.h"

namespace kv {

/// Calls the event of a message the server sent; false (and a warning) for one a client never
/// receives. The server's refusal (Refused) is the connection's business and not handled here.
bool DeliverServerMessage(wire::BodyUnion& body, RoomEvents& events);

/// Whether an object arrives at a finite place and turn (a hostile server may send NaN).
bool InstantiatedPoseIsFinite(const wire::InstantiateT& m);

DisconnectCause DisconnectCauseOf(wire::Refusal reason);

}  // namespace kv
