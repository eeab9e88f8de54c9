// Remote calls through a NetworkView with no connection: the registry's type check and the
// targets' offline meaning; the state stream's order and its end.
#include "platform/multiplayer.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Each handler adds one line with the values it was given, so a test can tell from log which
// handler ran and with what.
class Caller : public Component, public RpcReceiver {
public:
    void Awake() override {
        rpcs.Register("RPC_None", &Caller::RPC_None);
        rpcs.Register("RPC_Int", &Caller::RPC_Int);
        rpcs.Register("RPC_Mixed", &Caller::RPC_Mixed);
        rpcs.Register("RPC_Bytes", &Caller::RPC_Bytes);
        rpcs.Register("RPC_WithInfo", &Caller::RPC_WithInfo);
    }
    void RPC_None() { log.push_back("none"); }
    void RPC_Int(int nomor) { log.push_back("int " + std::to_string(nomor)); }
    void RPC_Mixed(bool master, const std::string& msg, float f) {
        log.push_back(fmt::format("mixed {} {} {}", master, msg, f));
    }
    void RPC_Bytes(const Bytes& data) { log.push_back("bytes " + std::to_string(data.size())); }
    // The last parameter is not sent by the caller. It is filled in on delivery, which is why the
    // test below passes one int to a handler with two parameters.
    void RPC_WithInfo(int n, const MessageInfo& info) {
        log.push_back(fmt::format("info {} from {} local={}", n, info.sender.nickName, info.sender.isLocal));
    }
    std::vector<std::string> log;
};

class RemoteCallTest : public SceneFixture {
protected:
    RemoteCallTest() {
        auto* go = GameObject::Create("Caller");
        view = go->AddComponent<NetworkView>();
        caller = go->AddComponent<Caller>();
        // One frame runs before the test body, so both components are set up before the first call
        // is sent.
        engine->TickFrames(1);
    }
    NetworkView* view;
    Caller* caller;
};

TEST_F(RemoteCallTest, HandlersRunOnlyWhenNameAndArgumentTypesMatch) {
    Network::SetNickName("Budi");
    // Wrong types are as important as wrong counts: a float is not converted to an int, nor a
    // string to bytes. The warning lists the types that arrived, as in "(bool, string)" for a call
    // that lacks its third value.
    struct Case {
        const char* what;
        std::string name;
        NetArgs args;
        std::string ran;       // empty: dropped
        const char* warning;
    } cases[] = {
        {"no arguments", "RPC_None", {}, "none", nullptr},
        {"an int", "RPC_Int", {int32_t{7}}, "int 7", nullptr},
        {"three mixed values", "RPC_Mixed", {true, std::string("halo"), 1.5f}, "mixed true halo 1.5", nullptr},
        {"a byte array", "RPC_Bytes", {Bytes{1, 2, 3}}, "bytes 3", nullptr},
        {"the sender as last parameter", "RPC_WithInfo", {int32_t{2}}, "info 2 from Budi local=true", nullptr},
        {"unknown name", "RPC_Nobody", {}, "", "Unknown remote call \"RPC_Nobody\""},
        {"a float for an int", "RPC_Int", {1.0f}, "", "wrong arguments (float)"},
        {"one argument too many", "RPC_None", {int32_t{1}}, "", "wrong arguments (int)"},
        {"one argument too few", "RPC_Mixed", {true, std::string("x")}, "", "wrong arguments (bool, string)"},
        {"a string for bytes", "RPC_Bytes", {std::string("abc")}, "", "wrong arguments (string)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        caller->log.clear();
        // SendRpc takes a ready list of arguments, so the table can hold calls with any number and
        // mix of types.
        view->SendRpc(c.name, RpcTarget::All, c.args);
        if (c.ran.empty()) {
            EXPECT_TRUE(caller->log.empty());
        } else {
            EXPECT_EQ(caller->log, std::vector<std::string>{c.ran});
        }
        if (c.warning) {
            EXPECT_TRUE(Logged(c.warning));
        }
    }
}

TEST_F(RemoteCallTest, OfflineOnlyTheOthersTargetsReachNobody) {
    struct Case {
        RpcTarget target;
        bool runs;
    } cases[] = {
        {RpcTarget::All, true},           {RpcTarget::AllBuffered, true},     {RpcTarget::MasterClient, true},
        {RpcTarget::Others, false},       {RpcTarget::OthersBuffered, false},
    };
    // With no connection the local player stands in for all receivers and for the master, so three
    // targets run the handler once. The two Others targets leave out the sender, and then nobody
    // remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(RpcTargetName(c.target));
        caller->log.clear();
        view->RPC("RPC_Int", c.target, 5);
        EXPECT_EQ(caller->log.size(), c.runs ? 1u : 0u);
    }
    caller->log.clear();
    // A call can also be aimed at one player; aimed at oneself it runs locally.
    view->RPC("RPC_Int", Network::LocalPlayer(), 9);
    EXPECT_EQ(caller->log, std::vector<std::string>{"int 9"});
    EXPECT_TRUE(view->isMine);
    EXPECT_TRUE(Network::IsMasterClient());
    EXPECT_FALSE(Network::InRoom());
    EXPECT_FALSE(Network::IsConnected());
}

