// Which messages each connection state accepts: the one check before the room server's handlers.
#include "server/rooms/MessageTable.h"

#include <gtest/gtest.h>

namespace kv::server {
namespace {

using wire::Body;

// Admit is called directly, with no server or connection, so each row stands alone and no state
// carries over from one to the next. Several rows break two rules at once and so fix which reason
// wins. Before the hello, a remote call on the stream channel is reported as early, not as
// misplaced; once the hello is done, a server's message on that channel is reported for its
// channel.
TEST(MessageTable, EachStateAcceptsOnlyItsMessagesAndSaysWhyItRefusesTheRest) {
    using S = ConnectionState;
    struct Case {
        S state;
        Body kind;
        // True when the message arrives on the stream channel. Stream is handled only there, and
        // the other handled kinds only off it.
        bool stream;
        // Ignore covers harmless repeats, such as joining the lobby while in it or leaving a room
        // while in none. Creating or joining a room from inside one has its own outcome, distinct
        // from a fault.
        Outcome outcome;
        // Filled only for faults; the rows that are handled, ignored or already in a room expect
        // an empty reason.
        const char* why;
    } cases[] = {
        {S::AwaitingHello, Body::Hello, false, Outcome::Handle, ""},
        {S::AwaitingHello, Body::JoinLobby, false, Outcome::Fault, "message before the hello"},
        {S::AwaitingHello, Body::Welcome, false, Outcome::Fault, "message before the hello"},
        {S::AwaitingHello, Body::Rpc, true, Outcome::Fault, "message before the hello"},
        {S::AwaitingHello, Body::Hello, true, Outcome::Fault, "message on the wrong channel"},
        {S::Ready, Body::Hello, false, Outcome::Fault, "second hello"},
        {S::Ready, Body::JoinLobby, false, Outcome::Handle, ""},
        {S::Ready, Body::LeaveLobby, false, Outcome::Ignore, ""},
        {S::Ready, Body::LeaveRoom, false, Outcome::Ignore, ""},
        {S::Ready, Body::Rpc, false, Outcome::Fault, "remote call outside a room"},
        {S::Ready, Body::Welcome, false, Outcome::Fault, "a server's message sent by a client"},
        {S::Ready, Body::Welcome, true, Outcome::Fault, "message on the wrong channel"},
        {S::InLobby, Body::JoinLobby, false, Outcome::Ignore, ""},
        {S::InLobby, Body::LeaveLobby, false, Outcome::Handle, ""},
        {S::InLobby, Body::JoinRoom, false, Outcome::Handle, ""},
        {S::InLobby, Body::Stream, true, Outcome::Fault, "stream outside a room"},
        {S::InLobby, Body::Kick, false, Outcome::Fault, "kick outside a room"},
        {S::InRoom, Body::JoinLobby, false, Outcome::Fault, "lobby join from inside a room"},
        {S::InRoom, Body::JoinLobby, true, Outcome::Fault, "message on the wrong channel"},
        {S::InRoom, Body::CreateRoom, false, Outcome::AlreadyInRoom, ""},
        {S::InRoom, Body::JoinRoom, false, Outcome::AlreadyInRoom, ""},
        {S::InRoom, Body::LeaveLobby, false, Outcome::Ignore, ""},
        {S::InRoom, Body::Stream, true, Outcome::Handle, ""},
        {S::InRoom, Body::Stream, false, Outcome::Fault, "message on the wrong channel"},
        {S::InRoom, Body::Rpc, false, Outcome::Handle, ""},
        {S::InRoom, Body::Hello, false, Outcome::Fault, "second hello"},
        {S::AwaitingHello, Body::LiveryChunk, false, Outcome::Fault, "message before the hello"},
        {S::InLobby, Body::LiveryChunk, false, Outcome::Fault, "livery chunk outside a room"},
        {S::InRoom, Body::LiveryChunk, false, Outcome::Handle, ""},
        {S::InRoom, Body::LiveryChunk, true, Outcome::Fault, "message on the wrong channel"},
    };
    for (const auto& c : cases) {
        // The message kind is traced by name but the state by its number, so a failing row has to
        // be matched to the order of ConnectionState's values.
        SCOPED_TRACE(std::string(wire::EnumNameBody(c.kind)) + " in state " + std::to_string(static_cast<int>(c.state)) +
                     (c.stream ? " on the stream channel" : ""));
        Admission a = Admit(c.state, c.kind, c.stream);
        EXPECT_EQ(a.outcome, c.outcome);
        EXPECT_EQ(a.why, c.why);
        // The rule is null for every outcome but Handle, so a caller must look at the outcome
        // before using it.
        EXPECT_EQ(a.rule != nullptr, c.outcome == Outcome::Handle) << "a handled message names its handler";
    }
}

}  // namespace
}  // namespace kv::server