TEST_F(RemoteCallTest, OfflineInstantiateMakesALocalCopyThatIsMine) {
    // The template has a view on the root and another on a child, so the test can check that a
    // copy numbers both.
    Network::AddTemplate(MakeTemplate("Truck01", [] {
        auto* root = GameObject::Create("Truck01");
        root->AddComponent<NetworkView>();
        auto* driver = GameObject::Create("Driver", root->transform());
        driver->AddComponent<NetworkView>();
        return root;
    }));
    GameObject* a = Network::Instantiate("Truck01", Vector3(1, 2, 3), Quaternion::identity);
    GameObject* b = Network::Instantiate("Truck01", Vector3::zero, Quaternion::identity);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The argument true includes inactive objects in the search.
    auto views = a->GetComponentsInChildren<NetworkView>(true);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_TRUE(views[0]->isMine && views[1]->isMine);
    // Numbers must differ within one copy and also between copies, because GetView finds a view by
    // its number alone.
    EXPECT_NE(views[0]->viewID, views[1]->viewID);
    EXPECT_NE(b->GetComponent<NetworkView>()->viewID, views[0]->viewID);
    EXPECT_EQ(Network::GetView(views[1]->viewID), views[1]);
    EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(Network::Instantiate("NoSuchTruck", Vector3::zero, Quaternion::identity), nullptr);
    EXPECT_TRUE(Logged("No template named \"NoSuchTruck\""));
}

TEST(NetStreamTest, ValuesComeOutInOrderAndAReadPastTheEndLeavesTheValue) {
    NetStream out(true);
    out.SendNext(0.25f);
    out.SendNext(true);
    out.SendNext(int32_t{-3});
    out.SendNext(Vector3(1, 2, 3));
    out.SendNext(Quaternion(0, 0.5f, 0, 0.75f));
    NetStream in(out.data().data(), out.data().size());
    float f = 0;
    bool b = false;
    int32_t i = 0;
    Vector3 v;
    Quaternion q;
    // The && operators read from left to right and stop at the first failure. The reads must
    // follow the order and types of the writes above.
    ASSERT_TRUE(in.ReceiveNext(f) && in.ReceiveNext(b) && in.ReceiveNext(i) && in.ReceiveNext(v) && in.ReceiveNext(q));
    EXPECT_EQ(f, 0.25f);
    EXPECT_TRUE(b);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(v, Vector3(1, 2, 3));
    EXPECT_EQ(q.w, 0.75f);
    Vector3 kept(9, 9, 9);
    // All the data has been read, so the call reports false and the nines in kept must survive.
    EXPECT_FALSE(in.ReceiveNext(kept));
    EXPECT_EQ(kept, Vector3(9, 9, 9));
    // A truncated vector is not half-read.
    NetStream shortStream(out.data().data(), 9 + 8);
    // The stream was cut to 17 bytes. The float, bool and int take 4 + 1 + 4 = 9, which leaves 8
    // of the vector's 12 bytes: enough for x and y but not z. The read has to fail as a whole and
    // leave kept unchanged, not overwrite its first two parts.
    shortStream.ReceiveNext(f);
    shortStream.ReceiveNext(b);
    shortStream.ReceiveNext(i);
    EXPECT_FALSE(shortStream.ReceiveNext(kept));
    EXPECT_EQ(kept, Vector3(9, 9, 9));
}

}  // namespace
}  // namespace kv::test
